/*
 * Answers questions about output layouts and speakers from two constant tables: one holds a name,
 * zone and direction per speaker, the other a channel count and speaker order per layout. Layout
 * queries go through find, and speaker queries through entryOf; a query for a layout and channel
 * chains the two, with speakerAt turning the channel into a speaker first. Unknown layouts and
 * out-of-range channels get fallback values instead of errors. Nothing here changes at run time,
 * so the calls need no set-up or order.
 */
#include "Layout.h"

#include <iterator>

namespace
{
// SpeakerInfo stores its zone as a plain int32_t, and a scoped enum does not convert to one by
// itself.
constexpr int32_t zoneCode (Zone z) { return static_cast<int32_t> (z); }

// Directions after the usual ITU/Atmos placements: the surround pair of a 5.x bed at +-110
// degrees, the side pair of a 7.x bed at +-100 and its rear pair at +-150, the wides at +-60,
// and the top speakers 45 degrees up, in front (+-45), overhead at the sides (+-90) or behind
// (+-135).
struct SpeakerEntry
{
    Speaker speaker;
    const char* name;
    SpeakerInfo info;
};

// entryOf indexes this table by the enum's value, so the rows must stand in the order Speaker
// declares them: Ltm has the value 14 and must be row 14, counted from 0. A speaker added to the
// enum needs its row at the same place.
constexpr SpeakerEntry speakerTable[] = {
    { Speaker::L, "L", { zoneCode (Zone::front), true, -30.0f, 0.0f } },
    { Speaker::R, "R", { zoneCode (Zone::front), true, 30.0f, 0.0f } },
    { Speaker::C, "C", { zoneCode (Zone::front), true, 0.0f, 0.0f } },
    { Speaker::LFE, "LFE", { zoneCode (Zone::lfe), false, 0.0f, 0.0f } },
    { Speaker::Ls, "Ls", { zoneCode (Zone::surround), true, -110.0f, 0.0f } },
    { Speaker::Rs, "Rs", { zoneCode (Zone::surround), true, 110.0f, 0.0f } },
    { Speaker::Lss, "Lss", { zoneCode (Zone::surround), true, -100.0f, 0.0f } },
    { Speaker::Rss, "Rss", { zoneCode (Zone::surround), true, 100.0f, 0.0f } },
    { Speaker::Lrs, "Lrs", { zoneCode (Zone::rear), true, -150.0f, 0.0f } },
    { Speaker::Rrs, "Rrs", { zoneCode (Zone::rear), true, 150.0f, 0.0f } },
    { Speaker::Lw, "Lw", { zoneCode (Zone::front), true, -60.0f, 0.0f } },
    { Speaker::Rw, "Rw", { zoneCode (Zone::front), true, 60.0f, 0.0f } },
    { Speaker::Ltf, "Ltf", { zoneCode (Zone::height), true, -45.0f, 45.0f } },
    { Speaker::Rtf, "Rtf", { zoneCode (Zone::height), true, 45.0f, 45.0f } },
    { Speaker::Ltm, "Ltm", { zoneCode (Zone::height), true, -90.0f, 45.0f } },
    { Speaker::Rtm, "Rtm", { zoneCode (Zone::height), true, 90.0f, 45.0f } },
    { Speaker::Ltr, "Ltr", { zoneCode (Zone::height), true, -135.0f, 45.0f } },
    { Speaker::Rtr, "Rtr", { zoneCode (Zone::height), true, 135.0f, 45.0f } },
};

const SpeakerEntry& entryOf (Speaker speaker)
{
    // A negative code becomes a huge index in this unsigned cast, so the single comparison below
    // catches both ends of the range and falls back to C.
    const auto index = static_cast<size_t> (speaker);
    return index < std::size (speakerTable) ? speakerTable[index] : speakerTable[static_cast<size_t> (Speaker::C)];
}

using S = Speaker;

// Engine order of every bed: the front speakers, the LFE, the surround or side pair, the rear
// pair, the wides, then the top speakers from front to rear.
struct LayoutEntry
{
    OutputLayout layout;
    const char* name;
    // Must equal the number of speakers listed after it. The unused rest of the array is
    // zero-filled, and zero is Speaker::L, so a count too high would report extra left channels.
    int channels;
    Speaker speakers[maxEngineChannels];
};

// Searched by the layout field, so the rows need not follow the enum's values.
constexpr LayoutEntry layoutTable[] = {
    { OutputLayout::mono, "Mono", 1, { S::C } },
    { OutputLayout::stereo, "Stereo", 2, { S::L, S::R } },
    { OutputLayout::surround5_1, "5.1", 6, { S::L, S::R, S::C, S::LFE, S::Ls, S::Rs } },
    { OutputLayout::surround7_1, "7.1", 8, { S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs } },
    { OutputLayout::surround7_1_2, "7.1.2", 10, { S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltm, S::Rtm } },
    { OutputLayout::surround7_1_4, "7.1.4", 12,
      { S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltf, S::Rtf, S::Ltr, S::Rtr } },
    { OutputLayout::surround5_0, "5.0", 5, { S::L, S::R, S::C, S::Ls, S::Rs } },
    { OutputLayout::surround7_0, "7.0", 7, { S::L, S::R, S::C, S::Lss, S::Rss, S::Lrs, S::Rrs } },
    { OutputLayout::surround5_1_2, "5.1.2", 8, { S::L, S::R, S::C, S::LFE, S::Ls, S::Rs, S::Ltm, S::Rtm } },
    { OutputLayout::surround5_1_4, "5.1.4", 10, { S::L, S::R, S::C, S::LFE, S::Ls, S::Rs, S::Ltf, S::Rtf, S::Ltr, S::Rtr } },
    { OutputLayout::surround7_0_2, "7.0.2", 9, { S::L, S::R, S::C, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltm, S::Rtm } },
    { OutputLayout::surround7_0_4, "7.0.4", 11,
      { S::L, S::R, S::C, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltf, S::Rtf, S::Ltr, S::Rtr } },
    { OutputLayout::surround7_1_6, "7.1.6", 14,
      { S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltf, S::Rtf, S::Ltm, S::Rtm, S::Ltr, S::Rtr } },
    { OutputLayout::surround9_1_6, "9.1.6", 16,
      { S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Lw, S::Rw, S::Ltf, S::Rtf, S::Ltm, S::Rtm, S::Ltr,
        S::Rtr } },
};

// The pointer refers to a constant table and stays valid for the whole run; callers have to handle
// null.
const LayoutEntry* find (OutputLayout layout)
{
    for (const auto& entry : layoutTable)
        if (entry.layout == layout)
            return &entry;
    return nullptr;
}
} // namespace

bool isKnownLayout (OutputLayout layout) { return find (layout) != nullptr; }

int channelCountForLayout (OutputLayout layout)
{
    const auto* entry = find (layout);
    return entry != nullptr ? entry->channels : 0;
}

const char* layoutName (OutputLayout layout)
{
    const auto* entry = find (layout);
    return entry != nullptr ? entry->name : "Unknown";
}

// The six counts of the first beds keep their layouts (7.1 for 8 channels, 7.1.2 for 10); the
// other beds are the only ones of their counts.
OutputLayout layoutForChannelCount (int count)
{
    switch (count)
    {
        case 1: return OutputLayout::mono;
        case 2: return OutputLayout::stereo;
        case 5: return OutputLayout::surround5_0;
        case 6: return OutputLayout::surround5_1;
        case 7: return OutputLayout::surround7_0;
        case 8: return OutputLayout::surround7_1;
        case 9: return OutputLayout::surround7_0_2;
        case 10: return OutputLayout::surround7_1_2;
        case 11: return OutputLayout::surround7_0_4;
        case 12: return OutputLayout::surround7_1_4;
        case 14: return OutputLayout::surround7_1_6;
        case 16: return OutputLayout::surround9_1_6;
        // Counts without a bed, such as 3, 4, 13 or 15, as well as zero and negative ones, end
        // here.
        default: return OutputLayout::unrecognised;
    }
}

Speaker speakerAt (OutputLayout layout, int channelIndex)
{
    const auto* entry = find (layout);
    // The limit is the layout's own count, not the array's size: index 5 is Rs in 5.1 but out of
    // range in 5.0, which gives C.
    if (entry == nullptr || channelIndex < 0 || channelIndex >= entry->channels)
        return Speaker::C;
    return entry->speakers[channelIndex];
}

const char* speakerName (Speaker speaker) { return entryOf (speaker).name; }

SpeakerInfo speakerInfo (Speaker speaker) { return entryOf (speaker).info; }

// Every channel out of a layout's range is a centre Front channel.
SpeakerInfo speakerInfo (OutputLayout layout, int channelIndex) { return speakerInfo (speakerAt (layout, channelIndex)); }

bool hasLfeChannel (OutputLayout layout)
{
    // An unknown layout has zero channels, so the loop does not run and the answer is false.
    for (int c = 0; c < channelCountForLayout (layout); ++c)
        if (speakerAt (layout, c) == Speaker::LFE)
            return true;
    return false;
}

OutputLayout resolvePreparedLayout (OutputLayout requested, int previousChannelCount)
{
    auto layout = requested;
    // The count alone cannot tell beds of equal size apart: after a 5.1.2 bed, a previous count of
    // 8 gives 7.1.
    if (channelCountForLayout (layout) == 0)
        layout = layoutForChannelCount (previousChannelCount);
    // Reached with an unknown layout when the previous count matches no bed either, such as 0
    // before anything was prepared. The result therefore has at least one channel in every case.
    if (channelCountForLayout (layout) == 0)
        layout = OutputLayout::stereo;
    return layout;
}
