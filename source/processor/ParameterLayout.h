#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The plug-in's 47 host parameters and the table that ties zones to parameter IDs.

enum class ZoneSlot
{
    er = 0,
    late,
    preDelay,
    preDelayR,
    decay,
    lowCut,
    highCut,
    preDelayLink,
    count
};

constexpr int numZoneSlots = static_cast<int> (ZoneSlot::count);

// 4 zones (Front, Surround, Rear, Height) x 8 slots; an empty entry where a zone lacks the slot.
extern const char* const zoneParameterIds[4][numZoneSlots];

inline const char* zoneParameterId (int zone, ZoneSlot slot) { return zoneParameterIds[zone][static_cast<int> (slot)]; }
inline bool zoneHasSlot (int zone, ZoneSlot slot) { return zoneParameterId (zone, slot)[0] != '\0'; }

extern const char* const zoneDisplayNames[4];

// The "preset" choice: the five factory preset names, then "Custom".
juce::StringArray presetChoiceNames();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The range of a continuous parameter, as its parameter has it, for code that has no processor
// at hand (preset files); none for switches, choices and unknown IDs.
std::optional<juce::NormalisableRange<float>> continuousParameterRange (const juce::String& id);
