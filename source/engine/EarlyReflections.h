#pragma once

#include "DelayGlide.h"
#include "DspPrimitives.h"
#include "ExactlyEqual.h"
#include "Layout.h"

#include <array>
#include <cstddef>

// Per-channel early reflections: a sparse 12-tap pattern from the channel's own dry input,
// its times scaled by zone and room size and decorrelated between channels by a seeded stream.
// A new room size glides the tap times there (bending the pitch by at most a tenth while they
// move); once there, the taps are exactly those a fresh build sets.
struct ReflectionTap
{
    double delay = 1.0; // samples, stored with 1 added (written before read)
    float gain = 0.0f;
};

struct EarlyReflectionChannel
{
    static constexpr int numTaps = 12;

    FloatRing ring;
    std::array<ReflectionTap, numTaps> taps {};
    std::array<FloatRing::FixedRead, numTaps> reads {};
    // The settled reads as the tap loop takes them, kept with the taps.
    std::array<double, numTaps> readGains {}, readFractions {};
    int longestOffset = 1;
    std::array<double, numTaps> unscaledMs {}; // tap times before the room scale
    int32_t zone = 0;
    bool active = false;
};

class EarlyReflectionBank
{
public:
    static constexpr int numTaps = EarlyReflectionChannel::numTaps;

    void prepare (double sampleRate, OutputLayout layout);
    // The first size after prepare takes effect at once; later ones glide.
    void setRoomSize (float roomSize);
    void settle() noexcept; // ends a glide at its target
    void buildTaps (int channelIndex);

    // Channels at or beyond channelLimit (and beyond the prepared layout) are left alone.
    // While the room glides, plannedScales (when given) holds each sample's scale, stepped
    // ahead through roomGlide; otherwise the glide steps here.
    void process (const float* const* inputs, int numSamples, float* const* outputs, int channelLimit,
                  const double* plannedScales = nullptr) noexcept;
    GlideLane roomGlide() noexcept { return { &scaleGlide, &roomScaleEased, &roomScaleHeard, roomScaleTarget }; }
    void reset() noexcept;

    const ReflectionTap& getTap (int channel, int tap) const noexcept { return channels[static_cast<size_t> (channel)].taps[static_cast<size_t> (tap)]; }
    float getBuiltRoomSize() const noexcept { return builtRoomSize; }
    bool isGliding() const noexcept { return ! exactlyEqual (roomScaleHeard, roomScaleTarget) || ! exactlyEqual (roomScaleEased, roomScaleTarget); }

    static constexpr double maxTapRate = 0.1; // samples per sample while the taps glide
    int getRingSize (int channel) const noexcept { return channels[static_cast<size_t> (channel)].ring.size(); }

    // The random offset (ms) that every tap of a channel gets on top of its scaled base time.
    static double channelOffsetMs (int channelIndex, int32_t zone);

private:
    static constexpr int maxSpan = 256;
    static int independentSpan (const EarlyReflectionChannel& ch) noexcept;
    void processSpan (EarlyReflectionChannel& ch, const float* in, int n, float* out) noexcept;
    void processGlidingSpan (EarlyReflectionChannel& ch, const float* in, int n, float* out, const double* scaleAt) noexcept;
    static void writeStretch (EarlyReflectionChannel& ch, const float* in, int n) noexcept;
    static double roomScaleOf (float roomSize) noexcept;
    static void refreshReads (EarlyReflectionChannel& ch) noexcept;
    void placeTaps (EarlyReflectionChannel& ch) noexcept;

    std::array<EarlyReflectionChannel, maxEngineChannels> channels;
    double sampleRate = 48000.0;
    float builtRoomSize = -1.0f;
    int numChannels = 1;

    DelayGlide scaleGlide;
    double roomScaleHeard = 1.0, roomScaleEased = 1.0, roomScaleTarget = 1.0;
};
