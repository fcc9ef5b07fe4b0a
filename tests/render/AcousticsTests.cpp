#include "Acoustics.h"
#include "Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Uniform noise in [-1, 1) from a fixed generator, the same on every machine.
class Noise
{
public:
    explicit Noise (uint32_t seed) : state (seed) {}
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) / static_cast<float> (1u << 23) - 1.0f;
    }

private:
    uint32_t state;
};

// Noise whose energy falls 60 dB in `t60` seconds.
std::vector<float> decayingNoise (double t60, double seconds, uint32_t seed, double startSeconds = 0.0)
{
    Noise noise (seed);
    std::vector<float> ir (static_cast<size_t> (seconds * sampleRate), 0.0f);
    const double perSample = -3.0 * std::log (10.0) / (t60 * sampleRate);
    for (size_t i = static_cast<size_t> (startSeconds * sampleRate); i < ir.size(); ++i)
        ir[i] = noise.next() * static_cast<float> (std::exp (perSample * (double) (i - (size_t) (startSeconds * sampleRate))));
    return ir;
}

// Gaussian noise (Box-Muller) whose energy falls 60 dB in `t60` seconds, from `startSeconds` on.
std::vector<float> decayingGaussianNoise (double t60, double seconds, uint32_t seed, double startSeconds = 0.0)
{
    Noise noise (seed);
    std::vector<float> ir (static_cast<size_t> (seconds * sampleRate), 0.0f);
    const auto start = static_cast<size_t> (startSeconds * sampleRate);
    const double perSample = -3.0 * std::log (10.0) / (t60 * sampleRate);
    for (size_t i = start; i < ir.size(); ++i)
    {
        const double u = 0.5 * (noise.next() + 1.0f) + 1e-9, v = 0.5 * (noise.next() + 1.0f);
        const double gaussian = std::sqrt (-2.0 * std::log (u)) * std::cos (2.0 * pi * v);
        ir[i] = static_cast<float> (gaussian * std::exp (perSample * (double) (i - start)));
    }
    return ir;
}

double energyOf (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        e += (double) x[i] * x[i];
    return e;
}
} // namespace

TEST (Acoustics, DecayTimesOfExponentialNoiseMatchTheirDesign)
{
    for (double t60 : { 0.3, 0.75, 2.4, 6.4 })
    {
        const auto curve = acoustics::schroederCurveDb (acoustics::squared (decayingNoise (t60, 1.6 * t60 + 0.2, 7)));
        EXPECT_NEAR (acoustics::t30Seconds (curve, sampleRate), t60, 0.05 * t60) << t60;
        EXPECT_NEAR (acoustics::edtSeconds (curve, sampleRate), t60, 0.08 * t60) << t60;
    }
}

TEST (Acoustics, ShortOrSilentResponsesHaveNoDecayTime)
{
    EXPECT_LT (acoustics::t30Seconds (acoustics::schroederCurveDb (std::vector<double> (1000, 0.0)), sampleRate), 0.0);
    // Cut off before it falls 35 dB: no T30, but an EDT.
    const auto curve = acoustics::schroederCurveDb (acoustics::squared (decayingNoise (10.0, 1.0, 3)));
    EXPECT_LT (acoustics::t30Seconds (curve, sampleRate), 0.0);
    EXPECT_GT (acoustics::edtSeconds (curve, sampleRate), 0.0);
}

TEST (Acoustics, ClarityFollowsTheEarlyToLateEnergySplit)
{
    const size_t boundary = static_cast<size_t> (0.08 * sampleRate);
    for (double splitDb : { -6.0, -1.0, 0.0, 4.0, 9.0 })
    {
        // Direct sound and reflections, then a 2 s decay made of random-sign impulses 7.3 ms
        // apart: far enough apart that the band filter's ringing of one misses the next, so the
        // band keeps the broadband split.
        std::vector<float> ir (static_cast<size_t> (3.0 * sampleRate), 0.0f);
        Noise noise (9);
        const double perSample = -3.0 * std::log (10.0) / (2.0 * sampleRate);
        for (size_t i = boundary; i < ir.size(); i += 350)
            ir[i] = (noise.next() < 0.0f ? -1.0f : 1.0f) * static_cast<float> (std::exp (perSample * (double) i));
        const size_t early[] = { 0, 610, 1290, 2170, 3130 };
        const double lateEnergy = energyOf (ir, boundary, ir.size());
        const auto amplitude = static_cast<float> (std::sqrt (std::pow (10.0, splitDb / 10.0) * lateEnergy / 5.0));
        for (size_t i : early)
            ir[i] = amplitude;

        EXPECT_NEAR (acoustics::c80Db (acoustics::squared (ir), sampleRate), splitDb, 1e-3) << splitDb;
        EXPECT_NEAR (acoustics::c80Db (acoustics::squared (acoustics::clarityBand (ir, sampleRate)), sampleRate), splitDb, 0.5)
            << splitDb;
    }

    // Dense noise: exact in broadband.
    auto dense = decayingNoise (1.5, 2.0, 4);
    const double expected = 10.0 * std::log10 (energyOf (dense, 0, boundary) / energyOf (dense, boundary, dense.size()));
    EXPECT_NEAR (acoustics::c80Db (acoustics::squared (dense), sampleRate), expected, 1e-9);
}

TEST (Acoustics, ClarityCountsFromTheGivenStart)
{
    std::vector<double> energy (48000, 0.0);
    energy[1000] = 1.0;                 // direct sound at 1000
    energy[1000 + 3840 - 1] = 1.0;      // still early
    energy[1000 + 3840] = 2.0;          // first late sample
    EXPECT_NEAR (acoustics::c80Db (energy, sampleRate, 1000), 0.0, 1e-12);
    EXPECT_GT (acoustics::c80Db (std::vector<double> (100, 1.0), sampleRate), 90.0); // nothing late
}

TEST (Acoustics, CorrelationOfTails)
{
    const auto a = decayingNoise (2.0, 1.0, 1);
    const auto b = decayingNoise (2.0, 1.0, 2);
    auto inverted = a;
    for (auto& x : inverted)
        x = -x;
    EXPECT_NEAR (acoustics::correlation (a, a, 0), 1.0, 1e-12);
    EXPECT_NEAR (acoustics::correlation (a, inverted, 100), -1.0, 1e-12);
    EXPECT_NEAR (acoustics::correlation (a, b, 0), 0.0, 0.05);
    EXPECT_EQ (acoustics::correlation (a, std::vector<float> (a.size(), 0.0f), 0), 0.0);
}

TEST (Acoustics, SpectrumOfAnyLengthIsTheExactTransform)
{
    for (size_t length : { 1024u, 1000u, 777u })
    {
        std::vector<double> x (length);
        Noise noise (length);
        for (auto& v : x)
            v = noise.next();
        const auto spectrum = acoustics::realSpectrum (x);
        ASSERT_EQ (spectrum.size(), length / 2 + 1);
        for (size_t k = 0; k < spectrum.size(); k += 37)
        {
            std::complex<double> direct;
            for (size_t n = 0; n < length; ++n)
                direct += x[n] * std::polar (1.0, -2.0 * pi * (double) ((k * n) % length) / (double) length);
            EXPECT_LT (std::abs (spectrum[k] - direct), 1e-9) << length << " bin " << k;
        }
    }
}

// The blocked transform against the definition, summed directly: ranges that start and end off
// the blocks' grid, signals of different lengths, lags of both signs.
TEST (Acoustics, PeakCorrelationIsTheLargestLaggedCorrelationInTheRange)
{
    const size_t begin = 700, end = 9100, maxLag = 150;
    std::vector<std::vector<float>> signals;
    for (uint32_t seed : { 1u, 2u, 3u })
        signals.push_back (decayingNoise (0.5, 0.2, seed));
    for (size_t i = 40; i < 9000; ++i)
        signals[1][i] += 0.7f * signals[0][i - 40];   // 1 follows 0 by 40 samples
    for (size_t i = 0; i + 90 < 9000; ++i)
        signals[2][i] += 0.5f * signals[0][i + 90];   // 2 leads 0 by 90 samples
    signals[2].resize (8000);
    signals.push_back (std::vector<float> (9600, 0.0f));

    auto inRange = [&] (const std::vector<float>& x, long long i)
    { return i >= (long long) begin && i < (long long) end && i < (long long) x.size() ? (double) x[(size_t) i] : 0.0; };

    const auto matrix = acoustics::peakCorrelations (signals, begin, end, maxLag);
    for (size_t a = 0; a < 3; ++a)
        for (size_t b = 0; b < 3; ++b)
        {
            double largest = 0.0;
            for (long long k = -(long long) maxLag; k <= (long long) maxLag; ++k)
            {
                double sum = 0.0;
                for (long long n = (long long) begin; n < (long long) end; ++n)
                    sum += inRange (signals[a], n) * inRange (signals[b], n + k);
                largest = std::max (largest, std::abs (sum));
            }
            const double expected = largest / std::sqrt (energyOf (signals[a], begin, end) * energyOf (signals[b], begin, end));
            EXPECT_NEAR (matrix[a][b], expected, 1e-9) << a << "-" << b;
        }
    EXPECT_GT (matrix[0][1], 0.5);
    EXPECT_GT (matrix[0][2], 0.3);
    for (size_t a = 0; a < 4; ++a)
        EXPECT_LT (matrix[a][3], 0.0) << "a silent signal has no correlation";
}

// Steady noise, so that a copy's tail holds the same signal as the original's.
TEST (Acoustics, TailCorrelationReadsDelayedCopiesWithinTwentyMillisecondsAsOne)
{
    const double steady = 1.0e6; // s, "decay" of noise that stays level
    const auto source = decayingNoise (steady, 4.0, 11);
    auto delayed = [&] (double seconds)
    {
        std::vector<float> copy (source.size(), 0.0f);
        const auto shift = static_cast<size_t> (seconds * sampleRate);
        std::copy (source.begin(), source.end() - (std::ptrdiff_t) shift, copy.begin() + (std::ptrdiff_t) shift);
        return copy;
    };
    auto inverted = source;
    for (auto& x : inverted)
        x = -x;

    const auto matrix = acoustics::tailCorrelations ({ source, delayed (0.010), delayed (0.030), decayingNoise (steady, 4.0, 12), inverted },
                                                     sampleRate);
    // Independent noise: the largest of ~1900 lags, each ~1/sqrt (N) for N samples of tail.
    const double chance = 1.0 / std::sqrt (3.9 * sampleRate);
    EXPECT_GT (matrix[0][1], 0.99) << "10 ms later";
    EXPECT_NEAR (matrix[1][0], matrix[0][1], 1e-12);
    EXPECT_LT (matrix[0][2], 6.0 * chance) << "30 ms later";
    EXPECT_LT (matrix[0][3], 6.0 * chance) << "independent";
    EXPECT_GT (matrix[0][3], chance) << "the largest of many lags";
    EXPECT_NEAR (matrix[0][4], 1.0, 1e-9) << "opposite sign";
    EXPECT_NEAR (matrix[3][3], 1.0, 1e-12);
}

// Alike in their first 100 ms, unlike after: each variant reads its own part only.
TEST (Acoustics, EarlyAndTailCorrelationsReadTheirOwnParts)
{
    const size_t impulseAt = 480;
    auto a = decayingNoise (1.0, 2.0, 21, 0.01);
    auto b = decayingNoise (1.0, 2.0, 22, 0.01);
    const auto earlyEnd = impulseAt + static_cast<size_t> (0.1 * sampleRate);
    std::copy (a.begin(), a.begin() + (std::ptrdiff_t) earlyEnd, b.begin());

    const auto early = acoustics::earlyCorrelations ({ a, b }, sampleRate, impulseAt);
    const auto tail = acoustics::tailCorrelations ({ a, b }, sampleRate, impulseAt);
    EXPECT_NEAR (early[0][1], 1.0, 1e-9);
    EXPECT_LT (tail[0][1], 0.05);
}

// Decaying Gaussian noise is the ideal diffuse tail: a Rayleigh spectrum, 5.6 dB of ripple and
// almost no bins 10 dB above their neighbourhood, whatever its decay (which sets the window).
TEST (Acoustics, LateSpectrumOfDiffuseNoiseIsRayleigh)
{
    for (double t60 : { 0.3, 1.0, 2.0, 5.0 })
    {
        const auto ir = decayingGaussianNoise (t60, 2.5, 31, 0.02);
        const auto onset = acoustics::onsetOf (ir);
        EXPECT_EQ (onset, static_cast<size_t> (0.02 * sampleRate));
        const auto spectrum = acoustics::lateSpectrum (ir, sampleRate, onset);
        EXPECT_NEAR (spectrum.rippleDb, 5.6, 0.4) << t60;
        EXPECT_LT (spectrum.sharePercent, 0.1) << t60;
    }
}

// Resolved modes: one decaying sine every 12.5 Hz from 300 Hz to 6 kHz.
TEST (Acoustics, LateSpectrumOfSparseModesRipples)
{
    std::vector<std::complex<double>> phasors, steps;
    for (double f = 300.0; f < 6000.0; f += 12.5)
    {
        phasors.push_back (std::polar (1.0, f));
        steps.push_back (std::polar (1.0, 2.0 * pi * f / sampleRate));
    }
    std::vector<float> ir (static_cast<size_t> (2.5 * sampleRate));
    for (size_t i = 0; i < ir.size(); ++i)
    {
        double sum = 0.0;
        for (size_t m = 0; m < phasors.size(); ++m)
        {
            sum += phasors[m].imag();
            phasors[m] *= steps[m];
        }
        ir[i] = static_cast<float> (0.01 * sum * std::exp (-6.91 * (double) i / sampleRate / 2.0));
    }
    const auto spectrum = acoustics::lateSpectrum (ir, sampleRate, 0);
    EXPECT_GT (spectrum.rippleDb, 12.0);
    EXPECT_GT (spectrum.sharePercent, 10.0);

    EXPECT_LT (acoustics::lateSpectrum (std::vector<float> (48000, 0.0f), sampleRate, 0).rippleDb, 0.0);
    EXPECT_LT (acoustics::lateSpectrum (ir, sampleRate, ir.size() - 2000).rippleDb, 0.0) << "too little left to read";
}

TEST (Acoustics, EchoDensityTellsADenseTailFromSparseEchoes)
{
    // Dense from its onset (25 ms in): about 1 throughout, 0.95 within the first window.
    const auto noise = decayingGaussianNoise (1.5, 1.5, 41, 0.025);
    const auto onset = acoustics::onsetOf (noise);
    const auto profile = acoustics::echoDensityProfile (noise, sampleRate, onset);
    ASSERT_EQ (profile.size(), 1000u);
    double mean = 0.0;
    for (size_t i = 100; i < profile.size() - 20; ++i)
        mean += profile[i] / (double) (profile.size() - 120);
    EXPECT_NEAR (mean, 1.0, 0.05);
    const double noiseTime = acoustics::echoDensitySeconds (noise, sampleRate, onset);
    EXPECT_GE (noiseTime, 0.0);
    EXPECT_LT (noiseTime, 0.015);

    // Echoes 5 ms apart for 300 ms, then noise: dense once the window is mostly past the echoes.
    std::vector<float> sparse (static_cast<size_t> (1.5 * sampleRate), 0.0f);
    Noise signs (42);
    for (size_t i = 0; i < static_cast<size_t> (0.3 * sampleRate); i += 240)
        sparse[i] = signs.next() < 0.0f ? -0.5f : 0.5f;
    const auto tail = decayingGaussianNoise (100.0, 1.2, 43);
    std::copy (tail.begin(), tail.end(), sparse.begin() + (std::ptrdiff_t) (0.3 * sampleRate));
    EXPECT_NEAR (acoustics::echoDensitySeconds (sparse, sampleRate, 0), 0.3, 0.01);

    // Echoes alone never become dense.
    sparse.resize (static_cast<size_t> (0.3 * sampleRate));
    EXPECT_LT (acoustics::echoDensitySeconds (sparse, sampleRate, 0), 0.0);
}
