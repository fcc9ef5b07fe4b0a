#include "Layout.h"

namespace
{
bool isKnown (OutputLayout layout)
{
    const auto code = static_cast<int32_t> (layout);
    return code >= 0 && code <= 5;
}

constexpr int32_t zoneCode (Zone z) { return static_cast<int32_t> (z); }

// Engine channel order of 7.1.4; the smaller layouts are prefixes of it, except that 7.1.2
// puts its top pair at +-90 degrees.
const SpeakerInfo surroundTable[maxEngineChannels] = {
    { zoneCode (Zone::front), true, -30.0f, 0.0f },      // L
    { zoneCode (Zone::front), true, 30.0f, 0.0f },       // R
    { zoneCode (Zone::front), true, 0.0f, 0.0f },        // C
    { zoneCode (Zone::lfe), false, 0.0f, 0.0f },         // LFE
    { zoneCode (Zone::surround), true, -100.0f, 0.0f },  // Lss
    { zoneCode (Zone::surround), true, 100.0f, 0.0f },   // Rss
    { zoneCode (Zone::rear), true, -150.0f, 0.0f },      // Lrs
    { zoneCode (Zone::rear), true, 150.0f, 0.0f },       // Rrs
    { zoneCode (Zone::height), true, -45.0f, 45.0f },    // Ltf
    { zoneCode (Zone::height), true, 45.0f, 45.0f },     // Rtf
    { zoneCode (Zone::height), true, -135.0f, 45.0f },   // Ltr
    { zoneCode (Zone::height), true, 135.0f, 45.0f },    // Rtr
};
} // namespace

int channelCountForLayout (OutputLayout layout)
{
    switch (layout)
    {
        case OutputLayout::mono: return 1;
        case OutputLayout::stereo: return 2;
        case OutputLayout::surround5_1: return 6;
        case OutputLayout::surround7_1: return 8;
        case OutputLayout::surround7_1_2: return 10;
        case OutputLayout::surround7_1_4: return 12;
        case OutputLayout::unrecognised:
        default: return 0;
    }
}

const char* layoutName (OutputLayout layout)
{
    switch (layout)
    {
        case OutputLayout::mono: return "Mono";
        case OutputLayout::stereo: return "Stereo";
        case OutputLayout::surround5_1: return "5.1";
        case OutputLayout::surround7_1: return "7.1";
        case OutputLayout::surround7_1_2: return "7.1.2";
        case OutputLayout::surround7_1_4: return "7.1.4";
        case OutputLayout::unrecognised:
        default: return "Unknown";
    }
}

OutputLayout layoutForChannelCount (int count)
{
    switch (count)
    {
        case 1: return OutputLayout::mono;
        case 2: return OutputLayout::stereo;
        case 6: return OutputLayout::surround5_1;
        case 8: return OutputLayout::surround7_1;
        case 10: return OutputLayout::surround7_1_2;
        case 12: return OutputLayout::surround7_1_4;
        default: return OutputLayout::unrecognised;
    }
}

SpeakerInfo speakerInfo (OutputLayout layout, int channelIndex)
{
    const SpeakerInfo centreFront {};

    if (! isKnown (layout) || channelIndex < 0 || channelIndex >= channelCountForLayout (layout))
        return centreFront;

    switch (layout)
    {
        case OutputLayout::mono:
            return centreFront;

        case OutputLayout::stereo:
            return surroundTable[channelIndex];

        case OutputLayout::surround5_1:
        {
            auto info = surroundTable[channelIndex];
            if (channelIndex >= 4)
                info.azimuth = channelIndex == 4 ? -110.0f : 110.0f;
            return info;
        }

        case OutputLayout::surround7_1_2:
            if (channelIndex >= 8)
                return { zoneCode (Zone::height), true, channelIndex == 8 ? -90.0f : 90.0f, 45.0f };
            return surroundTable[channelIndex];

        case OutputLayout::surround7_1:
        case OutputLayout::surround7_1_4:
            return surroundTable[channelIndex];

        case OutputLayout::unrecognised:
        default:
            return centreFront;
    }
}

OutputLayout resolvePreparedLayout (OutputLayout requested, int previousChannelCount)
{
    auto layout = requested;
    if (channelCountForLayout (layout) == 0)
        layout = layoutForChannelCount (previousChannelCount);
    if (channelCountForLayout (layout) == 0)
        layout = OutputLayout::stereo;
    return layout;
}
