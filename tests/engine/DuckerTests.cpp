#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Duck gain after a second of a steady level on the given channels.
double settledDuckGain (OutputLayout layout, std::initializer_list<int> loudChannels, double levelDbfs,
                        float threshold = -34.0f, float depth = 6.0f)
{
    EngineSettings s;
    s.duckerThreshold = threshold;
    s.duckerDepth = depth;
    auto engine = makeEngine (layout, s);
    const int channels = channelCountForLayout (layout);
    TestBuffer buffer (channels, 48000);
    const auto amplitude = static_cast<float> (std::pow (10.0, levelDbfs / 20.0));
    for (int c : loudChannels)
        buffer.fillChannel (c, amplitude);
    engine.processBlock (buffer.data(), channels, 48000);
    return engine.getDucker().getGain();
}
} // namespace

TEST (Ducker, SteadyStateGainFollowsTheLevelAboveThreshold)
{
    const std::initializer_list<int> stereoBoth { 0, 1 };
    EXPECT_NEAR (settledDuckGain (OutputLayout::stereo, stereoBoth, -28.0), 0.70795, 1e-5);
    EXPECT_NEAR (settledDuckGain (OutputLayout::stereo, stereoBoth, -22.0), 0.50119, 1e-5);
    EXPECT_NEAR (settledDuckGain (OutputLayout::stereo, stereoBoth, -3.0), 0.50119, 1e-5);
    EXPECT_NEAR (settledDuckGain (OutputLayout::stereo, stereoBoth, -40.0, -34.0f, 24.0f), 1.0, 1e-12);
    EXPECT_NEAR (settledDuckGain (OutputLayout::stereo, stereoBoth, -200.0, -100.0f, 24.0f), 1.0, 1e-12); // silence

    // RMS over the five active 5.1 channels: one channel at -21 dBFS is -28 dBFS overall.
    EXPECT_NEAR (settledDuckGain (OutputLayout::surround5_1, { 0 }, -28.0 + 10.0 * std::log10 (5.0)), 0.70795, 1e-5);
}

TEST (Ducker, LfeAloneNeverDucks)
{
    EXPECT_EQ (settledDuckGain (OutputLayout::surround5_1, { 3 }, 0.0), 1.0);
    EXPECT_EQ (settledDuckGain (OutputLayout::surround7_1_4, { 3 }, -6.0, -80.0f, 24.0f), 1.0);
}

TEST (Ducker, ReleaseTimeIsLimited)
{
    struct Case { float releaseMs; double seconds; };
    const Case cases[] = { { 1.0f, 0.005 }, { 300.0f, 0.3 }, { 5000.0f, 2.0 }, { -20.0f, 0.005 } };
    for (const auto& c : cases)
    {
        EngineSettings s;
        s.duckerRelease = c.releaseMs;
        auto engine = makeEngine (OutputLayout::stereo, s, 44100.0);
        EXPECT_NEAR (engine.getDucker().getReleaseCoefficient(), 1.0 - std::exp (-1.0 / (44100.0 * c.seconds)), 1e-15) << c.releaseMs;
    }
}

// The ducker touches only the late tail: output with the ducker on differs from the ducker off
// once the tail has begun, and the gain comes back to 1 after the input stops.
TEST (Ducker, DucksTheTailAndRecovers)
{
    auto s = wetOnlySettings();
    for (auto& z : s.zones)
        z.preDelayL = z.preDelayR = 0.0f;
    auto undisturbed = makeEngine (OutputLayout::stereo, s);
    s.duckerOn = true;
    s.duckerThreshold = -60.0f;
    s.duckerDepth = 24.0f;
    s.duckerRelease = 20.0f;
    auto ducked = makeEngine (OutputLayout::stereo, s);

    TestBuffer a (2, 4800);
    a.fillNoise (0.5f, 31);
    TestBuffer b = a;
    undisturbed.processBlock (a.data(), 2, 4800);
    ducked.processBlock (b.data(), 2, 4800);
    // Early reflections (before the first late echo at 1530 samples) are not ducked.
    for (int j = 0; j < 1500; ++j)
        ASSERT_FLOAT_EQ (a.channel (0)[j], b.channel (0)[j]);
    auto tailEnergy = [] (const TestBuffer& x) {
        double e = 0.0;
        for (int j = 3000; j < 4800; ++j)
            e += static_cast<double> (x.channel (0)[j]) * x.channel (0)[j];
        return e;
    };
    // The reflections of the running noise stay; the late part (about 40 % here) goes.
    EXPECT_LT (tailEnergy (b), 0.7 * tailEnergy (a));
    EXPECT_LT (ducked.getDucker().getGain(), 0.07);

    TestBuffer silence (2, 48000);
    ducked.processBlock (silence.data(), 2, 48000);
    EXPECT_NEAR (ducked.getDucker().getGain(), 1.0, 1e-6);
}
