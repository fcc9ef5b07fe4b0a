/*
 * Exercises the engine as a host would: prepare it, hand it settings, process blocks, then read
 * back audio, meters, filter coefficients and pre-delay positions. The tests cover the choice of
 * layout, the splitting of blocks into chunks, bypass, memory the host did not pass, and when
 * derived values are recomputed. Several compare two engines or two runs sample for sample, so
 * both sides must see the same settings and the same noise. Order matters throughout, because
 * reverb tails, fades and glides carry over from one block to the next.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
// Magnitude response of a biquad at a frequency.
double magnitudeAt (const BiquadCoefficients& c, double frequency, double sampleRate)
{
    // Evaluates the transfer function on the unit circle, with z1 as a delay of one sample and z2
    // as two. The feedback terms are added in the denominator with a leading 1, so the
    // coefficients must be normalised and a1 and a2 must keep that sign.
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

// With b0 at 1 and the rest at 0, each output sample equals its input. The comparison is exact, so
// a filter that is merely close to flat does not count.
bool isPassThrough (const BiquadCoefficients& c)
{
    return exactlyEqual (c.b0, 1.0) && exactlyEqual (c.b1, 0.0) && exactlyEqual (c.b2, 0.0) && exactlyEqual (c.a1, 0.0)
           && exactlyEqual (c.a2, 0.0);
}
} // namespace

TEST (EnginePrepare, ChoosesLayoutSampleRateAndBlockSize)
{
    // An engine reports stereo even before it is prepared, which gives the next call a previous
    // channel count to fall back on.
    ZoneEngine engine;
    EXPECT_EQ (engine.getNumChannels(), 2);
    EXPECT_EQ (engine.getLayout(), OutputLayout::stereo);

    // Three fallbacks in one call: a rate of 0 becomes 48000, a block size of 10 is raised to 32,
    // and the unrecognised layout is settled by the previous channel count.
    engine.prepare (0.0, 10, OutputLayout::unrecognised); // fresh engine: previous count 2
    EXPECT_EQ (engine.getLayout(), OutputLayout::stereo);
    EXPECT_DOUBLE_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getMaxBlockSize(), 32);

    engine.prepare (44100.0, 256, OutputLayout::surround7_1_2);
    // The value 99 is no known layout, so the ten channels from the call before decide and 7.1.2
    // stays. A negative rate falls back to 48000 just as zero does, instead of keeping 44100.
    engine.prepare (-1.0, 256, static_cast<OutputLayout> (99));
    EXPECT_EQ (engine.getLayout(), OutputLayout::surround7_1_2);
    EXPECT_EQ (engine.getNumChannels(), 10);
    EXPECT_DOUBLE_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getMeters().channelCount, 10);
    EXPECT_EQ (engine.getMeters().layoutCode, 4);
}

TEST (EnginePrepare, TinyBlockSizeStillProcessesEverySample)
{
    // Asking for 8 gives a block size of 32, so the 100 samples go through as chunks of 32, 32, 32
    // and 4. The guards would show a last chunk that ran past the end.
    auto engine = makeEngine (OutputLayout::stereo, wetOnlySettings(), 48000.0, 8);
    TestBuffer buffer (2, 100);
    buffer.fillNoise (0.5f, 3);
    engine.processBlock (buffer.data(), 2, 100);
    EXPECT_EQ (engine.getMaxBlockSize(), 32);
    EXPECT_TRUE (buffer.guardsIntact());
    // The reverb starts after the 20 ms pre-delay, so a full-wet 100-sample block is silent.
    EXPECT_EQ (buffer.energy (0), 0.0);
}

TEST (EngineBlock, ChunksOfThePreparedBlockSize)
{
    // The binaural crossfade steps once per chunk, so the chunk boundaries show in the output.
    EngineSettings s;
    s.binauralPreview = true;
    auto run = [&] (std::initializer_list<int> blocks) {
        // A new engine for each run starts the crossfade from the same state, and the fixed noise
        // seed gives the same input, so only the block sizes can make the outputs differ.
        auto engine = makeEngine (OutputLayout::stereo, s, 48000.0, 1024);
        TestBuffer whole (2, 3000);
        whole.fillNoise (0.3f, 11);
        int offset = 0;
        for (int n : blocks)
        {
            // Moves both channel pointers on by the samples already done, as a host does when it
            // hands over consecutive blocks of one stream.
            float* view[2] = { whole.channel (0) + offset, whole.channel (1) + offset };
            engine.processBlock (view, 2, n);
            offset += n;
        }
        return std::vector<float> (whole.channel (0), whole.channel (0) + 3000);
    };

    const auto oneCall = run ({ 3000 });
    // A call of 3000 samples on a prepared size of 1024 is cut into 1024, 1024 and 952, so passing
    // those sizes by hand gives identical samples. Three blocks of 1000 put the crossfade steps
    // elsewhere. The second check would fail if the fade moved per sample.
    EXPECT_EQ (oneCall, run ({ 1024, 1024, 952 }));
    EXPECT_NE (oneCall, run ({ 1000, 1000, 1000 }));
}

TEST (EngineBlock, IgnoresEmptyBlocksAndNullChannels)
{
    auto engine = makeEngine (OutputLayout::stereo);
    TestBuffer buffer (2, 64);
    buffer.fillChannel (0, 0.25f);
    // None of these calls may touch the audio: zero samples, no channel array, and a negative
    // count. The marker value of 0.25 must come through all three.
    engine.processBlock (buffer.data(), 2, 0);
    engine.processBlock (nullptr, 2, 64);
    engine.processBlock (buffer.data(), 2, -5);
    EXPECT_EQ (buffer.channel (0)[10], 0.25f);
}

// Bypass crossfades to the input over 20 ms and from then on leaves the audio exactly as it came
// without advancing the reverb: an engine that never sees the bypassed blocks carries on
// exactly like one that was handed them.
TEST (EngineBlock, BypassFadesToTheInputThenLeavesAudioAndReverbStateAlone)
{
    auto settings = wetOnlySettings();
    auto withBypass = makeEngine (OutputLayout::surround5_1, settings);
    auto reference = makeEngine (OutputLayout::surround5_1, settings);

    TestBuffer first (6, 2048), fade (6, 2048), noise (6, 2048), second (6, 2048), secondRef (6, 2048);
    first.fillNoise (0.5f, 1);
    TestBuffer firstRef = first;
    withBypass.processBlock (first.data(), 6, 2048);
    reference.processBlock (firstRef.data(), 6, 2048);

    settings.bypass = true;
    withBypass.setSettings (settings);
    // The reference engine takes the bypass and the fade block too, so both engines reach the end
    // of the fade in the same state. They part only at the noise blocks that follow.
    reference.setSettings (settings);
    fade.fillNoise (0.5f, 3);
    const TestBuffer fadeInput = fade;
    TestBuffer fadeRef = fade;
    withBypass.processBlock (fade.data(), 6, 2048);
    reference.processBlock (fadeRef.data(), 6, 2048);
    for (int c = 0; c < 6; ++c)
    {
        EXPECT_NE (fade.channel (c)[100], fadeInput.channel (c)[100]) << "fading, channel " << c;
        // 20 ms at 48 kHz is 960 samples, so sample 100 is still a mix and sample 960 is the first
        // that must equal the input. The test asks for exact equality, so a leftover gain of
        // almost 1 would fail.
        for (int j = 960; j < 2048; ++j)
            ASSERT_EQ (fade.channel (c)[j], fadeInput.channel (c)[j]) << "faded, channel " << c << ", sample " << j;
    }

    noise.fillNoise (0.9f, 2);
    const TestBuffer untouched = noise;
    // Only one engine gets these blocks. If they fed the reverb or let its tail run on, the
    // comparison after bypass would show it.
    for (int block = 0; block < 3; ++block)
        withBypass.processBlock (noise.data(), 6, 2048);
    for (int c = 0; c < 6; ++c)
        for (int j = 0; j < 2048; ++j)
            ASSERT_EQ (noise.channel (c)[j], untouched.channel (c)[j]);

    // Back from bypass, the engine carries on exactly where the one that skipped the blocks is.
    settings.bypass = false;
    withBypass.setSettings (settings);
    reference.setSettings (settings);
    withBypass.processBlock (second.data(), 6, 2048);
    reference.processBlock (secondRef.data(), 6, 2048);
    // The last block has silent input, so its energy is the tail kept from before the bypass.
    // Without this check, two engines that had both lost their tail would still compare equal.
    EXPECT_GT (secondRef.energy (0), 0.0);
    for (int c = 0; c < 6; ++c)
        for (int j = 0; j < 2048; ++j)
            ASSERT_EQ (second.channel (c)[j], secondRef.channel (c)[j]) << c << " " << j;
}

TEST (EngineBlock, CoefficientUpdateRunsOnlyWhenZonesOrRoomMove)
{
    EngineSettings s;
    auto engine = makeEngine (OutputLayout::surround7_1_4, s);
    TestBuffer buffer (12, 64);
    engine.processBlock (buffer.data(), 12, 64);
    // The first block counts as one update, so the loop below measures differences from there
    // instead of absolute counts.
    EXPECT_EQ (engine.getCoefficientUpdateCount(), 1);

    struct Change { const char* what; void (*apply) (EngineSettings&); bool updates; };
    // Rows run in order on the same settings object, so each change stays in place for those after
    // it. Rows marked false either alter values that the zone coefficients do not depend on or
    // move by less than the tolerance: 1e-4 for room size, 1e-5 for decay, 0.01 for high cut. A
    // new row should change one thing only, or a wrong count cannot be traced to its cause.
    const Change changes[] = {
        { "dryWet", [] (EngineSettings& x) { x.dryWet = 80.0f; }, false },
        { "trim and crossfeed", [] (EngineSettings& x) { x.outputTrim = 3.0f; x.lateCrossfeed = 0.9f; }, false },
        { "master values", [] (EngineSettings& x) { x.masterPreDelay = 90.0f; x.masterReverbTime = 7.0f; }, false },
        { "ducker and guard", [] (EngineSettings& x) { x.duckerDepth = 12.0f; x.clarityGuard = true; }, false },
        { "room within 1e-4", [] (EngineSettings& x) { x.roomSize += 0.00005f; }, false },
        { "decay within 1e-5", [] (EngineSettings& x) { x.zones[2].decay += 0.000005f; }, false },
        { "high cut within 0.01", [] (EngineSettings& x) { x.zones[3].highCut += 0.005f; }, false },
        { "room", [] (EngineSettings& x) { x.roomSize += 0.001f; }, true },
        { "height decay", [] (EngineSettings& x) { x.zones[3].decay += 0.001f; }, true },
        { "surround preDelayR", [] (EngineSettings& x) { x.zones[1].preDelayR += 0.01f; }, true },
        { "front er level", [] (EngineSettings& x) { x.zones[0].erLevel -= 1.0f; }, true },
        { "rear low cut", [] (EngineSettings& x) { x.zones[2].lowCut += 1.0f; }, true },
    };
    for (const auto& change : changes)
    {
        const int before = engine.getCoefficientUpdateCount();
        change.apply (s);
        engine.setSettings (s);
        engine.processBlock (buffer.data(), 12, 64);
        EXPECT_EQ (engine.getCoefficientUpdateCount() - before, change.updates ? 1 : 0) << change.what;
    }
}

TEST (EngineBlock, ThirteenHostChannelsLeaveTheLastAlone)
{
    auto engine = makeEngine (OutputLayout::surround7_1_4, wetOnlySettings());
    TestBuffer buffer (13, 2048);
    buffer.fillNoise (0.4f, 5);
    // Channel 12 is the thirteenth, one past the largest bed used here. It must come back
    // unchanged, while channel 0 must change, which proves that the block was processed and not
    // refused as a whole.
    const std::vector<float> lastBefore (buffer.channel (12), buffer.channel (12) + 2048);
    const std::vector<float> firstBefore (buffer.channel (0), buffer.channel (0) + 2048);

    engine.processBlock (buffer.data(), 13, 2048);
    EXPECT_EQ (engine.getNumChannels(), 12);
    EXPECT_EQ (std::vector<float> (buffer.channel (12), buffer.channel (12) + 2048), lastBefore);
    EXPECT_NE (std::vector<float> (buffer.channel (0), buffer.channel (0) + 2048), firstBefore);
    EXPECT_TRUE (buffer.guardsIntact());
}

TEST (EngineBlock, ChannelCountChangeReprepares)
{
    auto engine = makeEngine (OutputLayout::stereo);
    TestBuffer buffer (8, 256);
    // No bed is named here, so the count alone decides, and eight channels give 7.1 although 5.1.2
    // has eight as well.
    engine.processBlock (buffer.data(), 8, 256);
    EXPECT_EQ (engine.getLayout(), OutputLayout::surround7_1);
    EXPECT_EQ (engine.getMeters().channelCount, 8);
    EXPECT_EQ (engine.getMeters().layoutCode, 3);
}

// Beds of one channel count are told apart only by the bed the caller names: a named switch
// re-prepares, an unnamed block of the same count keeps the bed it has.
TEST (EngineBlock, ANamedBedOfTheSameCountReprepares)
{
    auto engine = makeEngine (OutputLayout::surround7_1);
    TestBuffer buffer (8, 256);
    buffer.fillNoise (0.3f, 4);
    struct Step { OutputLayout named; OutputLayout expected; };
    // The order of the steps matters: the unnamed step and the one naming a twelve-channel bed are
    // both expected to keep what the first step chose. The final step shows that naming 7.1 leads
    // back to it.
    const Step steps[] = {
        { OutputLayout::surround5_1_2, OutputLayout::surround5_1_2 },
        { OutputLayout::unrecognised, OutputLayout::surround5_1_2 },
        { OutputLayout::surround7_1_4, OutputLayout::surround5_1_2 }, // names another count: by count
        { OutputLayout::surround7_1, OutputLayout::surround7_1 },
    };
    for (const auto& step : steps)
    {
        engine.processBlock (buffer.data(), 8, 256, step.named);
        EXPECT_EQ (engine.getLayout(), step.expected) << layoutName (step.named);
        EXPECT_EQ (engine.getNumChannels(), 8);
        EXPECT_EQ (engine.getMeters().layoutCode, static_cast<int32_t> (step.expected));
        EXPECT_TRUE (buffer.allFiniteAndNormal());
    }
    // The Height zone of 5.1.2 is the 7.1 Rear pair's channels.
    engine.processBlock (buffer.data(), 8, 256, OutputLayout::surround5_1_2);
    // The loop ended in 7.1, so the block just processed switched the bed once more. Channel 6 now
    // has weight in zone 3 and none in zone 2, so the zone weights were rebuilt along with the
    // layout.
    EXPECT_EQ (engine.getZoneWeight (3, 6), 0.5f);
    EXPECT_EQ (engine.getZoneWeight (2, 6), 0.0f);
}

// A host count that matches no layout keeps the layout but only the host's channels are
// processed, and the engine does not restart on every block.
TEST (EngineBlock, UnmatchedSmallerChannelCountStaysInsideTheHostBuffer)
{
    auto engine = makeEngine (OutputLayout::surround5_1, wetOnlySettings());
    TestBuffer buffer (6, 1024); // channels 3..5 stand for memory the host never passed
    buffer.fillNoise (0.5f, 9);
    // The marker fills the channels that the host call leaves out, so a single write to them shows
    // up in the comparison below.
    for (int c = 3; c < 6; ++c)
        buffer.fillChannel (c, TestBuffer::marker);

    engine.processBlock (buffer.data(), 3, 1024);
    EXPECT_EQ (engine.getLayout(), OutputLayout::surround5_1);
    EXPECT_EQ (engine.getNumChannels(), 6);
    for (int c = 3; c < 6; ++c)
        for (int j = 0; j < 1024; ++j)
            ASSERT_EQ (buffer.channel (c)[j], TestBuffer::marker) << c;
    EXPECT_TRUE (buffer.guardsIntact());

    // The tail of the first block rings on into silent blocks: no restart in between.
    for (int block = 0; block < 3; ++block)
    {
        // Only the three host channels are cleared, since the marker must stay in the others.
        // Clearing before each call also keeps the last output from becoming the next input, so
        // any energy afterwards is reverb tail.
        for (int c = 0; c < 3; ++c)
            buffer.fillChannel (c, 0.0f);
        engine.processBlock (buffer.data(), 3, 1024);
        EXPECT_GT (buffer.energy (0) + buffer.energy (1) + buffer.energy (2), 0.0) << block;
    }

    // Binaural fold-down writes channels 0 and 1 and fades the rest: still only the host's three.
    auto s = wetOnlySettings();
    s.binauralPreview = true;
    engine.setSettings (s);
    // Five blocks of 1024 samples last about 107 ms at 48 kHz, so the switch to binaural is tested
    // over a stretch of time and not just on its first chunk.
    for (int block = 0; block < 5; ++block)
        engine.processBlock (buffer.data(), 3, 1024);
    for (int c = 3; c < 6; ++c)
        ASSERT_EQ (buffer.channel (c)[100], TestBuffer::marker) << c;
    EXPECT_TRUE (buffer.guardsIntact());
}

TEST (EngineBlock, DuckerReleaseSurvivesReprepare)
{
    EngineSettings s;
    s.duckerRelease = 1000.0f;
    auto engine = makeEngine (OutputLayout::stereo, s);
    // The expected coefficient is that of a one-pole smoother with a time constant of 48000
    // samples, about 2.08e-5. The default of 200 ms would give about 1.04e-4, so the two cannot be
    // confused at this tolerance.
    const double oneSecond = 1.0 - std::exp (-1.0 / 48000.0);
    EXPECT_NEAR (engine.getDucker().getReleaseCoefficient(), oneSecond, 1e-15);

    TestBuffer buffer (6, 64);
    // Six channels on a stereo engine force a re-prepare inside the block call. Preparing by
    // itself puts the release back to 200 ms, so the engine has to apply the setting again before
    // the call returns.
    engine.processBlock (buffer.data(), 6, 64); // re-prepares for 5.1
    EXPECT_EQ (engine.getLayout(), OutputLayout::surround5_1);
    EXPECT_NEAR (engine.getDucker().getReleaseCoefficient(), oneSecond, 1e-15);

    engine.prepare (48000.0, 64, OutputLayout::stereo); // a plain prepare starts at 200 ms
    EXPECT_NEAR (engine.getDucker().getReleaseCoefficient(), 1.0 - std::exp (-1.0 / (0.2 * 48000.0)), 1e-15);
}

TEST (EngineBlockUpdate, HighCutLimits)
{
    struct Case { double rate; float highCut; double corner; };
    // The upper limit is the lower of 20000 Hz and 0.45 times the rate. At 44.1 kHz that is 19845
    // Hz, while at 48 kHz the product is 21600 Hz and the fixed limit wins. Low values stop at 500
    // Hz.
    const Case cases[] = { { 48000.0, 25000.0f, 20000.0 }, { 44100.0, 25000.0f, 19845.0 }, { 48000.0, 100.0f, 500.0 } };
    for (const auto& c : cases)
    {
        EngineSettings s;
        s.zones[0].highCut = c.highCut;
        auto engine = makeEngine (OutputLayout::stereo, s, c.rate);
        TestBuffer buffer (2, 32);
        engine.processBlock (buffer.data(), 2, 32);
        // A Butterworth low-pass is 3 dB down at its corner.
        EXPECT_NEAR (magnitudeAt (engine.getZoneTone (0).lowPass, c.corner, c.rate), std::sqrt (0.5), 1e-9) << c.highCut;
    }
}

TEST (EngineBlockUpdate, LowCutIsAPassThroughUpTo21Hz)
{
    EngineSettings s;
    // One value per zone: 21 and 5 Hz give a pass-through, 21.5 Hz is the first real filter, and
    // 900 Hz is held at 500 Hz. The 7.1.4 layout is used so that the rear and height zones are
    // present.
    s.zones[0].lowCut = 21.0f;
    s.zones[1].lowCut = 21.5f;
    s.zones[2].lowCut = 5.0f;
    s.zones[3].lowCut = 900.0f;
    auto engine = makeEngine (OutputLayout::surround7_1_4, s);
    TestBuffer buffer (12, 32);
    engine.processBlock (buffer.data(), 12, 32);

    EXPECT_TRUE (isPassThrough (engine.getZoneTone (0).highPass));
    EXPECT_TRUE (isPassThrough (engine.getZoneTone (2).highPass));
    EXPECT_NEAR (magnitudeAt (engine.getZoneTone (1).highPass, 21.5, 48000.0), std::sqrt (0.5), 1e-9);
    EXPECT_NEAR (magnitudeAt (engine.getZoneTone (3).highPass, 500.0, 48000.0), std::sqrt (0.5), 1e-9);
}

TEST (EngineBlockUpdate, FirstBlockJumpsPreDelaysLaterOnesGlide)
{
    EngineSettings s;
    s.zones[0].preDelayL = s.zones[0].preDelayR = 100.0f;
    s.zones[1].preDelayL = 10.0f;
    s.zones[1].preDelayR = 50.0f;
    auto engine = makeEngine (OutputLayout::surround5_1, s);
    TestBuffer buffer (6, 960);
    engine.processBlock (buffer.data(), 6, 960);

    // Positions are milliseconds times 48 plus one sample: 100 ms gives 4801, 10 ms gives 481 and
    // 50 ms gives 2401. A delay of 1 therefore means no pre-delay.
    EXPECT_DOUBLE_EQ (engine.getPreDelayLine (0).getCurrentDelay(), 4801.0);
    EXPECT_DOUBLE_EQ (engine.getPreDelayLine (2).getCurrentDelay(), 4801.0); // centre: mean of equal values
    EXPECT_DOUBLE_EQ (engine.getPreDelayLine (4).getCurrentDelay(), 481.0);  // left surround
    EXPECT_DOUBLE_EQ (engine.getPreDelayLine (5).getCurrentDelay(), 2401.0); // right surround
    EXPECT_DOUBLE_EQ (engine.getPreDelayLine (3).getTargetDelay(), 1.0);     // LFE has none

    // 20 ms -> 120 ms glides at no more than a quarter sample per sample, then lands exactly.
    s.zones[0].preDelayL = s.zones[0].preDelayR = 20.0f;
    engine.setSettings (s);
    engine.processBlock (buffer.data(), 6, 1);
    // The new 20 ms value would otherwise be approached by a glide from 100 ms. Preparing again
    // makes the next block a first block, which jumps straight to 20 * 48 + 1 = 961 and gives the
    // glide below a known start.
    engine.prepare (48000.0, 512, OutputLayout::surround5_1);
    engine.processBlock (buffer.data(), 6, 1);
    ASSERT_DOUBLE_EQ (engine.getPreDelayLine (0).getCurrentDelay(), 961.0);

    s.zones[0].preDelayL = s.zones[0].preDelayR = 120.0f;
    engine.setSettings (s);
    engine.processBlock (buffer.data(), 6, 960);
    const double moved = engine.getPreDelayLine (0).getCurrentDelay() - 961.0;
    EXPECT_GT (moved, 100.0);
    // At a quarter sample per sample, 960 samples can move the delay by 240 at most. The lower
    // bound of 100 shows that the glide is well under way.
    EXPECT_LE (moved, 0.25 * 960);
    // The whole way is 4800 samples, which takes at least 19200 samples or 0.4 s at full speed.
    // These blocks add 28800, leaving room for the glide to slow down before it lands on 5761.
    for (int b = 0; b < 30; ++b) // 0.6 s
        engine.processBlock (buffer.data(), 6, 960);
    EXPECT_EQ (engine.getPreDelayLine (0).getCurrentDelay(), 5761.0);
    EXPECT_TRUE (engine.getPreDelayLine (0).isSettled());
}
