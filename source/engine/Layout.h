#pragma once

#include <cstdint>

// Output layouts, reverb zones and the fixed speaker table shared by the engine, the
// processor and the editor. Engine channel i is the i-th channel in the order listed in
// Layout.cpp (the processor reorders 7.1.4 into it).

enum class OutputLayout : int32_t
{
    mono = 0,
    stereo = 1,
    surround5_1 = 2,
    surround7_1 = 3,
    surround7_1_2 = 4,
    surround7_1_4 = 5,
    unrecognised = 6
};

enum class Zone : int32_t
{
    front = 0,
    surround = 1,
    rear = 2,
    height = 3,
    lfe = 4
};

constexpr int maxEngineChannels = 12;

struct SpeakerInfo
{
    int32_t zone = static_cast<int32_t> (Zone::front);
    bool active = true;      // the channel carries reverb
    float azimuth = 0.0f;    // degrees, negative to the left, +-180 behind
    float elevation = 0.0f;  // degrees above the listening plane
};

// Codes outside 0..5 behave like `unrecognised`: channel count 0, name "Unknown".
int channelCountForLayout (OutputLayout layout);
const char* layoutName (OutputLayout layout);
OutputLayout layoutForChannelCount (int count);
SpeakerInfo speakerInfo (OutputLayout layout, int channelIndex);

// A centre channel uses the mean of its zone's two pre-delays.
inline bool isCentreSpeaker (const SpeakerInfo& info) { return info.azimuth > -1.0f && info.azimuth < 1.0f; }

// The layout a prepare call settles on: an unrecognised request falls back to the layout of
// the previously prepared channel count, then to stereo.
OutputLayout resolvePreparedLayout (OutputLayout requested, int previousChannelCount);
