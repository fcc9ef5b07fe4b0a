#include "Acoustics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
constexpr double sampleRate = 48000.0;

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
