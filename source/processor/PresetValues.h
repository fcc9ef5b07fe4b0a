#pragma once

#include "EngineSettings.h"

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

// Eleven room and ducker values, then seven per zone but six for the zones with one pre-delay.
inline constexpr size_t numPresetValues = 11 + 7 + 6 * 3;
using PresetValues = std::array<PresetValue, numPresetValues>;

// Allocates nothing: the audio thread applies factory presets through it.
PresetValues presetValuesOf (const EngineSettings& settings);

// The record with every carried value taken from `values`, the rest from `base`.
EngineSettings settingsWithPresetValues (const EngineSettings& base, const PresetValues& values);
