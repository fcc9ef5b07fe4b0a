#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One input and one output bus with the given channel sets.
inline juce::AudioProcessor::BusesLayout inOut (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
