/*
 * Drives a whole processor the way a host does: choose a bus layout, prepare, move parameters,
 * process blocks, then read the audio, the engine or the meters. The order matters, since
 * preparing sizes the engine for the layout chosen before it; one test breaks that order on
 * purpose. Noise comes from fixed seeds, which lets several tests ask for results equal to the
 * last bit, between input and output, between twin processors or between two block sizes.
 */
#include "BusLayouts.h"
#include "PluginProcessor.h"
#include "ZonedSound.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Set = juce::AudioChannelSet;

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that hosts use.
// An unknown id fails the test but returns from this helper only, so the caller goes on with the
// parameter unmoved.
void setParameter (HalvornOrielVaultProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The same seed and buffer size give the same noise, between -0.25 and 0.25.
void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
}

// Compares raw bytes, so even 0.0 and -0.0 count as different. The sizes are checked first because
// memcmp reads the same number of samples from both buffers.
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// The order is part of the test: the index is cast to OutputLayout, from mono as 0 to 7.1.4 as 5.
const Set acceptedSets[] = { Set::mono(), Set::stereo(), Set::create5point1(), Set::create7point1(),
                             Set::create7point1point2(), Set::create7point1point4() };
} // namespace

// The fourteen beds themselves are the table of BedTests.cpp; here what stays refused.
TEST (ProcessorLayouts, RefusesAsymmetricDiscreteAndOtherSets)
{
    HalvornOrielVaultProcessor p;
    // Where both sides hold the same set, the refusal must come from the set itself and not from a
    // mismatch between input and output. Several of these have as many channels as an accepted
    // bed, so counting channels isn't enough to tell them apart.
    const std::pair<Set, Set> refused[] = {
        { Set::stereo(), Set::create7point1point4() },
        { Set::create5point1point2(), Set::create7point1() }, // same count, not the same bed
        { Set::create7point1point4(), Set::create9point1point6() },
        { Set::disabled(), Set::stereo() },
        { Set::disabled(), Set::disabled() },
        { Set::discreteChannels (12), Set::discreteChannels (12) },
        { Set::discreteChannels (16), Set::discreteChannels (16) },
        { Set::discreteChannels (8), Set::discreteChannels (8) },
        { Set::create7point1SDDS(), Set::create7point1SDDS() },     // 8 channels, neither 7.1 nor 5.1.2
        { Set::create7point0SDDS(), Set::create7point0SDDS() },     // 7 channels, not 7.0
        { Set::create6point0(), Set::create6point0() },             // 6 channels, not 5.1
        { Set::create6point1(), Set::create6point1() },
        { Set::create6point0Music(), Set::create6point0Music() },
        { Set::octagonal(), Set::octagonal() },
        { Set::pentagonal(), Set::pentagonal() },                   // 5 channels, not 5.0
        { Set::quadraphonic(), Set::quadraphonic() },
        { Set::ambisonic (1), Set::ambisonic (1) },
        { Set::createLCR(), Set::createLCR() },
    };
    // This only asks the processor; its current layout stays as it is.
    for (const auto& [in, out] : refused)
        EXPECT_FALSE (p.checkBusesLayoutSupported (inOut (in, out))) << in.getDescription() << " -> " << out.getDescription();
}

TEST (ProcessorLayouts, ChannelSetsMapToEngineCodes)
{
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ (HalvornOrielVaultProcessor::layoutForChannelSet (acceptedSets[code]), static_cast<OutputLayout> (code));

    // Sets of no bed fall back to their channel count.
    EXPECT_EQ (HalvornOrielVaultProcessor::layoutForChannelSet (Set::discreteChannels (10)), OutputLayout::surround7_1_2);
    EXPECT_EQ (HalvornOrielVaultProcessor::layoutForChannelSet (Set::create7point1SDDS()), OutputLayout::surround7_1);
    // Three channels match none of the layouts and give stereo. So does a disabled bus with no
    // channels, which does not become mono.
    EXPECT_EQ (HalvornOrielVaultProcessor::layoutForChannelSet (Set::createLCR()), OutputLayout::stereo);
    EXPECT_EQ (HalvornOrielVaultProcessor::layoutForChannelSet (Set::disabled()), OutputLayout::stereo);
}

TEST (ProcessorPrepare, PreparesEngineAndFormatMeters)
{
    HalvornOrielVaultProcessor p;
    // Has to come before prepareToPlay, which sets up the engine and the meters for the current
    // layout.
    ASSERT_TRUE (p.setBusesLayout (inOut (Set::create5point1(), Set::create5point1())));
    p.prepareToPlay (44100.0, 16);

    // The host announced 16 samples, yet the engine is prepared for 32: a very small block size is
    // not passed on as it stands.
    EXPECT_EQ (p.engine.getMaxBlockSize(), 32);
    EXPECT_EQ (p.engine.getNumChannels(), 6);
    EXPECT_EQ (p.engine.getLayout(), OutputLayout::surround5_1);
    EXPECT_DOUBLE_EQ (p.engine.getSampleRate(), 44100.0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FLOAT_EQ (p.meters.sampleRate.load(), 44100.0f);
    EXPECT_EQ (p.meters.channelCount.load(), 6);
    // The meters hold the layout as a number: 2 is the place of 5.1 in acceptedSets.
    EXPECT_EQ (p.meters.layoutCode.load(), 2);
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 12.5);
}

TEST (ProcessorSettings, BuildsTheRecordFromRawParameterValues)
{
    HalvornOrielVaultProcessor p;
    // Parameters are in percent, the record in fractions: 30 becomes 0.3 and 12.5 becomes 0.125.
    setParameter (p, "erCrossfeed", 30.0f);
    setParameter (p, "lateCrossfeed", 55.0f);
    setParameter (p, "spread", 12.5f);
    setParameter (p, "diffusion", 0.0f);
    setParameter (p, "lfeMode", 1.0f);
    setParameter (p, "surroundPreDelayR", 41.0f);
    setParameter (p, "rearPreDelay", 12.5f);
    setParameter (p, "duckerOn", 0.0f);
    setParameter (p, "bypass", 1.0f);
    p.timerCallback(); // no audio runs: the timer follows the moves

    const auto s = p.buildEngineSettings();
    EXPECT_NEAR (s.erCrossfeed, 0.3f, 1e-6f);
    EXPECT_NEAR (s.lateCrossfeed, 0.55f, 1e-6f);
    EXPECT_NEAR (s.spread, 0.125f, 1e-6f);
    EXPECT_EQ (s.diffusion, 0.0f);
    EXPECT_EQ (s.lfeMode, 1);
    // The left side was not moved and keeps its default of 22, so the two surround sides are
    // independent.
    EXPECT_FLOAT_EQ (s.zones[1].preDelayL, 22.0f);
    EXPECT_FLOAT_EQ (s.zones[1].preDelayR, 41.0f);
    EXPECT_FLOAT_EQ (s.zones[2].preDelayL, 12.5f);
    EXPECT_FLOAT_EQ (s.zones[2].preDelayR, 12.5f); // zones with one pre-delay fill both fields
    // Neither filter was touched above; these are the parameters' defaults passing through
    // unchanged.
    EXPECT_FLOAT_EQ (s.zones[0].highCut, 14000.0f);
    EXPECT_FLOAT_EQ (s.zones[0].lowCut, 40.0f);
    EXPECT_FALSE (s.duckerOn);
    EXPECT_TRUE (s.bypass);
}

TEST (ProcessorAudio, BypassReturnsTheInputBitForBit)
{
    HalvornOrielVaultProcessor p;
    ASSERT_TRUE (p.setBusesLayout (inOut (Set::create7point1point4(), Set::create7point1point4())));
    p.prepareToPlay (48000.0, 512);
    // Bypass is on before the first block, and block 0 already has to match, so no fade from
    // processed sound may lead in here.
    setParameter (p, "bypass", 1.0f);

    // 700 samples are more than the 512 announced, so bypass has to hold for oversized blocks too.
    juce::AudioBuffer<float> buffer (12, 700), original;
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        fillNoise (buffer, block);
        // processBlock works in place, so the input must be copied before the call.
        original.makeCopyOf (buffer);
        p.processBlock (buffer, midi);
        EXPECT_TRUE (bitIdentical (buffer, original)) << block;
    }
}

TEST (ProcessorAudio, EmptyBlockPublishesNothingAndKeepsTheResetPending)
{
    HalvornOrielVaultProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.meters.c80Db.store (12.0f); // stands for a value published earlier

    // Two channels with no samples, as a host may send when it only wants to pass on parameter
    // changes.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_FLOAT_EQ (p.meters.c80Db.load(), 12.0f);

    p.requestMeterReset();
    EXPECT_FLOAT_EQ (p.meters.c80Db.load(), 36.0f); // idle values show at once
    EXPECT_FLOAT_EQ (p.meters.guardGainDb.load(), 0.0f);
    EXPECT_FALSE (p.meters.guardEngaged.load());

    // Puts a telltale value over the idle one. If the empty block published anything, the reset
    // still waiting included, the 12 would be gone.
    p.meters.c80Db.store (12.0f);
    p.processBlock (empty, midi);
    EXPECT_FLOAT_EQ (p.meters.c80Db.load(), 12.0f);
}

TEST (ProcessorAudio, ChannelCountChangeWithoutPrepareReprepares)
{
    HalvornOrielVaultProcessor p;
    p.prepareToPlay (48000.0, 512);
    ASSERT_EQ (p.engine.getNumChannels(), 2);

    // The layout changes after preparing and no second prepareToPlay follows, so processBlock
    // itself has to notice that the engine is still set up for two channels.
    ASSERT_TRUE (p.setBusesLayout (inOut (Set::create7point1point4(), Set::create7point1point4())));
    juce::AudioBuffer<float> buffer (12, 256);
    // Silence is enough, as only the new setup is checked.
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    EXPECT_EQ (p.engine.getNumChannels(), 12);
    EXPECT_EQ (p.engine.getLayout(), OutputLayout::surround7_1_4);
    EXPECT_EQ (p.meters.channelCount.load(), 12);
    EXPECT_EQ (p.meters.layoutCode.load(), 5);
}

TEST (ProcessorAudio, BufferWithFewerChannelsThanTheBusIsNeverOverrun)
{
    HalvornOrielVaultProcessor p;
    ASSERT_TRUE (p.setBusesLayout (inOut (Set::create5point1(), Set::create5point1())));
    p.prepareToPlay (48000.0, 512);

    // A host that hands over fewer channels than the bus declares.
    juce::AudioBuffer<float> buffer (3, 512);
    fillNoise (buffer, 7);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    // Fatal, so one bad sample ends the test instead of filling the log with up to 1536 failures.
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}

TEST (ProcessorIdentity, HostFacingSettings)
{
    HalvornOrielVaultProcessor p;
    EXPECT_EQ (p.getName(), "Halvorn Oriel Vault");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    // Presets are chosen through a parameter and not through host programs, so a single fixed
    // program is reported and renaming it has no effect.
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Default");
    // The very same object, so the host's bypass switch and the plug-in's own parameter can't
    // disagree.
    EXPECT_EQ (p.getBypassParameter(), p.parameters.getParameter ("bypass"));
}

namespace
{
// Feeds `blocks` blocks of noise on the given buffer channels only.
void runNoise (HalvornOrielVaultProcessor& p, int numChannels, std::initializer_list<int> fedChannels, int blocks)
{
    // The seed is fixed inside the function: each call starts the same noise again, so two
    // processors given the same calls hear the same samples.
    juce::AudioBuffer<float> buffer (numChannels, 512);
    juce::MidiBuffer midi;
    juce::Random random (11);
    for (int b = 0; b < blocks; ++b)
    {
        // The buffer still holds the output of the last block. Without clearing, that would be fed
        // back in on the channels meant to be silent.
        buffer.clear();
        for (int ch : fedChannels)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        p.processBlock (buffer, midi);
    }
}
} // namespace

TEST (ProcessorAudio, Layout714ReachesTheEngineInSpeakerOrder)
{
    struct Case { int bufferChannel; int zone; };
    // JUCE orders the channels of a set by its own speaker numbering, which places the rear
    // surrounds after the heights. In 7.1.4 the heights are therefore 6 to 9 and the rears 10 and
    // 11, and taking the buffer order for the usual speaker order would swap zones 2 and 3.
    const Case cases[] = { { 10, 2 }, { 11, 2 }, { 6, 3 }, { 9, 3 }, { 4, 1 }, { 2, 0 } };
    for (const auto& c : cases)
    {
        // A new processor for each case, so no reverb tail of the previous channel counts towards
        // the shares.
        HalvornOrielVaultProcessor p;
        ASSERT_TRUE (p.setBusesLayout (inOut (Set::create7point1point4(), Set::create7point1point4())));
        p.prepareToPlay (48000.0, 512);
        zonedsound::select (p);
        // Crossfeed carries sound between zones; with any left on, the shares could not be 100 and
        // 0.
        setParameter (p, "erCrossfeed", 0.0f);
        setParameter (p, "lateCrossfeed", 0.0f);

        runNoise (p, 12, { c.bufferChannel }, 40);
        for (int zone = 0; zone < 4; ++zone)
            EXPECT_NEAR (p.meters.zoneWetPercent[zone].load(), zone == c.zone ? 100.0f : 0.0f, 1e-3f)
                << "buffer channel " << c.bufferChannel << ", zone " << zone;
    }
}

TEST (ProcessorMeters, ResetShowsIdleAtOnceAndResetsTheEngineOnTheNextRealBlock)
{
    // Twins with the same history; only one is asked to reset.
    HalvornOrielVaultProcessor p, twin;
    for (auto* proc : { &p, &twin })
    {
        proc->prepareToPlay (48000.0, 512);
        runNoise (*proc, 2, { 0, 1 }, 100);
    }
    // The idle reading is 36, so a value below 35 shows that the meter has really measured
    // something.
    ASSERT_LT (p.meters.c80Db.load(), 35.0f);
    // Exact equality proves that the twins run alike, so a later difference can only come from the
    // reset.
    ASSERT_EQ (p.meters.c80Db.load(), twin.meters.c80Db.load());

    p.requestMeterReset();
    EXPECT_FLOAT_EQ (p.meters.c80Db.load(), 36.0f);
    EXPECT_FLOAT_EQ (p.meters.guardGainDb.load(), 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi); // host stopped: nothing published, the request waits
    EXPECT_FLOAT_EQ (p.meters.c80Db.load(), 36.0f);

    // One block of the same noise for both: the twin adds it to about a second of history, while p
    // measures it alone.
    for (auto* proc : { &p, &twin })
        runNoise (*proc, 2, { 0, 1 }, 1);
    EXPECT_NE (p.meters.c80Db.load(), twin.meters.c80Db.load()); // p starts again without history
    EXPECT_LT (p.meters.c80Db.load(), 35.0f);
    EXPECT_EQ (p.meters.zoneWetPercent[0].load(), twin.meters.zoneWetPercent[0].load()); // shares are kept
}

TEST (ProcessorMeters, BypassFreezesTheMetersAndReleasesTheGuard)
{
    HalvornOrielVaultProcessor p;
    ASSERT_TRUE (p.setBusesLayout (inOut (Set::create7point1point4(), Set::create7point1point4())));
    p.prepareToPlay (48000.0, 512);
    // Guard on, a threshold of 12 and a fully wet mix are there to make the guard engage. All
    // channels but 3, the LFE, are fed.
    setParameter (p, "clarityGuard", 1.0f);
    setParameter (p, "clarityThreshold", 12.0f);
    setParameter (p, "dryWet", 100.0f);
    runNoise (p, 12, { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11 }, 60);
    // Fatal, since a guard that never engaged would make the release check below meaningless.
    ASSERT_TRUE (p.meters.guardEngaged.load());
    ASSERT_LT (p.meters.guardGainDb.load(), -0.1f);

    setParameter (p, "bypass", 1.0f);
    // At 48 kHz, 20 ms are 960 samples: one block of 512 is too short, two make 1024 and cover the
    // fade. Reading the meters any earlier would catch values that are still moving.
    runNoise (p, 12, { 0 }, 2); // the 20 ms crossfade to bypass still processes
    const float c80 = p.meters.c80Db.load();
    const float front = p.meters.zoneWetPercent[0].load();
    runNoise (p, 12, { 0 }, 5);

    EXPECT_FLOAT_EQ (p.meters.c80Db.load(), c80);
    EXPECT_FLOAT_EQ (p.meters.zoneWetPercent[0].load(), front);
    // The guard is the exception to the freeze: it must go back to idle, not hold its last
    // reduction.
    EXPECT_FLOAT_EQ (p.meters.guardGainDb.load(), 0.0f);
    EXPECT_FALSE (p.meters.guardEngaged.load());
}

TEST (ProcessorAudio, BlocksLongerThanAnnouncedAreProcessedInPreparedChunks)
{
    // One 4096-sample block after announcing 128 must sound exactly like 32 blocks of 128.
    auto render = [] (int hostBlock)
    {
        HalvornOrielVaultProcessor p;
        const auto bed = Set::create7point1point4();
        // The result isn't asserted, because GoogleTest's fatal checks need a function that
        // returns void and this lambda returns a buffer.
        p.setBusesLayout (inOut (bed, bed));
        p.prepareToPlay (96000.0, 128);
        juce::AudioBuffer<float> all (12, 8192);
        juce::Random random (2);
        for (int ch = 0; ch < 12; ++ch)
            for (int i = 0; i < all.getNumSamples(); ++i)
                all.setSample (ch, i, random.nextFloat() - 0.5f);
        juce::MidiBuffer midi;
        // The host block must divide 8192, or the last block would reach past the end of the
        // buffer. 4096 gives 2 calls, 128 gives 64.
        for (int start = 0; start < all.getNumSamples(); start += hostBlock)
        {
            // Refers to the samples of the large buffer without copying them, so the output ends
            // up there in place.
            juce::AudioBuffer<float> block (all.getArrayOfWritePointers(), 12, start, hostBlock);
            p.processBlock (block, midi);
        }
        return all;
    };

    EXPECT_TRUE (bitIdentical (render (4096), render (128)));
}
