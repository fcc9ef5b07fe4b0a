#pragma once

#include "Layout.h"
#include "MeterSnapshot.h"

#include <juce_core/juce_core.h>

#include <array>

// The editor's copy of the processor's meter snapshot: what paint and the zone layout read, so
// one repaint never mixes values from two ticks.
struct MeterView
{
    std::array<float, 4> zoneWetPercent { 0.0f, 0.0f, 0.0f, 0.0f };
    float c80Db = 36.0f;
    float guardGainDb = 0.0f;
    bool guardEngaged = false;
    bool binauralActive = false;
    OutputLayout layoutCode = OutputLayout::stereo;
    int32_t channelCount = 2;
    float sampleRate = 48000.0f;

    // One atomic load per field; the layout code is limited to the known codes.
    void copyFrom (const MeterSnapshot& snapshot);
};

// C80 at or above this reads as "no estimate yet" and shows a dash.
constexpr float c80NoEstimateDb = 35.0f;

// Exactly one decimal digit: 48.0, 44.1, -3.4, 0.0.
juce::String oneDecimal (double value);

// A zone's wet share as a whole percentage, halves to the even neighbour: 36.5 -> "36%".
juce::String wetPercentText (float percent);

// The C80 readout's value and unit: a dash and no unit without an estimate, else "x.y" and "dB".
struct C80Text
{
    juce::String value;
    juce::String unit;
};

C80Text c80Text (float c80Db);
