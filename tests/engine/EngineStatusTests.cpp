/*
 * Checks the status values the engine reports: the share of wet power per zone, the clarity
 * estimate and the guard display. The first two tests drive ContributionMeter directly with known
 * powers, the others read getMeters() after whole blocks of noise. Blocks of 24000 samples at 48
 * kHz last half a second, long against the meters' smoothing times.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

TEST (ContributionMeter, ListenerWeightsFollowTheHeadModel)
{
    // The expected values fit 0.4225 + 0.1225 * sin^2(angle): 30 degrees gives 0.4225 + 0.1225 *
    // 0.25 = 0.453125. The side does not matter, so -30 gives the same.
    EXPECT_NEAR (ContributionMeter::listenerWeight (0.0), 0.4225, 1e-12);
    EXPECT_NEAR (ContributionMeter::listenerWeight (30.0), 0.453125, 1e-12);
    EXPECT_NEAR (ContributionMeter::listenerWeight (-30.0), 0.453125, 1e-12);
    EXPECT_NEAR (ContributionMeter::listenerWeight (-90.0), 0.545, 1e-12);

    ContributionMeter meter;
    meter.prepare (OutputLayout::surround7_1_2);
    EXPECT_FLOAT_EQ (meter.getWeight (2), 0.4225f);
    EXPECT_FLOAT_EQ (meter.getWeight (0), 0.453125f);
    EXPECT_FLOAT_EQ (meter.getWeight (8), 0.545f);
    EXPECT_EQ (meter.getWeight (3), 0.0f); // LFE
}

TEST (ContributionMeter, EqualWetPowerSharesFollowTheWeights)
{
    ContributionMeter meter;
    meter.prepare (OutputLayout::surround7_1_4);
    EngineMeters meters;
    const double powers[12] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    meter.update (powers, 12, 0.5, meters);

    double zoneWeight[4] = {};
    double total = 0.0;
    // Zone of each channel, with -1 for the LFE. Its power is 1 like the others, so the shares
    // match only if the meter leaves it out.
    const int zones[12] = { 0, 0, 0, -1, 1, 1, 2, 2, 3, 3, 3, 3 };
    for (int c = 0; c < 12; ++c)
        if (zones[c] >= 0)
        {
            zoneWeight[zones[c]] += meter.getWeight (c);
            total += meter.getWeight (c);
        }
    // Left and right at 30 degrees plus the centre at 0 degrees give 1.32875.
    EXPECT_NEAR (zoneWeight[0], 2 * 0.453125 + 0.4225, 1e-6);
    for (int z = 0; z < 4; ++z)
        EXPECT_NEAR (meters.zoneWetPercent[z], 100.0 * zoneWeight[z] / total, 1e-4) << z;
}

TEST (EngineStatus, StereoIsAllFrontAndNoWetFadesToZero)
{
    EngineSettings s;
    auto engine = makeEngine (OutputLayout::stereo, s);
    TestBuffer buffer (2, 24000);
    buffer.fillNoise (0.3f, 2);
    engine.processBlock (buffer.data(), 2, 24000);
    EXPECT_FLOAT_EQ (engine.getMeters().zoneWetPercent[0], 100.0f);
    for (int z = 1; z < 4; ++z)
        EXPECT_EQ (engine.getMeters().zoneWetPercent[z], 0.0f);

    s.dryWet = 0.0f;
    engine.setSettings (s);
    // 40 s is over 300 time constants, enough for a fading value to drop below the smallest float.
    // The check after it wants exactly 0, not just a small share.
    for (int block = 0; block < 80; ++block)
        engine.processBlock (buffer.data(), 2, 24000); // 40 s of 120 ms smoothing
    for (int z = 0; z < 4; ++z)
        EXPECT_EQ (engine.getMeters().zoneWetPercent[z], 0.0f);
}

TEST (EngineStatus, SurroundLayoutSharesAddUp)
{
    auto engine = makeEngine (OutputLayout::surround7_1_4);
    TestBuffer buffer (12, 24000);
    buffer.fillNoise (0.3f, 6);
    engine.processBlock (buffer.data(), 12, 24000);
    float sum = 0.0f;
    for (float p : engine.getMeters().zoneWetPercent)
    {
        EXPECT_GT (p, 5.0f);
        sum += p;
    }
    EXPECT_NEAR (sum, 100.0f, 1e-3f);
    EXPECT_EQ (engine.getMeters().channelCount, 12);
    EXPECT_EQ (engine.getMeters().layoutCode, 5);
}

TEST (EngineStatus, ResetMetersRestartsClarityOnly)
{
    EngineSettings s;
    s.clarityGuard = true;
    s.clarityThreshold = 12.0f;
    auto engine = makeEngine (OutputLayout::surround7_1_4, s);
    TestBuffer buffer (12, 24000);
    for (int block = 0; block < 10; ++block)
    {
        buffer.fillNoise (0.3f, 4u + static_cast<uint32_t> (block));
        engine.processBlock (buffer.data(), 12, 24000);
    }
    // A copy, so the old values survive resetMeters() for the comparisons below.
    const auto before = engine.getMeters();
    const double guardGain = engine.getClarityGuard().getGuardGain();
    // These must hold before going on: if the meters still showed their reset values, the checks
    // after resetMeters() would prove nothing.
    ASSERT_NE (before.c80Db, 36.0f);
    ASSERT_TRUE (before.guardEngaged);

    engine.resetMeters();
    const auto& after = engine.getMeters();
    EXPECT_EQ (after.c80Db, 36.0f);
    EXPECT_EQ (after.guardGainDb, 0.0f);
    EXPECT_FALSE (after.guardEngaged);
    // Only the display restarts. The gain the guard holds stays, so a meter reset does not make
    // the level jump.
    EXPECT_EQ (engine.getClarityGuard().getGuardGain(), guardGain);
    for (int z = 0; z < 4; ++z)
        EXPECT_EQ (after.zoneWetPercent[z], before.zoneWetPercent[z]);

    // With steady input the estimate settles again with its 250 ms time constant.
    buffer.fillNoise (0.3f, 99);
    // Half a second is two time constants, which leaves about 14 % of the starting difference.
    engine.processBlock (buffer.data(), 12, 24000);
    EXPECT_NEAR (engine.getMeters().c80Db, before.c80Db, 0.5f);

    // A full reset also clears the zone shares and returns the guard gain to 1, but the channel
    // count stays, since the engine remains prepared for its layout.
    engine.reset();
    EXPECT_EQ (engine.getMeters().c80Db, 36.0f);
    EXPECT_EQ (engine.getMeters().zoneWetPercent[0], 0.0f);
    EXPECT_FALSE (engine.getMeters().binauralActive);
    EXPECT_EQ (engine.getMeters().channelCount, 12);
    EXPECT_EQ (engine.getClarityGuard().getGuardGain(), 1.0);
}
