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
};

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
    for (int b = 0; b < blocks; ++b)
    {
        if (b == stepBlock)
        {
            c.after (s);
            engine.setSettings (s);
        }
        fillSine (buffer, static_cast<long> (b) * block);
        engine.processBlock (buffer.data(), channels, block);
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
    StepResult result;
    for (const auto& x : out)
    {
        const float own = std::max (largestStep (x, step - 4800, step), largestStep (x, settled, static_cast<int> (x.size())));
        if (own < 1e-4f)
            continue; // the LFE
        const float jump = largestStep (x, step, settled);
        if (jump / own > result.worstRatio)
            result = { jump / own, jump, own };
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
    }
}
