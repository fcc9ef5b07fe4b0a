/*
 * Turns each speaker's direction into fixed gains, delays, shadow amounts and a filter in prepare,
 * then runs each active channel through them in process and sums the results into two ear signals.
 * A sample passes the elevation filter into the channel's ring, is read back once per ear at that
 * ear's delay, and is dulled and scaled before it is added. Filter, ring and shadow states carry
 * over from one process call to the next, so prepare must run first.
 */
#include "BinauralPreview.h"

#include <algorithm>

namespace
{
// Positive azimuths lie to the right: -90 degrees gives 1, 0 gives 0.5 and 90 gives 0.
double leftness (double azimuthDegrees) { return (1.0 - std::sin (azimuthDegrees * pi / 180.0)) / 2.0; }

// Audio-EQ-cookbook peaking filter.
BiquadCoefficients makePresenceBoost (double sampleRate, double frequency, double boostDb)
{
    // With a boost of 0 dB, a is 1 and the numerator equals the denominator, so the filter passes
    // its input unchanged.
    const double w0 = 2.0 * pi * frequency / sampleRate;
    const double alpha = std::sin (w0) / 2.5; // q = 1.25
    const double a = std::pow (10.0, boostDb / 40.0);
    const double a0 = 1.0 + alpha / a;

    BiquadCoefficients c;
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * std::cos (w0) / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    c.a1 = -2.0 * std::cos (w0) / a0;
    c.a2 = (1.0 - alpha / a) / a0;
    return c;
}
} // namespace

// Runs from 0.3 to 1.0, so the far ear is never silent; a speaker straight ahead gives both ears
// 0.65.
double BinauralPreview::leftEarGain (double azimuthDegrees) noexcept { return 0.7 * leftness (azimuthDegrees) + 0.3; }
double BinauralPreview::rightEarGain (double azimuthDegrees) noexcept { return 0.7 * (1.0 - leftness (azimuthDegrees)) + 0.3; }

void BinauralPreview::prepare (double newSampleRate, OutputLayout layout)
{
    // Zero, negative and NaN rates all fail this comparison and fall back to 48 kHz.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    channelCount = channelCountForLayout (layout);
    if (channelCount == 0)
        channelCount = 2;

    // Must hold the longest ear delay below: at 48 kHz that is 31.2 + 1 samples, against a ring of
    // 24 + 192.
    const int ringLength = 24 + static_cast<int> (0.004 * sampleRate);
    const double shadowCutoff = std::min (0.45 * sampleRate, 1400.0);
    const double presenceFrequency = std::min (0.45 * sampleRate, 7500.0);

    for (int i = 0; i < maxEngineChannels; ++i)
    {
        auto& u = units[static_cast<size_t> (i)];
        const auto info = speakerInfo (layout, i);
        const double az = info.azimuth;
        const double el = info.elevation;
        const double p = std::sin (az * pi / 180.0);

        u.active = i < channelCount && info.active;
        u.ring.prepare (ringLength);
        u.elevationState.reset();
        u.leftShadowState = u.rightShadowState = 0.0;
        u.leftGain = leftEarGain (az);
        u.rightGain = rightEarGain (az);
        // A positive p means a speaker on the right, which makes the left ear the far one. At 90
        // degrees and 48 kHz the left ear gets shadow 0.85 and delay 32.2, the right ear 0 and 1.
        u.leftShadow = 0.85 * std::max (p, 0.0);
        u.rightShadow = 0.85 * std::max (-p, 0.0);
        u.leftDelay = std::max (p, 0.0) * 0.00065 * sampleRate + 1.0;
        u.rightDelay = std::max (-p, 0.0) * 0.00065 * sampleRate + 1.0;
        u.shadowCoefficient = safeClamp (1.0 - std::exp (-2.0 * pi * shadowCutoff / sampleRate), 1e-5, 1.0);

        // Speakers at or below ear height get no boost, 45 degrees gives 4 dB, and from 67.5
        // degrees on it stays at 6 dB.
        const double elevationSteps = safeClamp (el / 45.0, 0.0, 1.5);
        u.elevationFilter = makePresenceBoost (sampleRate, presenceFrequency, 4.0 * elevationSteps);
        u.inputGain = el > 1.0 ? 0.92f : 1.0f;
    }
}

void BinauralPreview::process (const float* const* channels, int numChannels, int numSamples, float* left, float* right) noexcept
{
    // The channels are added up below, so both outputs start from zero; they must not share memory
    // with an input, which would be wiped before it is read.
    std::fill (left, left + numSamples, 0.0f);
    std::fill (right, right + numSamples, 0.0f);

    const int count = std::min (numChannels, maxEngineChannels);
    for (int i = 0; i < count; ++i)
    {
        auto& u = units[static_cast<size_t> (i)];
        const float* in = channels[i];
        if (! u.active || in == nullptr)
            continue;

        // The near ear has no shadow, so its one-pole is skipped and its state stays at zero.
        const bool shadowLeft = u.leftShadow > 1e-4;
        const bool shadowRight = u.rightShadow > 1e-4;
        const double leftScale = u.leftGain * 0.8;
        const double rightScale = u.rightGain * 0.8;
        const auto leftRead = u.ring.makeFixedRead (u.leftDelay);
        const auto rightRead = u.ring.makeFixedRead (u.rightDelay);

        for (int j = 0; j < numSamples; ++j)
        {
            const float c = in[j] * u.inputGain;
            const double y = u.elevationState.process (u.elevationFilter, c);
            u.ring.push (flushTiny (static_cast<float> (y), delayMemoryFloor));

            double l = static_cast<float> (u.ring.read (leftRead));
            double r = static_cast<float> (u.ring.read (rightRead));

            if (shadowLeft)
            {
                u.leftShadowState = flushTiny (u.leftShadowState + (l - u.leftShadowState) * u.shadowCoefficient, stateFloor);
                // Crossfades from the direct to the low-passed signal: at 0.85, 15 percent of the
                // direct sound remains.
                l += (u.leftShadowState - l) * u.leftShadow;
            }
            if (shadowRight)
            {
                u.rightShadowState = flushTiny (u.rightShadowState + (r - u.rightShadowState) * u.shadowCoefficient, stateFloor);
                r += (u.rightShadowState - r) * u.rightShadow;
            }

            left[j] += static_cast<float> (l * leftScale);
            right[j] += static_cast<float> (r * rightScale);
        }
    }
}

// Clears only signal memory; the gains, delays and filters from prepare stay valid.
void BinauralPreview::reset() noexcept
{
    for (auto& u : units)
    {
        u.ring.clear();
        u.elevationState.reset();
        u.leftShadowState = u.rightShadowState = 0.0;
    }
}
