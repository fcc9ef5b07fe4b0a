#pragma once

#include <cstdint>

// What the engine reports about its processing after every chunk; the processor copies it
// into atomics for the editor.
struct EngineMeters
{
    float zoneWetPercent[4] = { 0.0f, 0.0f, 0.0f, 0.0f }; // Front, Surround, Rear, Height
    float c80Db = 36.0f;       // 36 means no estimate
    float guardGainDb = 0.0f;  // 0 or below
    bool guardEngaged = false;
    bool binauralActive = false;
    int32_t channelCount = 2;
    int32_t layoutCode = 1;    // OutputLayout::stereo
};
