/*
 * Checks the early reflection taps first as numbers and then as sound. A helper builds a bank by
 * preparing it for a rate and layout and then setting the room size, and the tests read tap delays
 * and gains back from it. The last test sends an impulse through the bank, tying the stored delays
 * to the samples on which they are heard.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
EarlyReflectionBank makeBank (OutputLayout layout, float roomSize, double sampleRate = 48000.0)
{
    EarlyReflectionBank bank;
    bank.prepare (sampleRate, layout);
    bank.setRoomSize (roomSize);
    return bank;
}

// Stored delays are one sample longer than what is heard, and the divisor holds for 48 kHz only:
// 183.241 gives 182.241 / 48 = 3.7967 ms.
double tapTimeMs (const EarlyReflectionBank& bank, int channel, int tap)
{
    return (bank.getTap (channel, tap).delay - 1.0) / 48.0;
}
} // namespace

TEST (EarlyReflections, SeededStereoTapsAt48k)
{
    const auto bank = makeBank (OutputLayout::stereo, 1.0f);

    EXPECT_NEAR (EarlyReflectionBank::channelOffsetMs (0, 0), 0.69668, 5e-6);
    EXPECT_NEAR (EarlyReflectionBank::channelOffsetMs (1, 0), 0.35738, 5e-6);

    // Taking the channel offset off tap 0 leaves 3.1 ms on both channels: 3.7967 - 0.69668 and
    // 3.4574 - 0.35738.
    EXPECT_NEAR (tapTimeMs (bank, 0, 0), 3.7967, 5e-5);
    EXPECT_NEAR (bank.getTap (0, 0).delay, 183.241, 5e-4);
    EXPECT_NEAR (bank.getTap (0, 0).gain, -0.47776, 5e-6);
    EXPECT_NEAR (tapTimeMs (bank, 0, 11), 58.6307, 5e-5);
    EXPECT_NEAR (bank.getTap (0, 11).gain, 0.08054, 5e-6);

    EXPECT_NEAR (tapTimeMs (bank, 1, 0), 3.4574, 5e-5);
    EXPECT_NEAR (bank.getTap (1, 0).gain, 0.37272, 5e-6);

    for (int c = 0; c < 2; ++c)
    {
        double energy = 0.0;
        for (int k = 0; k < 12; ++k)
            energy += static_cast<double> (bank.getTap (c, k).gain) * bank.getTap (c, k).gain;
        EXPECT_NEAR (energy, 1.0, 1e-6);
    }
}

TEST (EarlyReflections, RoomSizeLimitsAndRebuildThreshold)
{
    auto sameTaps = [] (const EarlyReflectionBank& a, const EarlyReflectionBank& b) {
        for (int c = 0; c < 8; ++c)
            for (int k = 0; k < 12; ++k)
                if (! exactlyEqual (a.getTap (c, k).delay, b.getTap (c, k).delay) || ! exactlyEqual (a.getTap (c, k).gain, b.getTap (c, k).gain))
                    return false;
        return true;
    };
    // Room sizes outside 0.5 to 1.5 act like the nearer limit. The unequal pair below shows that
    // the comparison can fail.
    EXPECT_TRUE (sameTaps (makeBank (OutputLayout::surround7_1, 2.0f), makeBank (OutputLayout::surround7_1, 1.5f)));
    EXPECT_TRUE (sameTaps (makeBank (OutputLayout::surround7_1, 0.2f), makeBank (OutputLayout::surround7_1, 0.5f)));
    EXPECT_FALSE (sameTaps (makeBank (OutputLayout::surround7_1, 1.0f), makeBank (OutputLayout::surround7_1, 1.2f)));

    auto bank = makeBank (OutputLayout::stereo, 1.0f);
    const double before = bank.getTap (0, 5).delay;
    // A step of 0.00005 keeps the built taps, while 1.0002 is far enough to rebuild them.
    bank.setRoomSize (1.00005f);
    EXPECT_EQ (bank.getTap (0, 5).delay, before);
    EXPECT_EQ (bank.getBuiltRoomSize(), 1.0f);
    bank.setRoomSize (1.0002f);
    EXPECT_GT (bank.getTap (0, 5).delay, before);
}

TEST (EarlyReflections, RearTapsStopAt105Milliseconds)
{
    const auto bank = makeBank (OutputLayout::surround7_1, 1.5f);
    EXPECT_DOUBLE_EQ (bank.getTap (6, 11).delay, 105.0 * 48.0 + 1.0); // 1.45 * 34.9 * 1.66 * 1.5 > 105
    EXPECT_DOUBLE_EQ (bank.getTap (7, 11).delay, 105.0 * 48.0 + 1.0);
    EXPECT_LT (bank.getTap (6, 10).delay, 105.0 * 48.0 + 1.0);
    // At 96 kHz, 105 ms is 10080 samples, more than 8192 can hold, hence the doubled ring.
    EXPECT_EQ (bank.getRingSize (0), 8192);
    EXPECT_EQ (makeBank (OutputLayout::stereo, 1.0f, 96000.0).getRingSize (0), 16384);
}

TEST (EarlyReflections, ImpulseLandsOnTheTapTimesAndLfeStaysSilent)
{
    auto bank = makeBank (OutputLayout::surround5_1, 1.0f);
    constexpr int n = 4096;
    // Outputs start at 1, so a zero proves that a channel was written and a 1 that it was skipped.
    std::vector<std::vector<float>> in (12, std::vector<float> (n, 0.0f)), out (12, std::vector<float> (n, 1.0f));
    for (auto& ch : in)
        ch[0] = 1.0f;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    for (int c = 0; c < 12; ++c)
    {
        inputs.push_back (in[static_cast<size_t> (c)].data());
        outputs.push_back (out[static_cast<size_t> (c)].data());
    }
    bank.process (inputs.data(), n, outputs.data(), 6);

    // Tap 0 of channel 0 is heard 182.2408 samples late: split over samples 182 and 183.
    const auto& tap = bank.getTap (0, 0);
    // The fraction is about 0.24, so sample 182 gets 0.76 of the gain and sample 183 the rest.
    const double late = tap.delay - 1.0;
    const double fraction = late - std::floor (late);
    EXPECT_NEAR (out[0][182], tap.gain * (1.0 - fraction), 1e-6);
    EXPECT_NEAR (out[0][183], tap.gain * fraction, 1e-6);
    EXPECT_EQ (out[0][181], 0.0f);

    for (float x : out[3])
        ASSERT_EQ (x, 0.0f); // LFE
    EXPECT_EQ (out[6][0], 1.0f); // beyond the layout: untouched
}
