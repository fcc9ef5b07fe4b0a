#pragma once

#include "DspPrimitives.h"
#include "EngineSettings.h"
#include "Layout.h"

// Per-zone levels and tone of the wet signal, recomputed only by the block update.
struct ZoneTone
{
    double erGain = 1.0;   // linear
    double lateGain = 1.0; // linear
    BiquadCoefficients lowPass;  // from highCut
    BiquadCoefficients highPass; // from lowCut, or a pass-through at 21 Hz and below
};

// Each active channel filters its early and late signals with its zone's tone.
struct ChannelToneStates
{
    BiquadState erLowPass, erHighPass, lateLowPass, lateHighPass;
};

ZoneTone makeZoneTone (const ZoneSettings& zone, double sampleRate);

// The pre-delay a channel hears, in ms limited to 0 .. 200: centre channels the mean of the
// zone's two pre-delays, right-side channels preDelayR, the others preDelayL.
double channelPreDelayMs (const ZoneSettings& zone, const SpeakerInfo& speaker);

// Share of the zone mean and of the room mean in a fully crossfed channel.
constexpr double zoneShare = 0.65;
constexpr double roomShare = 0.35;
constexpr double wetScale = 2.0;

// The tone stage of all active channels side by side for one chunk: each channel's zone levels
// and filters gathered into arrays so that one sample of every channel is filtered in a single
// pass (the same arithmetic per channel as BiquadState::process).
class ToneStrip
{
public:
    static constexpr int maxChannels = 12;

    // channelZones/states: per strip slot, the channel's zone tone and its four filter states.
    void load (int count, const ZoneTone* const* tones, const ChannelToneStates* const* states) noexcept;
    void store (ChannelToneStates* const* states) const noexcept;

    // One sample: early and late inputs per slot in, levelled and filtered signals out.
    void process (const float* earlyIn, const float* lateIn, float* earlyOut, float* lateOut) noexcept
    {
        for (int k = 0; k < size; ++k)
        {
            earlyOut[k] = static_cast<float> (highPass (erHigh, k, lowPass (erLow, k, earlyIn[k] * erGain[k])));
            lateOut[k] = static_cast<float> (highPass (lateHigh, k, lowPass (lateLow, k, lateIn[k] * lateGain[k])));
        }
    }

private:
    struct States
    {
        double s1[maxChannels] = {};
        double s2[maxChannels] = {};
    };
    struct Coefficients
    {
        double b0[maxChannels] = {}, b1[maxChannels] = {}, b2[maxChannels] = {}, a1[maxChannels] = {}, a2[maxChannels] = {};
    };

    static double step (const Coefficients& c, States& s, int k, double x) noexcept
    {
        const double y = c.b0[k] * x + s.s1[k];
        s.s1[k] = c.b1[k] * x - c.a1[k] * y + s.s2[k];
        s.s2[k] = c.b2[k] * x - c.a2[k] * y;
        return y;
    }
    double lowPass (States& s, int k, double x) noexcept { return step (low, s, k, x); }
    double highPass (States& s, int k, double x) noexcept { return step (high, s, k, x); }

    int size = 0;
    double erGain[maxChannels] = {}, lateGain[maxChannels] = {};
    Coefficients low, high;
    States erLow, erHigh, lateLow, lateHigh;
};
