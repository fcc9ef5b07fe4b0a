#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

// Level-type settings that a host moves between blocks must not step the output: a step in gain
// on a steady sine is a click, and an automation ramp that arrives as one value per block would
// become a staircase.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int glideSamples = 960; // 20 ms at 48 kHz
constexpr int channels = 12;      // 7.1.4

// A full-scale 1 kHz sine on every channel, each with its own phase, from sample `start` on.
void fillSine (TestBuffer& buffer, long start)
{
    for (int c = 0; c < buffer.numChannels(); ++c)
        for (int j = 0; j < buffer.numSamples(); ++j)
            buffer.channel (c)[j] = static_cast<float> (std::sin (2.0 * pi * 1000.0 * static_cast<double> (start + j) / rate + 0.7 * c));
}

struct StepCase
{
    const char* name;
    void (*isolate) (EngineSettings&); // settings that let the moved value's path show alone
    void (*before) (EngineSettings&);
    void (*after) (EngineSettings&);
};

void wetOnly (EngineSettings& s)
{
    s = wetOnlySettings();
    for (auto& z : s.zones)
    {
        z.decay = 0.4f; // the late reverb of the sine is steady well before the step
        z.preDelayL = z.preDelayR = 0.0f; // a level change before the pre-delay is heard at once
    }
}
void earlyOnly (EngineSettings& s)
{
    wetOnly (s);
    for (auto& z : s.zones)
        z.lateLevel = -60.0f;
}
void lateOnly (EngineSettings& s)
{
    wetOnly (s);
    for (auto& z : s.zones)
        z.erLevel = -60.0f;
}

const StepCase stepCases[] = {
    { "dryWet 0 -> 100 %", wetOnly, [] (EngineSettings& s) { s.dryWet = 0.0f; }, [] (EngineSettings& s) { s.dryWet = 100.0f; } },
    { "outputTrim -24 -> 0 dB, dry", [] (EngineSettings& s) { s.dryWet = 0.0f; },
      [] (EngineSettings& s) { s.outputTrim = -24.0f; }, [] (EngineSettings& s) { s.outputTrim = 0.0f; } },
    { "erLevel -24 -> +12 dB", earlyOnly, [] (EngineSettings& s) { for (auto& z : s.zones) z.erLevel = -24.0f; },
      [] (EngineSettings& s) { for (auto& z : s.zones) z.erLevel = 12.0f; } },
    { "lateLevel -24 -> +12 dB", lateOnly, [] (EngineSettings& s) { for (auto& z : s.zones) z.lateLevel = -24.0f; },
      [] (EngineSettings& s) { for (auto& z : s.zones) z.lateLevel = 12.0f; } },
    { "erCrossfeed 0 -> 1", earlyOnly, [] (EngineSettings& s) { s.erCrossfeed = 0.0f; }, [] (EngineSettings& s) { s.erCrossfeed = 1.0f; } },
    { "lateCrossfeed 0 -> 1", lateOnly, [] (EngineSettings& s) { s.lateCrossfeed = 0.0f; }, [] (EngineSettings& s) { s.lateCrossfeed = 1.0f; } },
};

struct StepResult
{
    double worstRatio = 0.0; // the largest jump near the step over the channel's own largest step
    float worstJump = 0.0f;  // that channel's largest jump near the step
    float ownStep = 0.0f;    // and its own largest step while steady
    bool glidingAfterOneBlock = false; // 512 samples after the step
    bool gliding20msLater = true;      // 1024 samples after the step, past the 960 of the glide
};

bool anyGlideMoving (const MixGlides& g)
{
    bool moving = g.mix.isGliding() || g.trimGain.isGliding() || g.erCrossfeed.isGliding() || g.lateCrossfeed.isGliding();
    for (int z = 0; z < numZones; ++z)
        moving = moving || g.erGain[z].isGliding() || g.lateGain[z].isGliding();
    return moving;
}

// Renders the sine through a step at a block boundary after 1.5 s and compares, per channel,
// the largest sample-to-sample difference from the step to shortly after the glide with the
// largest one of the steady signal in the 0.1 s before the step and the 0.6 s after the glide.
StepResult measureStep (const StepCase& c)
{
    EngineSettings s;
    c.isolate (s);
    c.before (s);
    auto engine = makeEngine (OutputLayout::surround7_1_4, s, rate, block);

    const int stepBlock = 141; // about 1.5 s
    const int blocks = stepBlock + 60; // the late reverb's slow modulation shows its largest step
    std::vector<std::vector<float>> out (channels);
    TestBuffer buffer (channels, block);
    StepResult result;
    for (int b = 0; b < blocks; ++b)
    {
        if (b == stepBlock)
        {
            c.after (s);
            engine.setSettings (s);
        }
        fillSine (buffer, static_cast<long> (b) * block);
        engine.processBlock (buffer.data(), channels, block);
        if (b == stepBlock)
            result.glidingAfterOneBlock = anyGlideMoving (engine.getMixGlides());
        if (b == stepBlock + 1)
            result.gliding20msLater = anyGlideMoving (engine.getMixGlides());
        for (int ch = 0; ch < channels; ++ch)
            out[static_cast<size_t> (ch)].insert (out[static_cast<size_t> (ch)].end(), buffer.channel (ch), buffer.channel (ch) + block);
    }

    auto largestStep = [] (const std::vector<float>& x, int from, int to) {
        float largest = 0.0f;
        for (int j = from; j < to; ++j)
            largest = std::max (largest, std::fabs (x[static_cast<size_t> (j)] - x[static_cast<size_t> (j - 1)]));
        return largest;
    };
    const int step = stepBlock * block;
    const int settled = step + glideSamples + 240;
    for (const auto& x : out)
    {
        const float own = std::max (largestStep (x, step - 4800, step), largestStep (x, settled, static_cast<int> (x.size())));
        if (own < 1e-4f)
            continue; // the LFE
        const float jump = largestStep (x, step, settled);
        if (jump / own > result.worstRatio)
        {
            result.worstRatio = jump / own;
            result.worstJump = jump;
            result.ownStep = own;
        }
    }
    return result;
}
} // namespace

TEST (LevelChange, StepsAtABlockBoundaryGlideWithoutAJump)
{
    for (const auto& c : stepCases)
    {
        const auto r = measureStep (c);
        std::printf ("%-30s largest jump %.4f, own largest step %.4f, ratio %.3f\n", c.name, r.worstJump, r.ownStep, r.worstRatio);
        EXPECT_GT (r.ownStep, 0.0f) << c.name;
        EXPECT_LE (r.worstRatio, 1.05) << c.name;
        EXPECT_TRUE (r.glidingAfterOneBlock) << c.name;
        EXPECT_FALSE (r.gliding20msLater) << c.name;
    }
}

TEST (LevelChange, RampEndsExactlyOnItsTargetAndTakesANewOneWithoutACorner)
{
    // From rest, eased at both ends: the share of the way after k of n samples is s (3 - 2 s) s,
    // s = k / n.
    auto eased = [] (double share) { return share * share * (3.0 - 2.0 * share); };
    GlideRamp ramp;
    ramp.jumpTo (0.3);
    ramp.moveTo (0.7, 10);
    for (int k = 1; k < 10; ++k)
        EXPECT_NEAR (ramp.next(), 0.3 + 0.4 * eased (k / 10.0), 1e-12) << k;
    EXPECT_EQ (ramp.next(), 0.7); // exactly, not a sum of increments
    EXPECT_FALSE (ramp.isGliding());

    // Half way, a new target: on from the value reached at the speed it had, so the steps go on
    // without a corner, over the whole glide time again and exactly onto the new target.
    ramp.moveTo (1.7, 1000);
    ramp.advance (499);
    const double before = ramp.current();
    const double halfWay = ramp.next();
    EXPECT_NEAR (halfWay, 1.2, 1e-5);
    ramp.moveTo (0.2, 1000);
    EXPECT_NEAR (ramp.next() - halfWay, halfWay - before, 1e-5);
    ramp.moveTo (0.2, 1000); // the same target again changes nothing
    EXPECT_EQ (ramp.getRemaining(), 999);
    ramp.advance (998);
    EXPECT_GT (ramp.current(), 0.2);
    ramp.advance (1);
    EXPECT_EQ (ramp.current(), 0.2);

    // Carried on by its speed, a value heading down fast overshoots a new target just above it,
    // but never leaves the span of its targets and where it came from (a reverb time or a gain
    // below its range would be unsafe).
    ramp.jumpTo (12.0);
    ramp.moveTo (0.1, 100);
    ramp.advance (90);
    const double reached = ramp.current();
    ramp.moveTo (0.5, 100);
    double lowest = reached;
    for (int k = 0; k < 100; ++k)
        lowest = std::min (lowest, ramp.next());
    EXPECT_LT (lowest, reached);
    EXPECT_GE (lowest, 0.1);
    EXPECT_EQ (ramp.current(), 0.5);

    ramp.moveTo (0.2, 0); // no glide time: a jump
    EXPECT_FALSE (ramp.isGliding());
    EXPECT_EQ (ramp.current(), 0.2);
}

// With the mix at 0 the output is dry times trim exactly once a trim glide is over, and dry
// alone exactly once a glide to 0 % is over: the settled value is the target to the last bit.
TEST (LevelChange, GlidesReachTheirTargetsExactlyWithinTwentyMilliseconds)
{
    struct Case { const char* name; float dryWetFrom, trimFrom, dryWetTo, trimTo; };
    const Case cases[] = {
        { "trim -24 -> +6 dB at 0 % wet", 0.0f, -24.0f, 0.0f, 6.0f },
        { "dryWet 100 -> 0 % at -6 dB", 100.0f, -6.0f, 0.0f, -6.0f },
    };
    for (const auto& c : cases)
    {
        EngineSettings s;
        s.dryWet = c.dryWetFrom;
        s.outputTrim = c.trimFrom;
        s.lfeMode = 1;
        auto engine = makeEngine (OutputLayout::surround5_1, s, rate, 256);
        ASSERT_EQ (engine.getGlideSamples(), glideSamples);
        TestBuffer buffer (6, 300); // blocks that do not line up with the glide or the chunks
        for (int b = 0; b < 4; ++b)
        {
            buffer.fillNoise (0.5f, 40u + static_cast<uint32_t> (b));
            engine.processBlock (buffer.data(), 6, 300);
        }

        s.dryWet = c.dryWetTo;
        s.outputTrim = c.trimTo;
        engine.setSettings (s);
        const double gain = std::pow (10.0, c.trimTo / 20.0);
        for (int b = 0; b < 5; ++b)
        {
            buffer.fillNoise (0.5f, 80u + static_cast<uint32_t> (b));
            const TestBuffer input = buffer;
            engine.processBlock (buffer.data(), 6, 300);
            for (int ch = 0; ch < 6; ++ch)
                for (int j = 0; j < 300; ++j)
                {
                    const int sinceStep = b * 300 + j + 1;
                    const auto settled = static_cast<float> (input.channel (ch)[j] * gain);
                    if (sinceStep >= glideSamples)
                        ASSERT_EQ (buffer.channel (ch)[j], settled) << c.name << ", channel " << ch << ", sample " << sinceStep;
                    else if (sinceStep == glideSamples - 1 && ch != 3)
                        EXPECT_NE (buffer.channel (ch)[j], settled) << c.name << ": still on the way";
                }
        }
        EXPECT_FALSE (engine.getMixGlides().mix.isGliding());
        EXPECT_FALSE (engine.getMixGlides().trimGain.isGliding());
    }
}

TEST (LevelChange, ZoneLevelsAndCrossfeedsSettleOnTheirTargetsAfterTheGlide)
{
    EngineSettings s;
    auto engine = makeEngine (OutputLayout::surround7_1_4, s);
    TestBuffer buffer (12, 500);
    buffer.fillNoise (0.3f, 3);
    engine.processBlock (buffer.data(), 12, 500);

    s.zones[2].erLevel = -12.0f;
    s.zones[3].lateLevel = 6.0f;
    s.erCrossfeed = 0.9f;
    s.lateCrossfeed = 0.0f;
    engine.setSettings (s);
    engine.processBlock (buffer.data(), 12, 500);
    const auto& glides = engine.getMixGlides();
    EXPECT_TRUE (glides.erGain[2].isGliding());
    EXPECT_TRUE (glides.lateGain[3].isGliding());
    EXPECT_EQ (glides.erCrossfeed.getRemaining(), glideSamples - 500);

    engine.processBlock (buffer.data(), 12, 460);
    EXPECT_EQ (glides.erGain[2].current(), engine.getZoneTone (2).erGain);
    EXPECT_EQ (glides.lateGain[3].current(), engine.getZoneTone (3).lateGain);
    EXPECT_EQ (glides.erCrossfeed.current(), static_cast<double> (0.9f));
    EXPECT_EQ (glides.lateCrossfeed.current(), 0.0);
    for (int z = 0; z < numZones; ++z)
        EXPECT_FALSE (glides.erGain[z].isGliding() || glides.lateGain[z].isGliding()) << z;
}

// A fresh preparation, a new channel count, a reset and a return from bypass all start with
// the levels as set: no fade from zero and no glide from values no longer heard.
TEST (LevelChange, LevelsStartAtTheirSettingsWithoutAGlide)
{
    EngineSettings start;
    start.dryWet = 0.0f;
    start.outputTrim = -12.0f;
    EngineSettings moved = start;
    moved.outputTrim = 3.0f;
    moved.zones[0].erLevel = -9.0f;
    moved.lateCrossfeed = 0.8f;

    auto expectDryAtTrim = [] (ZoneEngine& engine, int channelCount, float trimDb, const char* what) {
        TestBuffer buffer (channelCount, 256);
        buffer.fillNoise (0.4f, 17);
        const TestBuffer input = buffer;
        engine.processBlock (buffer.data(), channelCount, 256);
        const double gain = std::pow (10.0, trimDb / 20.0);
        for (int j = 0; j < 256; ++j)
            ASSERT_EQ (buffer.channel (0)[j], static_cast<float> (input.channel (0)[j] * gain)) << what << ", sample " << j;
        const auto& glides = engine.getMixGlides();
        EXPECT_FALSE (glides.trimGain.isGliding() || glides.erGain[0].isGliding() || glides.lateCrossfeed.isGliding()) << what;
    };

    auto fresh = makeEngine (OutputLayout::stereo, start);
    expectDryAtTrim (fresh, 2, -12.0f, "fresh engine");

    fresh.setSettings (moved);
    expectDryAtTrim (fresh, 6, 3.0f, "new channel count");

    auto bypassed = makeEngine (OutputLayout::stereo, start);
    expectDryAtTrim (bypassed, 2, -12.0f, "before bypass");
    moved.bypass = true;
    bypassed.setSettings (moved);
    TestBuffer buffer (2, 256), fadeBuffer (2, 1024);
    bypassed.processBlock (fadeBuffer.data(), 2, 1024); // the crossfade to bypass
    bypassed.processBlock (buffer.data(), 2, 256);
    moved.bypass = false;
    bypassed.setSettings (moved);
    bypassed.processBlock (fadeBuffer.data(), 2, glideSamples); // and back
    expectDryAtTrim (bypassed, 2, 3.0f, "after bypass");

    auto released = makeEngine (OutputLayout::stereo, start);
    expectDryAtTrim (released, 2, -12.0f, "before reset");
    released.setSettings (moved);
    released.processBlock (buffer.data(), 2, 64); // a glide under way
    released.reset();
    expectDryAtTrim (released, 2, 3.0f, "after reset");
}
