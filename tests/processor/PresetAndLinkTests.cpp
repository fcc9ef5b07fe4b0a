#include "FactoryPresets.h"
#include "ProcessorFixture.h"

namespace
{
constexpr int custom = customPresetIndex;
using PresetTracking = ProcessorFixture;
using ZoneLink = ProcessorFixture;
} // namespace

TEST_F (PresetTracking, EveryPresetChosenByTheHostIsWrittenAtTheNextTick)
{
    for (int index : { 2, 4, 1, 3, 0 })
    {
        set ("preset", (float) index);
        tick();
        const auto expected = factoryPresets()[(size_t) index].settings;
        const auto actual = processor.buildEngineSettings();

        for (int z = 0; z < numZones; ++z)
        {
            EXPECT_NEAR (actual.zones[z].erLevel, expected.zones[z].erLevel, 1e-4f) << index << "/" << z;
            EXPECT_NEAR (actual.zones[z].lateLevel, expected.zones[z].lateLevel, 1e-4f) << index << "/" << z;
            EXPECT_NEAR (actual.zones[z].preDelayL, expected.zones[z].preDelayL, 1e-4f) << index << "/" << z;
            EXPECT_NEAR (actual.zones[z].preDelayR, expected.zones[z].preDelayR, 1e-4f) << index << "/" << z;
            EXPECT_NEAR (actual.zones[z].decay, expected.zones[z].decay, 1e-4f) << index << "/" << z;
            EXPECT_NEAR (actual.zones[z].highCut, expected.zones[z].highCut, 1e-2f) << index << "/" << z;
            EXPECT_NEAR (actual.zones[z].lowCut, expected.zones[z].lowCut, 1e-2f) << index << "/" << z;
        }
        EXPECT_NEAR (actual.masterPreDelay, expected.masterPreDelay, 1e-4f) << index;
        EXPECT_NEAR (actual.masterReverbTime, expected.masterReverbTime, 1e-4f) << index;
        EXPECT_NEAR (actual.dryWet, expected.dryWet, 1e-4f) << index;
        EXPECT_NEAR (actual.roomSize, expected.roomSize, 1e-4f) << index;
        EXPECT_NEAR (actual.erCrossfeed, expected.erCrossfeed, 1e-5f) << index;
        EXPECT_NEAR (actual.lateCrossfeed, expected.lateCrossfeed, 1e-5f) << index;

        tick(); // the written values match, so the choice stays
        EXPECT_EQ (get ("preset"), (float) index);
        EXPECT_TRUE (processor.presetMatchesParameters (index));
    }
}

TEST_F (PresetTracking, CathedralLeavesTheSwitchesItDoesNotCarry)
{
    set ("zoneLink", 0.0f);
    set ("duckerOn", 0.0f);
    set ("clarityGuard", 1.0f);
    set ("surroundPreDelayLink", 1.0f);
    set ("clarityDuck", 9.0f);
    set ("bypass", 1.0f);

    set ("preset", 4.0f);
    tick();

    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 56.0f);
    EXPECT_FLOAT_EQ (get ("surroundPreDelayR"), 47.0f);
    EXPECT_FLOAT_EQ (get ("frontHighCut"), 9000.0f);
    EXPECT_EQ (get ("zoneLink"), 0.0f);
    EXPECT_EQ (get ("duckerOn"), 0.0f);
    EXPECT_EQ (get ("clarityGuard"), 1.0f);
    EXPECT_EQ (get ("surroundPreDelayLink"), 1.0f);
    EXPECT_FLOAT_EQ (get ("clarityDuck"), 9.0f);
    EXPECT_EQ (get ("bypass"), 1.0f);
}

TEST_F (PresetTracking, ComparedEditsBeyondToleranceTurnCustom)
{
    struct Case { int preset; const char* id; float value; bool staysPreset; };
    const Case cases[] = {
        { 1, "frontHighCut", 16150.0f, true },  // within 16000 x 0.01 + 2
        { 1, "frontHighCut", 16200.0f, false },
        { 0, "outputTrim", -6.0f, true },        // written by presets, never compared
        { 0, "duckerDepth", 20.0f, true },
        { 0, "lfeMode", 1.0f, true },
        { 0, "roomSize", 1.03f, false },
        { 0, "dryWet", 35.1f, true },
        { 0, "frontDecay", 2.45f, false },
        { 2, "surroundPreDelayR", 33.1f, true },
        { 2, "rearLowCut", 102.0f, false },      // beyond 100 x 0.01 + 0.5
    };
    for (const auto& c : cases)
    {
        set ("preset", (float) c.preset);
        tick();
        set (c.id, c.value);
        tick();
        EXPECT_EQ (get ("preset"), c.staysPreset ? (float) c.preset : (float) custom) << c.id << " " << c.value;
        EXPECT_NEAR (get (c.id), c.value, 1e-3f) << "the edit itself is kept";

        set ("preset", (float) custom); // start the next case from a real change of choice
        tick();
    }
}

TEST_F (PresetTracking, ChoosingCustomOrTheSamePresetAgainChangesNothing)
{
    set ("dryWet", 35.1f); // still matches preset 0
    tick();
    const auto before = snapshot();

    set ("preset", 0.0f); // no change of choice: nothing is applied
    tick();
    EXPECT_EQ (snapshot(), before);

    set ("preset", (float) custom);
    tick();
    auto after = snapshot();
    after[0] = before[0];
    EXPECT_EQ (after, before);
    EXPECT_FLOAT_EQ (get ("dryWet"), 35.1f);

    tick(3);
    EXPECT_EQ (get ("preset"), (float) custom); // Custom is left only by choosing a preset
}

TEST_F (PresetTracking, AFreshInstanceKeepsItsDefaultPreset)
{
    const auto before = snapshot();
    tick(2);
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (get ("preset"), 0.0f);
}

TEST_F (PresetTracking, WritesClampSnapAndIgnoreUnknownOrNonFiniteValues)
{
    processor.setParameterValue ("dryWet", 250.0f);
    EXPECT_FLOAT_EQ (get ("dryWet"), 100.0f);
    processor.setParameterValue ("frontLowCut", 57.4f);
    EXPECT_FLOAT_EQ (get ("frontLowCut"), 57.0f);
    processor.setParameterValue ("dryWet", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (get ("dryWet"), 100.0f);
    processor.setParameterValue ("noSuchParameter", 1.0f);
    EXPECT_TRUE (processor.presetMatchesParameters (-1));
    EXPECT_TRUE (processor.presetMatchesParameters (5));
}

TEST_F (ZoneLink, MasterPreDelayMovesEveryZoneByTheSameAmount)
{
    set ("masterPreDelay", 28.0f);
    tick();
    EXPECT_NEAR (get ("frontPreDelay"), 28.0f, 1e-4f);
    EXPECT_NEAR (get ("surroundPreDelayL"), 32.0f, 1e-4f);
    EXPECT_NEAR (get ("surroundPreDelayR"), 39.0f, 1e-4f);
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);
    EXPECT_NEAR (get ("heightPreDelay"), 34.0f, 1e-4f);

    tick(2); // a move is carried once
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);
}

TEST_F (ZoneLink, ClampedZonesLoseTheirOffsets)
{
    set ("masterReverbTime", 12.0f);
    tick();
    for (const char* id : { "frontDecay", "surroundDecay", "rearDecay", "heightDecay" })
        EXPECT_NEAR (get (id), 12.0f, 1e-4f) << id;

    set ("masterReverbTime", 2.4f);
    tick();
    for (const char* id : { "frontDecay", "surroundDecay", "rearDecay", "heightDecay" })
        EXPECT_NEAR (get (id), 2.4f, 1e-4f) << id;
}

TEST_F (ZoneLink, MovesWhileTheLinkIsOffAreNeverCarriedLater)
{
    set ("zoneLink", 0.0f);
    set ("masterPreDelay", 50.0f);
    tick();
    EXPECT_FLOAT_EQ (get ("frontPreDelay"), 18.0f);
    set ("zoneLink", 1.0f);
    tick(2);
    EXPECT_FLOAT_EQ (get ("frontPreDelay"), 18.0f);
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 32.0f);
}

TEST_F (ZoneLink, SurroundRightFollowsLeftOnlyAfterItMoves)
{
    set ("surroundPreDelayLink", 1.0f);
    tick();
    EXPECT_FLOAT_EQ (get ("surroundPreDelayR"), 29.0f); // switching on copies nothing

    set ("surroundPreDelayL", 15.0f);
    tick();
    EXPECT_FLOAT_EQ (get ("surroundPreDelayR"), 15.0f);

    // With both links on a master move shifts both, then the right one takes the left value.
    set ("masterPreDelay", 28.0f);
    tick();
    EXPECT_NEAR (get ("surroundPreDelayL"), 25.0f, 1e-4f);
    EXPECT_NEAR (get ("surroundPreDelayR"), 25.0f, 1e-4f);
}

TEST_F (ZoneLink, APresetWriteAddsNoLinkOffset)
{
    set ("preset", 4.0f);
    tick();
    tick(2);
    EXPECT_FLOAT_EQ (get ("masterPreDelay"), 34.0f);
    EXPECT_FLOAT_EQ (get ("frontPreDelay"), 34.0f);
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 56.0f);
    EXPECT_FLOAT_EQ (get ("surroundDecay"), 5.6f);
    EXPECT_EQ (get ("preset"), 4.0f);
}
