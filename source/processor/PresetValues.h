#pragma once

#include "EngineSettings.h"
#include "ParameterLayout.h"

#include <array>
#include <cstddef>

// What a preset carries: the sound-shaping controls, Output, the ducker's settings and the LFE
// mode, each as its parameter ID with a value in the parameter's units, in the order a preset
// writes them. The switches are left alone. Spread and Diffusion come last and only with library
// and user presets: the factory presets came before them and leave them where the user set them.
enum class PresetKind
{
    factory,
    libraryOrUser
};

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

// Eleven room and ducker values, then seven per zone but six for the zones with one pre-delay;
// library and user presets add Spread and Diffusion.
inline constexpr size_t numFactoryPresetValues = 11 + 7 + 6 * 3;
inline constexpr size_t numPresetValues = numFactoryPresetValues + 2;

// The values one preset carries, in order, in fixed storage.
struct PresetValues
{
    std::array<PresetValue, numPresetValues> values {};
    size_t count = 0;

    size_t size() const noexcept { return count; }
    PresetValue* begin() noexcept { return values.data(); }
    PresetValue* end() noexcept { return values.data() + count; }
    const PresetValue* begin() const noexcept { return values.data(); }
    const PresetValue* end() const noexcept { return values.data() + count; }
    const PresetValue& operator[] (size_t i) const noexcept { return values[i]; }
};

// Allocates nothing: the audio thread applies factory presets through it.
PresetValues presetValuesOf (const EngineSettings& settings, PresetKind kind);

// The record with every carried value taken from `values`, the rest from `base`.
EngineSettings settingsWithPresetValues (const EngineSettings& base, const PresetValues& values);
