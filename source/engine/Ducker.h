#pragma once

#include "EngineSettings.h"

#include <limits>

// Follows the dry input of the active channels and lowers the late tail while the input is
// above a threshold: 0 dB reduction at the threshold, growing linearly in dB to the full depth
// 12 dB above it. Early reflections and the dry signal are never ducked.
class Ducker
{
public:
    static constexpr double maxDepthDb = 120.0;

    void prepare (double sampleRate);
    void setRelease (double sampleRate, float releaseMs);
    void reset() noexcept;

    // Per chunk: switch, threshold and depth from the settings, gain smoothing for the rate.
    void beginChunk (const EngineSettings& settings, double sampleRate);

    // One sample: rms is the dry level over the active channels; returns the new duck gain.
    double step (double rms) noexcept
    {
        envelope += (rms - envelope) * (rms > envelope ? attackCoefficient : releaseCoefficient);
        gain += (targetGain() - gain) * smoothingCoefficient;
        return gain;
    }

    double getGain() const noexcept { return gain; }
    double getEnvelope() const noexcept { return envelope; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    double targetGain() const noexcept;

    double envelope = 0.0;
    double gain = 1.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;

    // chunk constants
    bool on = false;
    double thresholdDb = 0.0;
    double depthDb = 0.0;
    double thresholdLinear = 0.0; // envelope above this ducks
    double fullDepthLinear = 0.0; // envelope at or above this ducks by the whole depth
    double fullDepthGain = 1.0;
    double smoothingCoefficient = 0.0;
    // the settings the chunk constants were worked out for (NaN: none yet)
    float chunkThreshold = std::numeric_limits<float>::quiet_NaN();
    float chunkDepth = std::numeric_limits<float>::quiet_NaN();
    double chunkRate = 0.0;
};
