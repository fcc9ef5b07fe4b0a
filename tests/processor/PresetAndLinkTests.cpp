/*
 * Checks how preset choices and link rules turn one parameter move into many. Tests set
 * parameters, then run ticks, audio blocks or both by hand, and read the result from the
 * parameters or from buildEngineSettings. Without audio the ticks carry out the rules. With audio
 * the block does so, and its results stay pending until a tick writes them back, so the order of
 * set, block and tick is what most of the later tests are about. A move must be carried exactly
 * once, whichever side carries it.
 */
#include "ExactlyEqual.h"
#include "FactoryPresets.h"
#include "ProcessorFixture.h"

#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int custom = customPresetIndex;
using PresetTracking = ProcessorFixture;
using ZoneLink = ProcessorFixture;
} // namespace

TEST_F (PresetTracking, EveryPresetChosenByTheHostIsWrittenAtTheNextTick)
{
    // Starts at 2 and ends at 0 because an instance begins on preset 0 and only a change of choice
    // applies a preset; every entry here differs from the one before.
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
            // The cut frequencies get a wider tolerance: just below 16384 neighbouring floats are
            // already about 0.001 apart, so 1e-4 could not be asked for.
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

// The factory presets came before Spread and Diffusion: they leave them as the user set them.
TEST_F (PresetTracking, CathedralLeavesTheSwitchesItDoesNotCarry)
{
    // These eight are set before the preset is chosen, so a preset that wrote any of them would
    // show up below.
    set ("spread", 30.0f);
    set ("diffusion", 0.0f);
    set ("zoneLink", 0.0f);
    set ("duckerOn", 0.0f);
    set ("clarityGuard", 1.0f);
    set ("surroundPreDelayLink", 1.0f);
    set ("clarityDuck", 9.0f);
    set ("bypass", 1.0f);

    set ("preset", 4.0f);
    tick();

    // The next three values prove that the preset really was applied, without which the unchanged
    // switches would prove nothing.
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 56.0f);
    EXPECT_FLOAT_EQ (get ("surroundPreDelayR"), 47.0f);
    EXPECT_FLOAT_EQ (get ("frontHighCut"), 9000.0f);
    EXPECT_EQ (get ("zoneLink"), 0.0f);
    EXPECT_EQ (get ("duckerOn"), 0.0f);
    EXPECT_EQ (get ("clarityGuard"), 1.0f);
    EXPECT_EQ (get ("surroundPreDelayLink"), 1.0f);
    EXPECT_FLOAT_EQ (get ("clarityDuck"), 9.0f);
    EXPECT_EQ (get ("bypass"), 1.0f);
    EXPECT_FLOAT_EQ (get ("spread"), 30.0f);
    EXPECT_EQ (get ("diffusion"), 0.0f);
    EXPECT_EQ (get ("preset"), 4.0f);
}

TEST_F (PresetTracking, ComparedEditsBeyondToleranceTurnCustom)
{
    struct Case { int preset; const char* id; float value; bool staysPreset; };
    // With preset 1 the high cut may be off by 16000 x 0.01 + 2 = 162 Hz, so 16150 stays and 16200
    // does not. With preset 2 the rear low cut may be off by 1.5 Hz, and 102 is off by 2.
    const Case cases[] = {
        { 1, "frontHighCut", 16150.0f, true },  // within 16000 x 0.01 + 2
        { 1, "frontHighCut", 16200.0f, false },
        { 0, "outputTrim", -6.0f, true },        // written by presets, never compared
        { 0, "duckerDepth", 20.0f, true },
        { 0, "lfeMode", 1.0f, true },
        { 0, "spread", 0.0f, true },             // carried by no factory preset
        { 4, "diffusion", 55.5f, true },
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
        // The edit comes after the tick that applied the preset; set before it, the preset's own
        // write could replace it.
        set (c.id, c.value);
        tick();
        EXPECT_EQ (get ("preset"), c.staysPreset ? (float) c.preset : (float) custom) << c.id << " " << c.value;
        EXPECT_NEAR (get (c.id), c.value, 1e-3f) << "the edit itself is kept";

        // Several cases in a row use preset 0. Without the detour through Custom, choosing it
        // again would be no change and the previous case's edit would stay.
        set ("preset", (float) custom); // start the next case from a real change of choice
        tick();
    }
}

TEST_F (PresetTracking, ChoosingCustomOrTheSamePresetAgainChangesNothing)
{
    // An edit within tolerance makes a reapplied preset visible, because that would put the
    // preset's own value back.
    set ("dryWet", 35.1f); // still matches preset 0
    tick();
    const auto before = snapshot();

    set ("preset", 0.0f); // no change of choice: nothing is applied
    tick();
    EXPECT_EQ (snapshot(), before);

    set ("preset", (float) custom);
    tick();
    auto after = snapshot();
    // Entry 0 is the preset choice, the one value that is meant to differ; everything else must be
    // as before.
    after[0] = before[0];
    EXPECT_EQ (after, before);
    EXPECT_FLOAT_EQ (get ("dryWet"), 35.1f);

    // The values still match preset 0 here, so further ticks would be the ones to pull the choice
    // back if matching were enough.
    tick(3);
    EXPECT_EQ (get ("preset"), (float) custom); // Custom is left only by choosing a preset
}

TEST_F (PresetTracking, AFreshInstanceKeepsItsDefaultPreset)
{
    // The first tick has no earlier state of its own to compare with; it must not take the initial
    // values for moves.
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
    // The 100 left by the clamped write above is the value that has to survive the NaN.
    processor.setParameterValue ("dryWet", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (get ("dryWet"), 100.0f);
    processor.setParameterValue ("noSuchParameter", 1.0f);
    // An index outside 0 to 4 has no preset values to differ from, so it counts as matching.
    EXPECT_TRUE (processor.presetMatchesParameters (-1));
    EXPECT_TRUE (processor.presetMatchesParameters (5));
}

TEST_F (ZoneLink, MasterPreDelayMovesEveryZoneByTheSameAmount)
{
    // The master moves from 18 to 28, and each zone gets that difference of +10 instead of the
    // master's value: rear 32 becomes 42, surround left 22 becomes 32.
    set ("masterPreDelay", 28.0f);
    tick();
    EXPECT_NEAR (get ("frontPreDelay"), 28.0f, 1e-4f);
    EXPECT_NEAR (get ("surroundPreDelayL"), 32.0f, 1e-4f);
    EXPECT_NEAR (get ("surroundPreDelayR"), 39.0f, 1e-4f);
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);
    EXPECT_NEAR (get ("heightPreDelay"), 34.0f, 1e-4f);

    // The new master value has to be remembered as seen, or two more ticks would take the rear to
    // 62.
    tick(2); // a move is carried once
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);
}

TEST_F (ZoneLink, ClampedZonesLoseTheirOffsets)
{
    // The upper limit brings all four zones to the same 12 s. The move back is 2.4 - 12 = -9.6 for
    // each, so they land together on 2.4 and the former differences are gone.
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
    // The tick with the link off still has to take note of the master's 50. Otherwise switching
    // the link on would look like a move of +32 and take the front from 18 to 50.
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

    // It is a move of the left control that triggers the copy, so right goes from 29 to 15 here,
    // not when the link was switched on.
    set ("surroundPreDelayL", 15.0f);
    tick();
    EXPECT_FLOAT_EQ (get ("surroundPreDelayR"), 15.0f);

    // With both links on a master move shifts both, then the right one takes the left value.
    set ("masterPreDelay", 28.0f);
    // The master's +10 takes both sides from 15 to 25, and the copy that follows finds them equal.
    tick();
    EXPECT_NEAR (get ("surroundPreDelayL"), 25.0f, 1e-4f);
    EXPECT_NEAR (get ("surroundPreDelayR"), 25.0f, 1e-4f);
}

TEST_F (ZoneLink, APresetWriteAddsNoLinkOffset)
{
    // The preset moves the master from 18 to 34. If that counted as a master move, the rear would
    // end at 56 + 16 = 72 instead of the preset's 56.
    set ("preset", 4.0f);
    tick();
    tick(2);
    EXPECT_FLOAT_EQ (get ("masterPreDelay"), 34.0f);
    EXPECT_FLOAT_EQ (get ("frontPreDelay"), 34.0f);
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 56.0f);
    EXPECT_FLOAT_EQ (get ("surroundDecay"), 5.6f);
    EXPECT_EQ (get ("preset"), 4.0f);
}

namespace
{
// With audio running, the audio thread carries out presets and links at the block that
// delivers the change; the message thread (the ticks) only writes the results into the
// parameters. Ticks that see no block for a while take the rules over again.
struct PlayingProcessor : DrivenProcessor
{
    // Prepared for the same 64 samples that block() delivers.
    PlayingProcessor() { processor.prepareToPlay (48000.0, 64); }

    // One silent stereo block. Its sound does not matter here; processBlock is called because that
    // is where the audio thread picks up parameter changes.
    void block()
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Reads the settings in force, which include results a block has worked out but no tick has
    // written to the parameters yet.
    ZoneSettings heard (int zone) { return processor.buildEngineSettings().zones[zone]; }
};

// Combines the gtest fixture with the playing processor, so tests can call set, block and tick
// directly.
class AudioThreadFollows : public ::testing::Test, public PlayingProcessor
{
};

// Compares bytes, so even a difference in rounding fails: both ways of carrying out the rules must
// do the same arithmetic.
bool sameZones (const EngineSettings& a, const EngineSettings& b)
{
    return std::memcmp (a.zones, b.zones, sizeof (a.zones)) == 0;
}
} // namespace

TEST_F (AudioThreadFollows, AMasterMoveIsHeardAtItsBlockAndWrittenBackOnce)
{
    set ("masterPreDelay", 28.0f);
    block();
    EXPECT_NEAR (heard (0).preDelayL, 28.0f, 1e-4f);
    EXPECT_NEAR (heard (1).preDelayL, 32.0f, 1e-4f);
    EXPECT_NEAR (heard (1).preDelayR, 39.0f, 1e-4f);
    EXPECT_NEAR (heard (2).preDelayL, 42.0f, 1e-4f);
    EXPECT_NEAR (heard (3).preDelayL, 34.0f, 1e-4f);
    // The parameter still has its old 32 while 42 is already heard; the gap between the two is
    // what the write-back closes.
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 32.0f) << "the parameters follow at the next tick";

    tick();
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);

    block();
    // When the ticks take over they must start from what the block has already carried. Treating
    // the master's +10 as new would take the rear from 42 to 52.
    tick (4); // audio has stopped: the ticks run the rules again, and find nothing left to do
    block();
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);
    EXPECT_NEAR (heard (2).preDelayL, 42.0f, 1e-4f);
}

TEST_F (AudioThreadFollows, GivesTheValuesTheTicksGiveWhenNoAudioRuns)
{
    using Moves = std::vector<std::pair<const char*, float>>;
    // Each inner list is one step: its moves are set together and then meet one block in one
    // processor and one tick in the other. The sequences cover a link after a preset, an edit that
    // turns to Custom, clamping, both links, a link switched off and on, and a preset with a
    // master move in the same step.
    const std::vector<std::vector<Moves>> sequences = {
        { { { "preset", 4.0f } }, { { "masterPreDelay", 60.0f } } },
        { { { "preset", 1.0f } }, { { "frontHighCut", 16200.0f } }, { { "preset", 2.0f } } },
        { { { "masterReverbTime", 12.0f } }, { { "masterReverbTime", 2.4f } } },
        { { { "surroundPreDelayLink", 1.0f } }, { { "surroundPreDelayL", 15.0f } }, { { "masterPreDelay", 28.0f } } },
        { { { "zoneLink", 0.0f }, { "masterPreDelay", 50.0f } }, { { "zoneLink", 1.0f } }, { { "masterPreDelay", 40.0f } } },
        { { { "preset", 2.0f } }, { { "preset", (float) custom } }, { { "preset", 3.0f }, { "masterReverbTime", 3.0f } } },
    };

    for (size_t s = 0; s < sequences.size(); ++s)
    {
        // Both processors are new for every sequence, so remembered moves do not pass from one to
        // the next.
        PlayingProcessor audio;
        DrivenProcessor ticksOnly;
        for (const auto& step : sequences[s])
        {
            for (const auto& [id, value] : step)
            {
                audio.set (id, value);
                ticksOnly.set (id, value);
            }
            audio.block();
            ticksOnly.tick();
            EXPECT_TRUE (sameZones (audio.processor.buildEngineSettings(), ticksOnly.processor.buildEngineSettings()))
                << "sequence " << s;
        }
        // The audio side has had no tick yet, so its parameters lag behind its settings. One
        // write-back must bring all steps level with the other processor.
        audio.tick();
        EXPECT_EQ (audio.snapshot(), ticksOnly.snapshot()) << "sequence " << s;
    }
}

TEST_F (AudioThreadFollows, AZoneControlsOwnMoveWinsOverTheLink)
{
    // In the same block as the master move.
    set ("masterPreDelay", 28.0f);
    // The rear takes its own 50: neither the 42 the link alone would give nor 60 from adding both.
    set ("rearPreDelay", 50.0f);
    block();
    EXPECT_NEAR (heard (2).preDelayL, 50.0f, 1e-4f);
    EXPECT_NEAR (heard (0).preDelayL, 28.0f, 1e-4f);

    // After the master move's block, before its write-back.
    set ("masterPreDelay", 38.0f);
    // A second move of +10 takes the height from 34 to 44 and the rear from 50 to 60, both pending
    // until a tick.
    block();
    EXPECT_NEAR (heard (3).preDelayL, 44.0f, 1e-4f);
    // Set while 44 is still waiting to be written. The tick must drop that pending value for this
    // zone but still write the others, hence 20 here and 60 for the rear.
    set ("heightPreDelay", 20.0f);
    tick();
    block();
    tick();
    EXPECT_FLOAT_EQ (get ("heightPreDelay"), 20.0f);
    EXPECT_FLOAT_EQ (heard (3).preDelayL, 20.0f);
    EXPECT_NEAR (get ("rearPreDelay"), 60.0f, 1e-4f);
    EXPECT_NEAR (get ("frontPreDelay"), 38.0f, 1e-4f);
}

TEST_F (AudioThreadFollows, ARecallReplacesWhatIsPendingAndAddsNoOffset)
{
    // Slot 1 is B, and from here on moves belong to B.
    processor.selectAbSlot (1);
    set ("masterPreDelay", 28.0f);
    block(); // B's zones moved by the link, not yet written back

    // Recalling A brings the master back from 28 to 18. The rear must be A's stored 32: not the
    // pending 42, and not 22 from carrying the -10 as a link move.
    processor.selectAbSlot (0);
    block();
    tick();
    EXPECT_FLOAT_EQ (heard (2).preDelayL, 32.0f);
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 32.0f);

    // B's rear was 42 only as a pending value when it was left, so storing the bare parameters
    // would have given 32.
    processor.selectAbSlot (1); // B was stored with what was heard
    block();
    tick();
    EXPECT_NEAR (heard (2).preDelayL, 42.0f, 1e-4f);
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);
}

TEST_F (AudioThreadFollows, CopyStoresWhatIsHeardBeforeTheWriteBack)
{
    set ("masterPreDelay", 28.0f);
    block(); // the zones moved by the link, not yet written back
    // Copied before any tick, when the rear parameter still says 32; the other slot must receive
    // 42.
    processor.copyAbSlotToOther();

    processor.selectAbSlot (1);
    block();
    tick();
    EXPECT_NEAR (heard (2).preDelayL, 42.0f, 1e-4f);
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);
}

TEST_F (AudioThreadFollows, ASavedProjectHoldsWhatIsHeard)
{
    set ("preset", 4.0f);
    block();
    juce::MemoryBlock saved;
    // Saved between the block and its write-back, when the preset's zone values are heard but are
    // not in the parameters yet.
    processor.getStateInformation (saved);

    DrivenProcessor reopened;
    reopened.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    // The reopened instance runs on ticks alone. A restored master value must not count as a move,
    // nor the restored preset as edited.
    reopened.tick (2);
    EXPECT_FLOAT_EQ (reopened.get ("rearPreDelay"), 56.0f);
    EXPECT_EQ (reopened.get ("preset"), 4.0f);
}

TEST_F (AudioThreadFollows, WhenAudioStopsTheTicksTakeOver)
{
    // One block first, so the processor counts as playing and the ticks leave the rules to the
    // audio thread.
    block();
    set ("preset", 4.0f);
    tick();
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 32.0f) << "the next block would carry it";
    // One tick without a block was not enough to take over; after three more the preset is
    // applied.
    tick (3);
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 56.0f);

    // The master goes from the preset's 34 to 44, so the rear must be 56 + 10 = 66. A value of 76
    // would mean that ticks and block both carried the move.
    set ("masterPreDelay", 44.0f); // then audio resumes
    block();
    tick();
    EXPECT_NEAR (get ("rearPreDelay"), 66.0f, 1e-4f) << "carried once";
}

namespace
{
// Field by field: the record has padding, which a byte comparison would read.
bool sameSettings (const EngineSettings& a, const EngineSettings& b)
{
    // A field added to the settings needs its own comparison here, or a stale copy of it in the
    // engine goes unnoticed.
    return std::memcmp (a.zones, b.zones, sizeof (a.zones)) == 0 && exactlyEqual (a.masterPreDelay, b.masterPreDelay)
           && exactlyEqual (a.masterReverbTime, b.masterReverbTime) && a.zoneLink == b.zoneLink
           && exactlyEqual (a.dryWet, b.dryWet) && exactlyEqual (a.roomSize, b.roomSize)
           && exactlyEqual (a.erCrossfeed, b.erCrossfeed) && exactlyEqual (a.lateCrossfeed, b.lateCrossfeed)
           && exactlyEqual (a.outputTrim, b.outputTrim) && a.duckerOn == b.duckerOn
           && exactlyEqual (a.duckerThreshold, b.duckerThreshold) && exactlyEqual (a.duckerDepth, b.duckerDepth)
           && exactlyEqual (a.duckerRelease, b.duckerRelease) && a.lfeMode == b.lfeMode && a.bypass == b.bypass
           && a.binauralPreview == b.binauralPreview && a.clarityGuard == b.clarityGuard
           && exactlyEqual (a.clarityThreshold, b.clarityThreshold) && exactlyEqual (a.clarityDuck, b.clarityDuck)
           && exactlyEqual (a.spread, b.spread) && exactlyEqual (a.diffusion, b.diffusion);
}
} // namespace

// The engine is handed a new record only when something heard may have moved: whatever moved
// between two blocks, by whichever path, the engine must hold what the block heard.
TEST_F (AudioThreadFollows, TheEngineHoldsWhatEveryBlockHears)
{
    // Taken before any change, so restoring it later in the list moves many values at once, back
    // to the defaults.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // The order matters, because each change acts on what the earlier ones left behind. The
    // write-back needs the link's pending values, and the rear's own move comes while the preset's
    // are still pending. The entries that change nothing check that the engine keeps the right
    // record when there is no reason to hand it a new one.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "nothing", [] {} },
        { "own move", [this] { set ("dryWet", 50.0f); } },
        { "Spread and Diffusion", [this] { set ("spread", 25.0f); set ("diffusion", 75.0f); } },
        { "link carried by the block", [this] { set ("masterPreDelay", 28.0f); } },
        { "nothing after the link", [] {} },
        { "write-back", [this] { tick(); } },
        { "preset carried by the block", [this] { set ("preset", 4.0f); } },
        { "own move of a linked zone", [this] { set ("rearPreDelay", 20.0f); } },
        { "surround link", [this] { set ("surroundPreDelayLink", 1.0f); set ("surroundPreDelayL", 15.0f); } },
        { "A/B recall", [this] { processor.selectAbSlot (1); } },
        { "A/B recall back", [this] { processor.selectAbSlot (0); } },
        { "restored state", [this, &saved] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); } },
        { "ticks without audio", [this] { tick (4); set ("masterReverbTime", 5.0f); tick(); } },
        { "switch", [this] { set ("bypass", 1.0f); } },
        { "prepared again", [this] { processor.prepareToPlay (44100.0, 64); } },
        { "nothing after preparing", [] {} },
    };

    for (const auto& [what, change] : changes)
    {
        change();
        block();
        // Compared after every block instead of once at the end, where a later change could hide
        // an update the engine had missed.
        EXPECT_TRUE (sameSettings (processor.engine.getSettings(), processor.buildEngineSettings())) << what;
    }
}
