#pragma once

#include "Layout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The host's side of the layouts: which framework channel set each bed is, and where each of
// the engine's speakers sits in a host buffer of that set.

// The framework's channel set of a known layout (a disabled set for any other code).
juce::AudioChannelSet channelSetForLayout (OutputLayout layout);

// The layout whose channel set this is, by its speakers, not by its count alone (5.1.2 and 7.1
// both have eight channels); unrecognised for every other set.
OutputLayout bedOfChannelSet (const juce::AudioChannelSet& set);

// Engine channel i of a bed reads and writes host buffer channel bufferChannel[i].
struct BedRouting
{
    OutputLayout layout = OutputLayout::unrecognised;
    int channels = 0;
    std::array<int, maxEngineChannels> bufferChannel {};
};

// Worked out once for every layout; safe to call on the audio thread after the first call.
const BedRouting& bedRouting (OutputLayout layout);
