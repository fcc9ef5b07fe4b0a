#pragma once

#include "EngineSettings.h"
#include "ParameterLayout.h"

#include <array>
#include <cstddef>

// What every preset carries, factory, library or the user's own: the sound-shaping controls,
// Output, the ducker's settings and the LFE mode, each as its parameter ID with a value in the
// parameter's units, in the order a preset writes them. The switches are left alone.
struct PresetValue
{
    const char* id;
    float value;
};

// A zone's carried fields in the order a preset writes and compares them.
inline constexpr ZoneSlot presetZoneSlots[] = { ZoneSlot::er,    ZoneSlot::late,   ZoneSlot::preDelay, ZoneSlot::preDelayR,
                                                ZoneSlot::decay, ZoneSlot::lowCut, ZoneSlot::highCut };

// The record's field a zone slot feeds (const or not, as the zone); null for the slots a preset
// does not carry.
template <typename Zone>
auto zoneField (Zone& z, ZoneSlot slot) -> decltype (&z.erLevel)
{
    switch (slot)
    {
        case ZoneSlot::er: return &z.erLevel;
        case ZoneSlot::late: return &z.lateLevel;
        case ZoneSlot::preDelay: return &z.preDelayL;
        case ZoneSlot::preDelayR: return &z.preDelayR;
        case ZoneSlot::decay: return &z.decay;
        case ZoneSlot::lowCut: return &z.lowCut;
        case ZoneSlot::highCut: return &z.highCut;
        case ZoneSlot::preDelayLink:
        case ZoneSlot::count:
        default: return nullptr;
    }
}

// Eleven room and ducker values, then seven per zone but six for the zones with one pre-delay.
inline constexpr size_t numPresetValues = 11 + 7 + 6 * 3;
using PresetValues = std::array<PresetValue, numPresetValues>;

// Allocates nothing: the audio thread applies factory presets through it.
PresetValues presetValuesOf (const EngineSettings& settings);

// The record with every carried value taken from `values`, the rest from `base`.
EngineSettings settingsWithPresetValues (const EngineSettings& base, const PresetValues& values);
