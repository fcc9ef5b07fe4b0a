#include "EngineSettings.h"
#include "Layout.h"

#include <gtest/gtest.h>

namespace
{
int zoneOf (OutputLayout layout, int channel) { return speakerInfo (layout, channel).zone; }
constexpr int front = 0, surround = 1, rear = 2, height = 3, lfe = 4;
} // namespace

TEST (LayoutMap, CountsNamesAndCodesRoundTrip)
{
    struct Row { OutputLayout layout; int channels; const char* name; };
    const Row rows[] = {
        { OutputLayout::mono, 1, "Mono" },          { OutputLayout::stereo, 2, "Stereo" },
        { OutputLayout::surround5_1, 6, "5.1" },    { OutputLayout::surround7_1, 8, "7.1" },
        { OutputLayout::surround7_1_2, 10, "7.1.2" }, { OutputLayout::surround7_1_4, 12, "7.1.4" },
        { OutputLayout::unrecognised, 0, "Unknown" }, { static_cast<OutputLayout> (42), 0, "Unknown" },
        { static_cast<OutputLayout> (-1), 0, "Unknown" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (channelCountForLayout (row.layout), row.channels);
        EXPECT_STREQ (layoutName (row.layout), row.name);
        if (row.channels > 0)
            EXPECT_EQ (layoutForChannelCount (row.channels), row.layout);
    }
    for (int count : { -1, 0, 3, 4, 5, 7, 9, 11, 13, 16 })
        EXPECT_EQ (layoutForChannelCount (count), OutputLayout::unrecognised) << count;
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
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround7_1_2, 8).azimuth, -90.0f);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround7_1_2, 9).azimuth, 90.0f);
    EXPECT_FLOAT_EQ (speakerInfo (OutputLayout::surround7_1_2, 9).elevation, 45.0f);
    EXPECT_EQ (zoneOf (OutputLayout::surround7_1_2, 9), height);
}

TEST (LayoutMap, PairsOutsideTheTableAreCentreFront)
{
    const std::pair<OutputLayout, int> outside[] = {
        { OutputLayout::unrecognised, 5 }, { OutputLayout::mono, 1 }, { OutputLayout::stereo, 2 },
        { OutputLayout::surround7_1_4, 12 }, { OutputLayout::surround5_1, -1 }, { static_cast<OutputLayout> (9), 0 },
    };
    for (const auto& [layout, channel] : outside)
    {
        const auto info = speakerInfo (layout, channel);
        EXPECT_EQ (info.zone, front);
        EXPECT_TRUE (info.active);
        EXPECT_TRUE (isCentreSpeaker (info));
        EXPECT_FLOAT_EQ (info.elevation, 0.0f);
    }
    EXPECT_FALSE (speakerInfo (OutputLayout::surround7_1_4, 3).active);
    EXPECT_EQ (zoneOf (OutputLayout::surround7_1_4, 3), lfe);
}

TEST (LayoutMap, PreparedLayoutFallsBackToPreviousCountThenStereo)
{
    EXPECT_EQ (resolvePreparedLayout (OutputLayout::unrecognised, 10), OutputLayout::surround7_1_2);
    EXPECT_EQ (resolvePreparedLayout (OutputLayout::unrecognised, 2), OutputLayout::stereo);
    EXPECT_EQ (resolvePreparedLayout (OutputLayout::unrecognised, 3), OutputLayout::stereo);
    EXPECT_EQ (resolvePreparedLayout (static_cast<OutputLayout> (77), 6), OutputLayout::surround5_1);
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
