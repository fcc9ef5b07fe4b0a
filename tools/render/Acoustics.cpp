#include "Acoustics.h"

#include "DspPrimitives.h"
#include "Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace acoustics
{
std::vector<double> schroederCurveDb (const std::vector<double>& energy)
{
    std::vector<double> curve (energy.size(), 0.0);
    double remaining = 0.0;
    for (std::size_t i = energy.size(); i-- > 0;)
    {
        remaining += energy[i];
        curve[i] = remaining;
    }

    const double total = curve.empty() ? 0.0 : curve.front();
    for (auto& c : curve)
        c = (total > 0.0 && c > 0.0) ? 10.0 * std::log10 (c / total) : -400.0;
    return curve;
}

double decayTimeSeconds (const std::vector<double>& curveDb, double sampleRate, double upperDb, double lowerDb)
{
    std::size_t first = 0;
    while (first < curveDb.size() && curveDb[first] > upperDb)
        ++first;
    std::size_t last = first;
    while (last < curveDb.size() && curveDb[last] > lowerDb)
        ++last;
    // Near its end the curve of a cut-off response plunges whatever the decay: a fit that
    // reaches into the last tenth would measure the cut, not the room.
    if (last >= curveDb.size() * 9 / 10 || last <= first + 1 || sampleRate <= 0.0)
        return -1.0;

    // Least-squares line through (t, dB) over the range.
    const double n = static_cast<double> (last - first + 1);
    double sumT = 0.0, sumY = 0.0, sumTT = 0.0, sumTY = 0.0;
    for (std::size_t i = first; i <= last; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        sumT += t;
        sumY += curveDb[i];
        sumTT += t * t;
        sumTY += t * curveDb[i];
    }
    const double denominator = n * sumTT - sumT * sumT;
    if (denominator <= 0.0)
        return -1.0;
    const double slope = (n * sumTY - sumT * sumY) / denominator;
    return slope < 0.0 ? -60.0 / slope : -1.0;
}

std::vector<double> clarityBand (const std::vector<float>& response, double sampleRate)
{
    const auto highPass = makeHighPass (sampleRate, 500.0, butterworthQ);
    const auto lowPass = makeLowPass (sampleRate, 2000.0, butterworthQ);
    BiquadState hp, lp;

    std::vector<double> band (response.size());
    for (std::size_t i = 0; i < response.size(); ++i)
        band[i] = lp.process (lowPass, hp.process (highPass, static_cast<double> (response[i])));
    return band;
}

double c80Db (const std::vector<double>& energy, double sampleRate, std::size_t start)
{
    const auto boundary = start + static_cast<std::size_t> (std::lround (0.08 * sampleRate));
    double early = 0.0, late = 0.0;
    for (std::size_t i = start; i < energy.size(); ++i)
        (i < boundary ? early : late) += energy[i];

    if (late <= 0.0)
        return 99.0;
    if (early <= 0.0)
        return -99.0;
    return 10.0 * std::log10 (early / late);
}

double correlation (const std::vector<float>& a, const std::vector<float>& b, std::size_t start)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = start; i < a.size() && i < b.size(); ++i)
    {
        ab += static_cast<double> (a[i]) * b[i];
        aa += static_cast<double> (a[i]) * a[i];
        bb += static_cast<double> (b[i]) * b[i];
    }
    return (aa > 0.0 && bb > 0.0) ? ab / std::sqrt (aa * bb) : 0.0;
}

std::vector<double> squared (const std::vector<double>& x)
{
    std::vector<double> e (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        e[i] = x[i] * x[i];
    return e;
}

std::vector<double> squared (const std::vector<float>& x)
{
    std::vector<double> e (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        e[i] = static_cast<double> (x[i]) * x[i];
    return e;
}

// ---- How alike the speakers are

// The range is cut into blocks. For each block every signal gives two frames in one complex
// transform: its own block (real part) and the block widened by `maxLag` on both sides
// (imaginary part). The products of one signal's block spectrum with another's widened one,
// summed over the blocks, are the spectrum of their cross-correlation at every lag within
// `maxLag`, free of wrap-around; one inverse transform per pair then reads it. The cost grows
// with the signals' length and the number of pairs, not with their product.
CorrelationMatrix peakCorrelations (const std::vector<std::vector<float>>& signals, std::size_t begin,
                                    std::size_t end, std::size_t maxLag)
{
    using Complex = std::complex<double>;
    const std::size_t count = signals.size();
    CorrelationMatrix matrix (count, std::vector<double> (count, -1.0));

    auto sampleAt = [&] (std::size_t channel, long long index) -> double
    {
        const auto& x = signals[channel];
        if (index < static_cast<long long> (begin) || index >= static_cast<long long> (end)
            || index >= static_cast<long long> (x.size()))
            return 0.0;
        return static_cast<double> (x[static_cast<std::size_t> (index)]);
    };

    std::vector<double> energy (count, 0.0);
    std::vector<std::size_t> live;
    for (std::size_t c = 0; c < count; ++c)
    {
        for (std::size_t i = begin; i < end && i < signals[c].size(); ++i)
            energy[c] += static_cast<double> (signals[c][i]) * signals[c][i];
        if (energy[c] > 0.0)
        {
            live.push_back (c);
            matrix[c][c] = 1.0;
        }
    }
    if (live.size() < 2)
        return matrix;

    const Fft fft (nextPowerOfTwo (std::max<std::size_t> (8 * maxLag, 256)));
    const std::size_t frameSize = fft.size();
    const std::size_t hop = frameSize - 2 * maxLag;
    const std::size_t bins = frameSize / 2 + 1;

    std::vector<std::vector<Complex>> block (live.size(), std::vector<Complex> (bins));
    std::vector<std::vector<Complex>> widened (live.size(), std::vector<Complex> (bins));
    std::vector<std::vector<Complex>> crossSpectra (live.size() * live.size());
    for (std::size_t p = 0; p < live.size(); ++p)
        for (std::size_t q = p + 1; q < live.size(); ++q)
            crossSpectra[p * live.size() + q].assign (bins, Complex {});

    std::vector<Complex> frame (frameSize);
    for (std::size_t start = begin; start < end; start += hop)
    {
        for (std::size_t p = 0; p < live.size(); ++p)
        {
            const auto first = static_cast<long long> (start) - static_cast<long long> (maxLag);
            for (std::size_t m = 0; m < frameSize; ++m)
            {
                const double x = sampleAt (live[p], first + static_cast<long long> (m));
                frame[m] = { (m >= maxLag && m < maxLag + hop) ? x : 0.0, x };
            }
            fft.forward (frame.data());
            // Two real frames' spectra out of one complex one.
            for (std::size_t k = 0; k < bins; ++k)
            {
                const auto z = frame[k];
                const auto mirrored = std::conj (frame[(frameSize - k) % frameSize]);
                block[p][k] = 0.5 * (z + mirrored);
                widened[p][k] = Complex (0.0, -0.5) * (z - mirrored);
            }
        }
        for (std::size_t p = 0; p < live.size(); ++p)
            for (std::size_t q = p + 1; q < live.size(); ++q)
            {
                auto& sum = crossSpectra[p * live.size() + q];
                for (std::size_t k = 0; k < bins; ++k)
                    sum[k] += std::conj (block[p][k]) * widened[q][k];
            }
    }

    for (std::size_t p = 0; p < live.size(); ++p)
        for (std::size_t q = p + 1; q < live.size(); ++q)
        {
            const auto& half = crossSpectra[p * live.size() + q];
            for (std::size_t k = 0; k < bins; ++k)
                frame[k] = half[k];
            for (std::size_t k = bins; k < frameSize; ++k)
                frame[k] = std::conj (half[frameSize - k]);
            fft.inverse (frame.data());

            // Lag k sits at index k, a negative one at frameSize + k.
            double largest = 0.0;
            for (std::size_t k = 0; k <= maxLag; ++k)
                largest = std::max ({ largest, std::abs (frame[k].real()), std::abs (frame[(frameSize - k) % frameSize].real()) });

            const std::size_t a = live[p], b = live[q];
            matrix[a][b] = matrix[b][a] = largest / static_cast<double> (frameSize) / std::sqrt (energy[a] * energy[b]);
        }
    return matrix;
}

namespace
{
constexpr double pi = 3.14159265358979323846;

// Whole samples as the measures count them: a time's samples rounded down.
std::size_t samplesIn (double seconds, double sampleRate) { return static_cast<std::size_t> (seconds * sampleRate); }

std::size_t longestLength (const std::vector<std::vector<float>>& signals)
{
    std::size_t length = 0;
    for (const auto& s : signals)
        length = std::max (length, s.size());
    return length;
}
} // namespace

CorrelationMatrix tailCorrelations (const std::vector<std::vector<float>>& signals, double sampleRate, std::size_t impulseAt)
{
    return peakCorrelations (signals, impulseAt + samplesIn (tailStartSeconds, sampleRate), longestLength (signals),
                             samplesIn (correlationLagSeconds, sampleRate));
}

CorrelationMatrix earlyCorrelations (const std::vector<std::vector<float>>& signals, double sampleRate, std::size_t impulseAt)
{
    return peakCorrelations (signals, impulseAt, impulseAt + samplesIn (tailStartSeconds, sampleRate),
                             samplesIn (correlationLagSeconds, sampleRate));
}

// ---- Tail quality
//
// Where the definitions leave a detail open, these measures read as the reference measurement
// scripts (tailquality.py, irmetrics.py) do, so that their figures agree to the last digit: the
// onset at 1 % of the peak; T20 from the crossings of -5 and -25 dB; the decay line fitted at
// the frames' centres; the third-octave median taken over the whole spectrum (the band's edge
// bins borrow neighbours from outside it), of an even count the mean of the middle two; the
// echo density window centred on each step, with zeros before the onset and past its first
// second.

std::size_t onsetOf (const std::vector<float>& response)
{
    double peak = 0.0;
    for (float x : response)
        peak = std::max (peak, std::abs (static_cast<double> (x)));
    for (std::size_t i = 0; i < response.size(); ++i)
        if (std::abs (static_cast<double> (response[i])) > 0.01 * peak)
            return i;
    return response.size();
}

namespace
{
// T20 as the late-spectrum window reads it: three times the time the decay curve (from the
// onset) takes from -5 to -25 dB, between the first samples at or below each level (crossings,
// not a fitted line). < 0 when the curve does not fall that far after -5 dB.
double crossingT20Seconds (const std::vector<float>& response, double sampleRate, std::size_t onset)
{
    std::vector<double> remaining (response.size() - std::min (onset, response.size()));
    double sum = 0.0;
    for (std::size_t i = remaining.size(); i-- > 0;)
    {
        const double x = response[onset + i];
        sum += x * x;
        remaining[i] = sum;
    }
    if (remaining.empty() || remaining.front() <= 0.0)
        return -1.0;

    const double total = remaining.front();
    auto firstAtOrBelow = [&] (double db)
    {
        for (std::size_t i = 0; i < remaining.size(); ++i)
            if (10.0 * std::log10 (remaining[i] / total + 1e-300) <= db)
                return i;
        return std::size_t { 0 };
    };
    const auto at5 = firstAtOrBelow (-5.0), at25 = firstAtOrBelow (-25.0);
    return at25 > at5 ? 3.0 * static_cast<double> (at25 - at5) / sampleRate : -1.0;
}

// The values of a window that slides one way, kept sorted: each value enters and leaves once.
class SlidingMedian
{
public:
    void add (double value) { sorted.insert (std::upper_bound (sorted.begin(), sorted.end(), value), value); }
    void remove (double value) { sorted.erase (std::lower_bound (sorted.begin(), sorted.end(), value)); }

    // Of an even count, the mean of the middle two.
    double median() const
    {
        const auto middle = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[middle] : 0.5 * (sorted[middle - 1] + sorted[middle]);
    }

private:
    std::vector<double> sorted;
};
} // namespace

LateSpectrum lateSpectrum (const std::vector<float>& response, double sampleRate, std::size_t onset)
{
    // The window scales with the decay, so that a short room is read above the numeric floor and
    // a long one at a resolution near its modes' bandwidth.
    const double t20 = crossingT20Seconds (response, sampleRate, onset);
    const double from = 0.05;
    const double to = from + (t20 > 0.0 ? std::clamp (0.6 * t20, 0.15, 0.5) : 0.5);
    const auto first = std::min (response.size(), onset + samplesIn (from, sampleRate));
    const auto last = std::min (response.size(), onset + samplesIn (to, sampleRate));

    std::vector<double> segment (response.begin() + static_cast<std::ptrdiff_t> (first),
                                 response.begin() + static_cast<std::ptrdiff_t> (std::max (first, last)));
    const bool silent = std::all_of (segment.begin(), segment.end(), [] (double x) { return ! (std::abs (x) > 0.0); });
    if (segment.size() < samplesIn (0.1, sampleRate) || silent)
        return {};

    // The decay: a least-squares line through the log RMS of 10 ms frames, at their centres.
    const auto frameLength = samplesIn (0.01, sampleRate);
    const auto frames = segment.size() / frameLength;
    double sumT = 0.0, sumY = 0.0, sumTT = 0.0, sumTY = 0.0;
    for (std::size_t f = 0; f < frames; ++f)
    {
        double energy = 0.0;
        for (std::size_t i = f * frameLength; i < (f + 1) * frameLength; ++i)
            energy += segment[i] * segment[i];
        const double t = (static_cast<double> (f) + 0.5) * static_cast<double> (frameLength);
        const double y = std::log (std::sqrt (energy / static_cast<double> (frameLength) + 1e-30));
        sumT += t;
        sumY += y;
        sumTT += t * t;
        sumTY += t * y;
    }
    const double n = static_cast<double> (frames);
    const double slope = (n * sumTY - sumT * sumY) / (n * sumTT - sumT * sumT);

    const auto length = segment.size();
    for (std::size_t i = 0; i < length; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (length - 1));
        segment[i] = segment[i] * std::exp (-slope * static_cast<double> (i)) * hann;
    }

    const auto spectrum = realSpectrum (segment);
    std::vector<double> levelDb (spectrum.size());
    std::vector<double> frequency (spectrum.size());
    const double binWidth = 1.0 / (static_cast<double> (length) * (1.0 / sampleRate));
    for (std::size_t k = 0; k < spectrum.size(); ++k)
    {
        levelDb[k] = 20.0 * std::log10 (std::abs (spectrum[k]) + 1e-30);
        frequency[k] = static_cast<double> (k) * binWidth;
    }

    // Each bin against the median of the bins within a sixth of an octave either side of it,
    // over the whole spectrum (the band's edges borrow their neighbours).
    const double below = std::pow (2.0, -1.0 / 6.0), above = std::pow (2.0, 1.0 / 6.0);
    const double rmsAboveMedianDb = -20.0 * std::log10 (std::sqrt (std::log (2.0)));
    std::vector<double> relative;
    SlidingMedian neighbourhood;
    std::size_t lo = 0, hi = 0; // the neighbourhood's bins, [lo, hi)
    for (std::size_t k = 0; k < spectrum.size(); ++k)
    {
        if (frequency[k] < 300.0 || frequency[k] > 6000.0)
            continue;
        for (; hi < frequency.size() && frequency[hi] <= frequency[k] * above; ++hi)
            neighbourhood.add (levelDb[hi]);
        for (; frequency[lo] < frequency[k] * below; ++lo)
            neighbourhood.remove (levelDb[lo]);
        relative.push_back (levelDb[k] - (neighbourhood.median() + rmsAboveMedianDb));
    }
    if (relative.empty())
        return {};

    double mean = 0.0;
    for (double r : relative)
        mean += r;
    mean /= static_cast<double> (relative.size());
    double variance = 0.0;
    std::size_t peaks = 0;
    for (double r : relative)
    {
        variance += (r - mean) * (r - mean);
        peaks += r > 10.0 ? 1 : 0;
    }
    LateSpectrum result;
    result.rippleDb = std::sqrt (variance / static_cast<double> (relative.size()));
    result.sharePercent = 100.0 * static_cast<double> (peaks) / static_cast<double> (relative.size());
    return result;
}

std::vector<double> echoDensityProfile (const std::vector<float>& response, double sampleRate, std::size_t onset)
{
    const auto start = std::min (onset, response.size());
    const auto length = std::min (response.size() - start, samplesIn (1.0, sampleRate));
    // An odd window, centred on each step; samples outside the first second count as zero.
    const auto window = std::max<std::size_t> (3, samplesIn (0.02, sampleRate)) | 1u;
    const auto half = window / 2;
    const auto step = std::max<std::size_t> (1, samplesIn (echoDensityStepSeconds, sampleRate));

    std::vector<double> weights (window);
    double weightSum = 0.0;
    for (std::size_t j = 0; j < window; ++j)
    {
        weights[j] = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (j + 1) / static_cast<double> (window + 1));
        weightSum += weights[j];
    }
    for (auto& w : weights)
        w /= weightSum;

    const double gaussianShare = std::erfc (1.0 / std::sqrt (2.0));
    std::vector<double> profile;
    std::vector<double> frame (window);
    for (std::size_t centre = 0; centre < length; centre += step)
    {
        double variance = 0.0;
        for (std::size_t j = 0; j < window; ++j)
        {
            const auto index = static_cast<long long> (centre + j) - static_cast<long long> (half);
            frame[j] = index >= 0 && index < static_cast<long long> (length) ? response[start + static_cast<std::size_t> (index)] : 0.0;
            variance += weights[j] * frame[j] * frame[j];
        }
        const double deviation = std::sqrt (variance);
        double share = 0.0;
        for (std::size_t j = 0; j < window; ++j)
            share += std::abs (frame[j]) > deviation ? weights[j] : 0.0;
        profile.push_back (deviation > 0.0 ? share / gaussianShare : 0.0);
    }
    return profile;
}

double echoDensitySeconds (const std::vector<float>& response, double sampleRate, std::size_t onset, double level)
{
    const auto profile = echoDensityProfile (response, sampleRate, onset);
    const auto step = std::max<std::size_t> (1, samplesIn (echoDensityStepSeconds, sampleRate));
    for (std::size_t i = 0; i < profile.size(); ++i)
        if (profile[i] >= level)
            return static_cast<double> (i * step) / sampleRate;
    return -1.0;
}
} // namespace acoustics
