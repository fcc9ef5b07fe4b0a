/*
 * Checks the speaker layout functions and the default engine settings against literal tables. The
 * layout tests go from a layout code to its channel count and name, then from a layout and channel
 * index to a zone, a direction and an active flag, and lastly through the fallbacks for codes,
 * channels and counts that fit no bed. Engine channel order matters throughout, since an index
 * means a different speaker from bed to bed. The tests share no state and can run in any order.
 */
#include "EngineSettings.h"
#include "Layout.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
int zoneOf (OutputLayout layout, int channel) { return speakerInfo (layout, channel).zone; }
// These numbers must equal the zone codes speakerInfo returns. They also index the five-element
// tally in the zone test, so lfe, as 4, is its last slot.
constexpr int front = 0, surround = 1, rear = 2, height = 3, lfe = 4;
} // namespace

TEST (LayoutMap, CountsNamesAndCodesRoundTrip)
{
    struct Row { OutputLayout layout; int channels; const char* name; };
    // The last four rows hold codes that belong to no bed, including a negative one and ones past
    // the named values. Each must read as "Unknown" with 0 channels instead of indexing outside a
    // table.
    const Row rows[] = {
        { OutputLayout::mono, 1, "Mono" },          { OutputLayout::stereo, 2, "Stereo" },
        { OutputLayout::surround5_1, 6, "5.1" },    { OutputLayout::surround7_1, 8, "7.1" },
        { OutputLayout::surround7_1_2, 10, "7.1.2" }, { OutputLayout::surround7_1_4, 12, "7.1.4" },
        { OutputLayout::surround5_0, 5, "5.0" },    { OutputLayout::surround7_0, 7, "7.0" },
        { OutputLayout::surround7_0_2, 9, "7.0.2" }, { OutputLayout::surround7_0_4, 11, "7.0.4" },
        { OutputLayout::surround7_1_6, 14, "7.1.6" }, { OutputLayout::surround9_1_6, 16, "9.1.6" },
        { OutputLayout::unrecognised, 0, "Unknown" }, { static_cast<OutputLayout> (42), 0, "Unknown" },
        { static_cast<OutputLayout> (-1), 0, "Unknown" }, { static_cast<OutputLayout> (15), 0, "Unknown" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (channelCountForLayout (row.layout), row.channels);
        EXPECT_STREQ (layoutName (row.layout), row.name);
        EXPECT_EQ (isKnownLayout (row.layout), row.channels > 0) << row.name;
        // The way back is checked for real beds only: a count of 0 gives unrecognised, which would
        // not equal a cast code such as 42.
        if (row.channels > 0)
            EXPECT_EQ (layoutForChannelCount (row.channels), row.layout);
    }
    // 5.1.2 and 5.1.4 share their counts with 7.1 and 7.1.2: they are reached by name only.
    EXPECT_STREQ (layoutName (OutputLayout::surround5_1_2), "5.1.2");
    EXPECT_STREQ (layoutName (OutputLayout::surround5_1_4), "5.1.4");
    EXPECT_EQ (channelCountForLayout (OutputLayout::surround5_1_2), 8);
    EXPECT_EQ (channelCountForLayout (OutputLayout::surround5_1_4), 10);
    // Zero, negative counts and the gaps between bed sizes must give unrecognised, not the nearest
    // bed: 13 becomes neither 7.1.4 nor 7.1.6.
    for (int count : { -1, 0, 3, 4, 13, 15, 17 })
        EXPECT_EQ (layoutForChannelCount (count), OutputLayout::unrecognised) << count;
}

// Every bed: how many speakers each zone has, whether there is an LFE, and where the engine
// finds each speaker.
TEST (LayoutMap, EveryBedGroupsItsSpeakersIntoZones)
{
    struct Row { OutputLayout layout; int front, surround, rear, height, lfe; };
    const Row rows[] = {
        { OutputLayout::mono, 1, 0, 0, 0, 0 },          { OutputLayout::stereo, 2, 0, 0, 0, 0 },
        { OutputLayout::surround5_0, 3, 2, 0, 0, 0 },   { OutputLayout::surround5_1, 3, 2, 0, 0, 1 },
        { OutputLayout::surround7_0, 3, 2, 2, 0, 0 },   { OutputLayout::surround7_1, 3, 2, 2, 0, 1 },
        { OutputLayout::surround5_1_2, 3, 2, 0, 2, 1 }, { OutputLayout::surround5_1_4, 3, 2, 0, 4, 1 },
        { OutputLayout::surround7_0_2, 3, 2, 2, 2, 0 }, { OutputLayout::surround7_0_4, 3, 2, 2, 4, 0 },
        { OutputLayout::surround7_1_2, 3, 2, 2, 2, 1 }, { OutputLayout::surround7_1_4, 3, 2, 2, 4, 1 },
        { OutputLayout::surround7_1_6, 3, 2, 2, 6, 1 }, { OutputLayout::surround9_1_6, 5, 2, 2, 6, 1 },
    };
    // A bed added to knownLayouts needs a row here, or the test stops at this line. Only the
    // number of rows is compared, not which beds they hold.
    ASSERT_EQ (std::size (rows), std::size (knownLayouts));
    for (const auto& row : rows)
    {
        // Tallied by zone code, so speakerInfo must return a zone from 0 to 4 for every channel of
        // the bed.
        int counts[5] = {};
        for (int c = 0; c < channelCountForLayout (row.layout); ++c)
        {
            const auto info = speakerInfo (row.layout, c);
            ++counts[info.zone];
            EXPECT_EQ (info.active, info.zone != lfe) << layoutName (row.layout) << " " << c;
            // A speaker's zone can be looked up by layout and channel or by the speaker that
            // speakerAt names; both routes must agree.
            EXPECT_EQ (speakerInfo (speakerAt (row.layout, c)).zone, info.zone);
            // Heights are up, everything else on the listening plane.
            EXPECT_EQ (info.elevation > 0.0f, info.zone == height) << layoutName (row.layout) << " " << c;
        }
        // The row's members share the zone constants' names: row.front is an expected number of
        // speakers, while the plain front is index 0 of the tally.
        EXPECT_EQ (counts[front], row.front) << layoutName (row.layout);
        EXPECT_EQ (counts[surround], row.surround) << layoutName (row.layout);
        EXPECT_EQ (counts[rear], row.rear) << layoutName (row.layout);
        EXPECT_EQ (counts[height], row.height) << layoutName (row.layout);
        EXPECT_EQ (counts[lfe], row.lfe) << layoutName (row.layout);
        EXPECT_EQ (hasLfeChannel (row.layout), row.lfe == 1) << layoutName (row.layout);
    }
}

// The largest bed in engine order, with the directions of its wides and top-middle pair.
TEST (LayoutMap, NineOneSixInEngineOrder)
{
    // Negative azimuths are to the left. The wides count as front but sit at channels 8 and 9,
    // after the rears, so a zone's channels need not be adjacent: front is 0, 1, 2, 8 and 9 here.
    struct Expected { const char* name; int zone; float azimuth, elevation; };
    const Expected speakers[] = {
        { "L", front, -30, 0 },    { "R", front, 30, 0 },     { "C", front, 0, 0 },       { "LFE", lfe, 0, 0 },
        { "Lss", surround, -100, 0 }, { "Rss", surround, 100, 0 }, { "Lrs", rear, -150, 0 }, { "Rrs", rear, 150, 0 },
        { "Lw", front, -60, 0 },   { "Rw", front, 60, 0 },    { "Ltf", height, -45, 45 }, { "Rtf", height, 45, 45 },
        { "Ltm", height, -90, 45 }, { "Rtm", height, 90, 45 }, { "Ltr", height, -135, 45 }, { "Rtr", height, 135, 45 },
    };
    for (int c = 0; c < 16; ++c)
    {
        const auto info = speakerInfo (OutputLayout::surround9_1_6, c);
        EXPECT_STREQ (speakerName (speakerAt (OutputLayout::surround9_1_6, c)), speakers[c].name) << c;
        EXPECT_EQ (info.zone, speakers[c].zone) << c;
        EXPECT_FLOAT_EQ (info.azimuth, speakers[c].azimuth) << c;
        EXPECT_FLOAT_EQ (info.elevation, speakers[c].elevation) << c;
    }
    // The surround pair of the 5.x beds keeps the 5.1 angles; the 7.x side pair the 7.1 ones.
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround5_1_4, 4).azimuth, -110.0f);
    // Without an LFE at index 3 the surrounds move down by one: channel 4 is the right surround in
    // 5.0 but the left one in 5.1.4. For the same reason the left side speaker of 7.0 is channel
    // 3, not 4.
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround5_0, 4).azimuth, 110.0f);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround7_0, 3).azimuth, -100.0f);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround5_1_2, 6).azimuth, -90.0f);
}

TEST (LayoutMap, SpeakerTableZonesAndDirections)
{
    EXPECT_EQ (zoneOf (OutputLayout::mono, 0), front);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::stereo, 0).azimuth, -30.0f);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::stereo, 1).azimuth, 30.0f);

    const int zones714[] = { front, front, front, lfe, surround, surround, rear, rear, height, height, height, height };
    const float azimuths714[] = { -30, 30, 0, 0, -100, 100, -150, 150, -45, 45, -135, 135 };
    for (int ch = 0; ch < 12; ++ch)
    {
        const auto info = speakerInfo (OutputLayout::surround7_1_4, ch);
        EXPECT_EQ (info.zone, zones714[ch]) << ch;
        EXPECT_FLOAT_EQ (info.azimuth, azimuths714[ch]) << ch;
        EXPECT_FLOAT_EQ (info.elevation, ch >= 8 ? 45.0f : 0.0f) << ch;
        EXPECT_EQ (info.active, ch != 3) << ch;
    }

    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround5_1, 4).azimuth, -110.0f);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround5_1, 5).azimuth, 110.0f);
    EXPECT_EQ (zoneOf (OutputLayout::surround5_1, 5), surround);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround7_1, 4).azimuth, -100.0f);
    EXPECT_EQ (zoneOf (OutputLayout::surround7_1, 7), rear);
    // A bed with a single height pair has it straight above the sides, at 90 degrees either way,
    // where the two pairs of 7.1.4 stand at 45 and 135.
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround7_1_2, 8).azimuth, -90.0f);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround7_1_2, 9).azimuth, 90.0f);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround7_1_2, 9).elevation, 45.0f);
    EXPECT_EQ (zoneOf (OutputLayout::surround7_1_2, 9), height);
}

TEST (LayoutMap, PairsOutsideTheTableAreCentreFront)
{
    // Most pairs are one past the bed's last channel, such as 12 in the 12-channel 7.1.4; the
    // others have a negative channel or an unknown layout. All must give a usable, active speaker.
    const std::pair<OutputLayout, int> outside[] = {
        { OutputLayout::unrecognised, 5 }, { OutputLayout::mono, 1 }, { OutputLayout::stereo, 2 },
        { OutputLayout::surround7_1_4, 12 }, { OutputLayout::surround5_1, -1 }, { static_cast<OutputLayout> (42), 0 },
        { OutputLayout::surround9_1_6, 16 }, { OutputLayout::surround5_0, 5 },
    };
    for (const auto& [layout, channel] : outside)
    {
        const auto info = speakerInfo (layout, channel);
        EXPECT_EQ (info.zone, front);
        EXPECT_TRUE (info.active);
        EXPECT_TRUE (isCentreSpeaker (info));
        EXPECT_FLOAT_EQ (info.elevation, 0.0f);
    }
    // The LFE shares azimuth 0 and elevation 0 with the fallback, so its zone and its inactive
    // flag are what tell a real LFE entry from a channel outside the table.
    EXPECT_FALSE (speakerInfo (OutputLayout::surround7_1_4, 3).active);
    EXPECT_EQ (zoneOf (OutputLayout::surround7_1_4, 3), lfe);
}

TEST (LayoutMap, PreparedLayoutFallsBackToPreviousCountThenStereo)
{
    // The previous count decides only when the layout is not known. Ten channels give 7.1.2, not
    // 5.1.4, and 3, which fits no bed, ends at stereo.
    EXPECT_EQ (resolvePreparedLayout (OutputLayout::unrecognised, 10), OutputLayout::surround7_1_2);
    EXPECT_EQ (resolvePreparedLayout (OutputLayout::unrecognised, 2), OutputLayout::stereo);
    EXPECT_EQ (resolvePreparedLayout (OutputLayout::unrecognised, 3), OutputLayout::stereo);
    EXPECT_EQ (resolvePreparedLayout (static_cast<OutputLayout> (77), 6), OutputLayout::surround5_1);
    // A known layout wins even when the previous count disagrees: mono stays mono after 12
    // channels.
    EXPECT_EQ (resolvePreparedLayout (OutputLayout::mono, 12), OutputLayout::mono);
}

TEST (EngineSettingsRecord, DefaultsMatchTheUnpreparedEngine)
{
    const EngineSettings s;
    for (const auto& z : s.zones)
    {
        EXPECT_FLOAT_EQ (z.preDelayL, 20.0f);
        EXPECT_FLOAT_EQ (z.preDelayR, 20.0f);
        EXPECT_FLOAT_EQ (z.decay, 2.5f);
        EXPECT_FLOAT_EQ (z.highCut, 12000.0f);
        EXPECT_FLOAT_EQ (z.lowCut, 40.0f);
    }
    EXPECT_FLOAT_EQ (s.erCrossfeed, 0.3f);
    EXPECT_FLOAT_EQ (s.duckerRelease, 300.0f);
    EXPECT_EQ (s.lfeMode, 0);
    EXPECT_TRUE (s.zoneLink);
    EXPECT_FALSE (s.bypass);
}
