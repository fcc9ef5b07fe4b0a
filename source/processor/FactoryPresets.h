#pragma once

#include "EngineSettings.h"

#include <array>

// The five factory presets. Entry 0 also supplies the parameter defaults, so the table is
// plain constant data, ready before any processor exists.

struct FactoryPreset
{
    const char* name;
    EngineSettings settings;
};

constexpr int numFactoryPresets = 5;
constexpr int customPresetIndex = numFactoryPresets; // the "Custom" entry of the preset choice

const std::array<FactoryPreset, numFactoryPresets>& factoryPresets();
