#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

struct SlotEntry
{
    juce::String parameterId;
    float normalisedValue = 0.0f;
};

// The two A/B compare slots. Each holds the normalised values of every parameter except the
// excluded ones, so switching slots never touches bypass. Message thread only.
class AbSlots
{
public:
    juce::StringArray excludedParameterIds { "bypass" };
    std::array<std::vector<SlotEntry>, 2> slots;
    std::array<bool, 2> slotValid { false, false };
    int32_t activeSlot = 0;

    // Stores the current values into the active slot.
    void capture (juce::AudioProcessorValueTreeState& parameters);

    // Makes a slot active and recalls it; a never-used slot first takes the current values.
    void select (juce::AudioProcessorValueTreeState& parameters, int index);

    // Stores the current values and copies them into the other slot; nothing audible changes.
    void copyToOther (juce::AudioProcessorValueTreeState& parameters);
};
