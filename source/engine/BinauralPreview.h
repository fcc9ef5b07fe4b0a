#pragma once

#include "DspPrimitives.h"
#include "Layout.h"

#include <array>
#include <cstddef>

// Folds the finished multichannel output to a left/right ear pair with a simple head model:
// level and time difference, a one-pole head shadow on the far ear and a presence lift for
// elevated speakers.
struct BinauralChannel
{
    FloatRing ring;
    bool active = false;
    float inputGain = 1.0f;
    BiquadCoefficients elevationFilter;
    BiquadState elevationState;
    double leftGain = 0.0, rightGain = 0.0;
    double leftDelay = 1.0, rightDelay = 1.0; // samples, stored with 1 added
    double leftShadow = 0.0, rightShadow = 0.0;
    double leftShadowState = 0.0, rightShadowState = 0.0;
    double shadowCoefficient = 1.0;
};

class BinauralPreview
{
public:
    void prepare (double sampleRate, OutputLayout layout);
    void process (const float* const* channels, int numChannels, int numSamples, float* left, float* right) noexcept;
    void reset() noexcept;

    const BinauralChannel& getChannel (int index) const noexcept { return units[static_cast<size_t> (index)]; }

    // The ear gains of the head model for a speaker direction: {left, right}.
    static double leftEarGain (double azimuthDegrees) noexcept;
    static double rightEarGain (double azimuthDegrees) noexcept;

private:
    std::array<BinauralChannel, maxEngineChannels> units;
    double sampleRate = 48000.0;
    int channelCount = 2;
};
