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
