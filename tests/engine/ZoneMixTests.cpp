/*
 * Renders noise or impulses through engines built by makeEngine and checks the gain stages around
 * the reverb: dry/wet mix, output trim, zone levels, the LFE channel and early crossfeed. Settings
 * are filled in before the engine is built from them. Because processBlock overwrites its buffer
 * in place, a test that needs the input afterwards copies it first. Checks are exact where the
 * output can be computed directly or taken from a twin render, and use a tolerance where rounded
 * renders are recombined.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

TEST (ZoneMix, DryOnlyAtZeroMixWithTrimLimits)
{
    struct Case { float trimDb; double expectedDb; };
    // The last two trims lie outside the range and must be held at its ends: 40 dB acts as 36 and
    // -50 dB as -36.
    const Case cases[] = { { 0.0f, 0.0 }, { 6.0f, 6.0 }, { 40.0f, 36.0 }, { -50.0f, -36.0 } };
    for (const auto& c : cases)
    {
        EngineSettings s;
        s.dryWet = 0.0f;
        s.outputTrim = c.trimDb;
        auto engine = makeEngine (OutputLayout::surround5_1, s);
        TestBuffer buffer (6, 4096);
        buffer.fillNoise (0.5f, 21);
        const TestBuffer input = buffer;
        engine.processBlock (buffer.data(), 6, 4096);

        const double gain = std::pow (10.0, c.expectedDb / 20.0);
        // The product is formed in double and rounded to float once; an engine that rounds the
        // gain first can miss this exact match.
        for (int ch : { 0, 2, 4 })
            for (int j = 0; j < 4096; ++j)
                ASSERT_EQ (buffer.channel (ch)[j], static_cast<float> (input.channel (ch)[j] * gain)) << c.trimDb;
        for (int j = 0; j < 4096; ++j)
            ASSERT_EQ (buffer.channel (3)[j], 0.0f); // LFE muted by default
    }
}

TEST (ZoneMix, FullWetIsOnlyThePreDelayedReverbAndMixIsLinear)
{
    auto s = wetOnlySettings();
    // At 48 kHz, 50 ms is 2400 samples and 3.4 ms about 163, so the 2560 samples checked for
    // silence end just before the first reflection on R.
    for (auto& z : s.zones)
        z.preDelayL = z.preDelayR = 50.0f;
    auto full = makeEngine (OutputLayout::stereo, s);
    s.dryWet = 25.0f;
    auto quarter = makeEngine (OutputLayout::stereo, s);

    TestBuffer a (2, 8192);
    a.fillNoise (0.5f, 4);
    const TestBuffer input = a;
    TestBuffer b = a;
    full.processBlock (a.data(), 2, 8192);
    quarter.processBlock (b.data(), 2, 8192);

    // Nothing before 50 ms plus the first reflection (3.4 ms on R).
    for (int j = 0; j < 2400 + 160; ++j)
        ASSERT_EQ (a.channel (1)[j], 0.0f) << j;
    EXPECT_GT (a.energy (0), 1.0);

    // The fully wet render serves as the wet part: at 25 % the output is a quarter of it plus
    // three quarters of the input.
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 8192; ++j)
            ASSERT_NEAR (b.channel (ch)[j], 0.25 * a.channel (ch)[j] + 0.75 * input.channel (ch)[j], 1e-6);
}

TEST (ZoneMix, LevelsAreLimited)
{
    EngineSettings s;
    s.zones[0].erLevel = -80.0f;
    s.zones[0].lateLevel = 30.0f;
    s.zones[1].erLevel = -6.0f;
    auto engine = makeEngine (OutputLayout::surround5_1, s);
    TestBuffer buffer (6, 32);
    engine.processBlock (buffer.data(), 6, 32);
    // -80 dB is raised to the -60 dB floor, a gain of 0.001, and 30 dB is cut to 24; the -6 dB of
    // zone 1 is in range and stays.
    EXPECT_DOUBLE_EQ (engine.getZoneTone (0).erGain, std::pow (10.0, -60.0 / 20.0));
    EXPECT_DOUBLE_EQ (engine.getZoneTone (0).lateGain, std::pow (10.0, 24.0 / 20.0));
    EXPECT_NEAR (engine.getZoneTone (1).erGain, 0.501187, 1e-6);
}

TEST (ZoneMix, LfeIsMutedOrPassedDryAndFeedsNoReverb)
{
    for (int lfeMode : { 0, 1 })
    {
        auto s = wetOnlySettings();
        s.dryWet = 60.0f;
        s.outputTrim = -6.0f;
        s.lfeMode = lfeMode;
        auto withLfe = makeEngine (OutputLayout::surround5_1, s);
        auto withoutLfe = makeEngine (OutputLayout::surround5_1, s);

        TestBuffer a (6, 8192);
        a.fillNoise (0.3f, 8);
        a.fillNoiseChannel (3, 0.9f, 99);
        TestBuffer b = a;
        // The two inputs differ in the LFE alone, so any difference in another output channel must
        // have come from it.
        b.fillChannel (3, 0.0f);
        const TestBuffer input = a;
        withLfe.processBlock (a.data(), 6, 8192);
        withoutLfe.processBlock (b.data(), 6, 8192);

        const double trim = std::pow (10.0, -6.0 / 20.0);
        // The LFE bypasses the mix: at 60 % wet it still passes at the full trim gain, not at 40 %
        // of it.
        for (int j = 0; j < 8192; ++j)
            ASSERT_EQ (a.channel (3)[j], lfeMode == 1 ? static_cast<float> (input.channel (3)[j] * trim) : 0.0f);
        for (int ch : { 0, 1, 2, 4, 5 })
            for (int j = 0; j < 8192; ++j)
                ASSERT_EQ (a.channel (ch)[j], b.channel (ch)[j]) << "LFE leaked into " << ch;
    }
}

// Before the first late-network echo (the shortest line is 1559 samples, minus at most 29 of
// modulation) the wet signal is early reflections only.
TEST (ZoneMix, FullErCrossfeedGivesAZoneOneEarlySignal)
{
    auto earlySurround = [] (float erCrossfeed) {
        auto s = wetOnlySettings();
        s.erCrossfeed = erCrossfeed;
        s.lateCrossfeed = 0.0f;
        for (auto& z : s.zones)
            z.preDelayL = z.preDelayR = 0.0f;
        // 1500 samples stay below the earliest late echo, 1559 - 29 = 1530.
        auto engine = makeEngine (OutputLayout::surround7_1, s, 48000.0, 1500);
        TestBuffer buffer (8, 1500);
        // Each channel gets its own impulse height, 0.5 and 0.6 on channels 4 and 5, so equal
        // outputs can't come from equal inputs.
        for (int c = 0; c < 8; ++c)
            buffer.channel (c)[0] = 0.1f * static_cast<float> (c + 1);
        engine.processBlock (buffer.data(), 8, 1500);
        return std::make_pair (std::vector<float> (buffer.channel (4), buffer.channel (4) + 1500),
                               std::vector<float> (buffer.channel (5), buffer.channel (5) + 1500));
    };

    const auto crossfed = earlySurround (1.0f);
    EXPECT_EQ (crossfed.first, crossfed.second);
    double energy = 0.0;
    for (float x : crossfed.first)
        energy += x * x;
    // Two silent channels would also compare equal.
    EXPECT_GT (energy, 0.0);

    const auto separate = earlySurround (0.5f);
    EXPECT_NE (separate.first, separate.second);
}
