#pragma once

#include <cstdint>

// The flat control record of the zone engine. The processor fills a fresh one from the
// parameters before every block; the factory presets store their values in this form.
// Values are in display units (ms, s, dB, %, Hz) except the two crossfeeds, which are fractions.

struct ZoneSettings
{
    float erLevel = 0.0f;      // dB
    float lateLevel = 0.0f;    // dB
    float preDelayL = 20.0f;   // ms, left-side and centre channels
    float preDelayR = 20.0f;   // ms, right-side channels
    float decay = 2.5f;        // s, time to fall 60 dB
    float highCut = 12000.0f;  // Hz; also steers the late network's damping
    float lowCut = 40.0f;      // Hz
};

constexpr int numZones = 4;

struct EngineSettings
{
    ZoneSettings zones[numZones];   // Front, Surround, Rear, Height
    float masterPreDelay = 18.0f;   // ms; folded into the zones by the processor's zone link
    float masterReverbTime = 2.4f;  // s; likewise
    bool zoneLink = true;
    float dryWet = 35.0f;           // percent 0..100
    float roomSize = 1.0f;          // scale factor
    float erCrossfeed = 0.3f;       // fraction 0..1
    float lateCrossfeed = 0.4f;     // fraction 0..1
    float outputTrim = 0.0f;        // dB
    bool duckerOn = true;
    float duckerThreshold = -34.0f; // dBFS
    float duckerDepth = 6.0f;       // dB
    float duckerRelease = 300.0f;   // ms
    int32_t lfeMode = 0;            // 0 mute, 1 pass dry
    bool bypass = false;
    bool binauralPreview = false;
    bool clarityGuard = false;
    float clarityThreshold = 4.0f;  // dB C80
    float clarityDuck = 6.0f;       // dB
    // The room-filling controls, fractions 0..1. At 0 the reverb is the zoned design: each
    // zone's network hears only its own speakers and every crossfed speaker hears one shared mean.
    float spread = 0.0f;            // every zone's network fed from the whole room, every speaker its own tail
    float diffusion = 0.0f;         // allpass diffusion in the late networks, against ringing
};
