#pragma once

#include "EngineSettings.h"

#include <array>
#include <vector>

// The library of presets beyond the five factory presets: plain data over the engine's settings
// record, grouped in categories. Each states the room it stands for: its reverb time in the
// 500 Hz to 2 kHz band and its clarity C80, both of the front zone.
struct LibraryPreset
{
    const char* category;    // "Small Rooms", "Chambers", "Studios and Stages", "Halls",
                             // "Churches", "Post-Production", "Immersive"
    const char* name;        // describes the space; no real venue, brand or person
    float targetReverbTime;  // s, T30 in the 500 Hz to 2 kHz band, front zone
    float targetC80;         // dB, 500 Hz to 2 kHz, front zone
    EngineSettings settings; // the sound-shaping controls, Spread and Diffusion, Output, the
                             // ducker and the LFE mode; the switches keep the record's defaults
                             // (zoneLink on, ducker on, LFE mute, bypass/binaural/clarity guard
                             // off, threshold 4, duck 6)
    // The reverb time in the same band of Surround, Rear and Height against the front's: how the
    // preset spreads its decay over the zones (1 = as long as the front).
    std::array<float, 3> zoneReverbTimeRatios;
};

const std::vector<LibraryPreset>& libraryPresets();
