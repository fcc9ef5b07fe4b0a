/*
 * Builds the factory presets from a compact constant table that holds just the values differing
 * between them. makePreset joins a row with the name at the same index and fills in the settings
 * the presets share, such as the ducker's. The finished records are built once, on the first call
 * to factoryPresets, and later calls return the same array.
 */
#include "FactoryPresets.h"

namespace
{
struct PresetValues
{
    // Rows are filled by position, so reordering these fields means reordering each row. In each
    // row the master pre-delay and reverb time equal the front zone's pre-delay and decay.
    float masterPreDelay, masterReverbTime, dryWet, roomSize, erCrossfeedPercent, lateCrossfeedPercent;
    ZoneSettings front, surround, rear, height;
};

// Zone rows: erLevel, lateLevel, preDelayL, preDelayR, decay, highCut, lowCut.
// Front, Rear and Height carry one pre-delay, so both fields hold it.
constexpr PresetValues presetValues[numFactoryPresets] = {
    // Classic Concert Hall
    { 18.0f, 2.4f, 35.0f, 1.0f, 30.0f, 40.0f,
      { -2.0f, -4.0f, 18.0f, 18.0f, 2.4f, 14000.0f, 40.0f },
      { -4.0f, -1.0f, 22.0f, 29.0f, 3.0f, 2000.0f, 100.0f },
      { -5.0f, -2.0f, 32.0f, 32.0f, 3.4f, 2000.0f, 100.0f },
      { -5.0f, -15.0f, 24.0f, 24.0f, 3.0f, 5000.0f, 200.0f } },
    // Chamber Room
    { 8.0f, 1.1f, 28.0f, 0.82f, 25.0f, 32.0f,
      { -1.0f, -6.0f, 8.0f, 8.0f, 1.1f, 16000.0f, 45.0f },
      { -3.0f, -3.0f, 11.0f, 16.0f, 1.3f, 2000.0f, 90.0f },
      { -6.0f, -5.0f, 17.0f, 17.0f, 1.4f, 2000.0f, 100.0f },
      { -6.0f, -16.0f, 13.0f, 13.0f, 1.2f, 5000.0f, 200.0f } },
    // Warm Scoring Stage
    { 22.0f, 2.0f, 38.0f, 1.05f, 35.0f, 45.0f,
      { -2.0f, -3.0f, 22.0f, 22.0f, 2.0f, 11000.0f, 35.0f },
      { -4.0f, -1.0f, 26.0f, 33.0f, 2.4f, 2000.0f, 90.0f },
      { -7.0f, -3.0f, 38.0f, 38.0f, 2.6f, 1800.0f, 100.0f },
      { -5.0f, -14.0f, 28.0f, 28.0f, 2.2f, 5000.0f, 200.0f } },
    // Intimate Acoustic Studio
    { 6.0f, 0.75f, 22.0f, 0.68f, 22.0f, 30.0f,
      { -1.0f, -9.0f, 6.0f, 6.0f, 0.75f, 17000.0f, 50.0f },
      { -5.0f, -5.0f, 9.0f, 13.0f, 0.9f, 2000.0f, 120.0f },
      { -8.0f, -7.0f, 14.0f, 14.0f, 1.0f, 2000.0f, 130.0f },
      { -7.0f, -18.0f, 11.0f, 11.0f, 0.9f, 5000.0f, 200.0f } },
    // Cathedral Space
    { 34.0f, 4.8f, 42.0f, 1.3f, 40.0f, 55.0f,
      { -3.0f, -2.0f, 34.0f, 34.0f, 4.8f, 9000.0f, 28.0f },
      { -3.0f, 1.0f, 40.0f, 47.0f, 5.6f, 2000.0f, 80.0f },
      { -5.0f, 0.0f, 56.0f, 56.0f, 6.4f, 1800.0f, 90.0f },
      { -6.0f, -12.0f, 44.0f, 44.0f, 5.2f, 5000.0f, 200.0f } },
};

// Matched to presetValues by index alone, so both lists must keep the same order.
constexpr const char* presetNames[numFactoryPresets] = {
    "Classic Concert Hall", "Chamber Room", "Warm Scoring Stage", "Intimate Acoustic Studio", "Cathedral Space"
};

FactoryPreset makePreset (int index)
{
    const auto& v = presetValues[index];

    EngineSettings s; // the fields no preset sets keep the record's defaults
    // The zone order is fixed here: 0 front, 1 surround, 2 rear, 3 height.
    s.zones[0] = v.front;
    s.zones[1] = v.surround;
    s.zones[2] = v.rear;
    s.zones[3] = v.height;
    s.masterPreDelay = v.masterPreDelay;
    s.masterReverbTime = v.masterReverbTime;
    s.zoneLink = true;
    s.dryWet = v.dryWet;
    s.roomSize = v.roomSize;
    // The table holds crossfeed in percent and the settings take a fraction: 30 becomes 0.3.
    // dryWet above is passed on unscaled.
    s.erCrossfeed = v.erCrossfeedPercent * 0.01f;
    s.lateCrossfeed = v.lateCrossfeedPercent * 0.01f;
    s.outputTrim = 0.0f;
    s.duckerOn = true;
    s.duckerThreshold = -34.0f;
    s.duckerDepth = 6.0f;
    s.duckerRelease = 300.0f;
    s.lfeMode = 0;
    s.bypass = false;
    s.binauralPreview = false;
    s.clarityGuard = false;
    s.clarityThreshold = 4.0f;
    s.clarityDuck = 6.0f;
    return { presetNames[index], s };
}
} // namespace

const std::array<FactoryPreset, numFactoryPresets>& factoryPresets()
{
    // Each entry needs its own makePreset call; if numFactoryPresets grew without one, the extra
    // entry would have a null name.
    static const std::array<FactoryPreset, numFactoryPresets> table {
        makePreset (0), makePreset (1), makePreset (2), makePreset (3), makePreset (4)
    };
    return table;
}
