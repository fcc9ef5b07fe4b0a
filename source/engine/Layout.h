#pragma once

#include <cstdint>

// Output layouts, reverb zones and the fixed speaker table shared by the engine, the
// processor and the editor. Engine channel i is the i-th speaker of the layout's list in
// Layout.cpp; the processor hands every bed over in that order, whatever order its bus uses.

enum class OutputLayout : int32_t
{
    mono = 0,
    stereo = 1,
    surround5_1 = 2,
    surround7_1 = 3,
    surround7_1_2 = 4,
    surround7_1_4 = 5,
    unrecognised = 6,
    surround5_0 = 7,
    surround7_0 = 8,
    surround5_1_2 = 9,
    surround5_1_4 = 10,
    surround7_0_2 = 11,
    surround7_0_4 = 12,
    surround7_1_6 = 13,
    surround9_1_6 = 14
};

// Every layout the plug-in serves, smallest bed first.
constexpr OutputLayout knownLayouts[] = {
    OutputLayout::mono,          OutputLayout::stereo,        OutputLayout::surround5_0,   OutputLayout::surround5_1,
    OutputLayout::surround7_0,   OutputLayout::surround7_1,   OutputLayout::surround5_1_2, OutputLayout::surround5_1_4,
    OutputLayout::surround7_0_2, OutputLayout::surround7_0_4, OutputLayout::surround7_1_2, OutputLayout::surround7_1_4,
    OutputLayout::surround7_1_6, OutputLayout::surround9_1_6,
};

enum class Zone : int32_t
{
    front = 0,
    surround = 1,
    rear = 2,
    height = 3,
    lfe = 4
};

// The loudspeakers a bed can hold. Ls/Rs are the surround pair of the 5.x beds, Lss/Rss the
// side pair and Lrs/Rrs the rear pair of the 7.x and 9.x beds; the top speakers sit front
// (tf), middle (tm, overhead at the sides) and rear (tr).
enum class Speaker : int32_t
{
    L, R, C, LFE, Ls, Rs, Lss, Rss, Lrs, Rrs, Lw, Rw, Ltf, Rtf, Ltm, Rtm, Ltr, Rtr
};

constexpr int maxEngineChannels = 16;

struct SpeakerInfo
{
    int32_t zone = static_cast<int32_t> (Zone::front);
    bool active = true;      // the channel carries reverb
    float azimuth = 0.0f;    // degrees, negative to the left, +-180 behind
    float elevation = 0.0f;  // degrees above the listening plane
};

// Codes other than the known layouts behave like `unrecognised`: channel count 0, name "Unknown".
bool isKnownLayout (OutputLayout layout);
int channelCountForLayout (OutputLayout layout);
const char* layoutName (OutputLayout layout);
OutputLayout layoutForChannelCount (int count);
SpeakerInfo speakerInfo (OutputLayout layout, int channelIndex);

// The speaker at an engine channel of a known layout (C for anything out of range).
Speaker speakerAt (OutputLayout layout, int channelIndex);
const char* speakerName (Speaker speaker); // "L", "Lss", "Ltm", ...
SpeakerInfo speakerInfo (Speaker speaker);
bool hasLfeChannel (OutputLayout layout);

// A centre channel uses the mean of its zone's two pre-delays.
inline bool isCentreSpeaker (const SpeakerInfo& info) { return info.azimuth > -1.0f && info.azimuth < 1.0f; }

// The layout a prepare call settles on: an unrecognised request falls back to the layout of
// the previously prepared channel count, then to stereo.
OutputLayout resolvePreparedLayout (OutputLayout requested, int previousChannelCount);
