/*
 * Feeds the engine extreme settings and bad samples and checks that its output stays finite and
 * free of denormals. One test drives each known layout through repeatable pseudo-random settings,
 * then returns to the defaults on the same engine to show that nothing harmful stayed in its
 * memories. The other runs two engines side by side and compares them sample by sample.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Values across, beyond and outside every field's range.
float wildValue (uint32_t& state)
{
    static const float picks[] = { notANumber, infinity, -infinity, 0.0f, -0.0f, 1e-30f, -1e-30f, 1e30f, -1e30f, -1000.0f, -60.0f,
                                   -1.0f, 0.5f, 1.0f, 2.0f, 12.0f, 21.0f, 100.0f, 150.0f, 500.0f, 25000.0f, 1e6f };
    // The state wraps modulo 2^32 and the upper 16 bits make the choice. From a state of 0 it
    // becomes 1013904223, pick is 15470, not divisible by 3, and 15470 % 22 = 4 selects -0.0f.
    state = state * 1664525u + 1013904223u;
    const uint32_t pick = state >> 16;
    // About a third of the draws land here, between -370 and about 369; a pick of 3000 gives (999
    // - 1000) * 0.37 = -0.37.
    if (pick % 3 == 0)
        return (static_cast<float> (pick % 2001) - 1000.0f) * 0.37f; // ordinary-looking noise
    return picks[pick % (sizeof (picks) / sizeof (picks[0]))];
}

EngineSettings wildSettings (uint32_t seed)
{
    uint32_t state = seed;
    EngineSettings s;
    for (auto& z : s.zones)
    {
        z.erLevel = wildValue (state);
        z.lateLevel = wildValue (state);
        z.preDelayL = wildValue (state);
        z.preDelayR = wildValue (state);
        z.decay = wildValue (state);
        z.highCut = wildValue (state);
        z.lowCut = wildValue (state);
    }
    s.dryWet = wildValue (state);
    s.roomSize = wildValue (state);
    s.erCrossfeed = wildValue (state);
    s.lateCrossfeed = wildValue (state);
    s.outputTrim = wildValue (state);
    // The flags read the state left by the last draw without advancing it. The lowest bit flips on
    // every draw, so it follows the seed's parity, and the ducker is on in every other round of a
    // layout.
    s.duckerOn = (state & 1u) != 0;
    s.duckerThreshold = wildValue (state);
    s.duckerDepth = wildValue (state);
    s.duckerRelease = wildValue (state);
    // The shifted state is at most 4095, so the remainder is 0 to 2 and the mode -1, 0 or 1.
    s.lfeMode = static_cast<int32_t> (state >> 20) % 3 - 1;
    s.binauralPreview = (state & 4u) != 0;
    s.clarityGuard = (state & 8u) != 0;
    s.clarityThreshold = wildValue (state);
    s.clarityDuck = wildValue (state);
    return s;
}

bool metersFinite (const EngineMeters& m)
{
    // The finite check is needed because NaN passes both comparisons; the margin above 100 allows
    // for rounding.
    for (float p : m.zoneWetPercent)
        if (! std::isfinite (p) || p < 0.0f || p > 100.0001f)
            return false;
    return std::isfinite (m.c80Db) && std::isfinite (m.guardGainDb) && m.guardGainDb <= 0.0f;
}
} // namespace

TEST (Robustness, WildSettingsNeverLeakNonFiniteOrDenormalSamples)
{
    for (const auto layout : knownLayouts)
    {
        const auto layoutCode = static_cast<int> (layout);
        const int channels = channelCountForLayout (layout);
        ZoneEngine engine;
        engine.prepare (48000.0, 512, layout);
        TestBuffer buffer (channels, 1024);
        for (uint32_t round = 0; round < 40; ++round)
        {
            engine.setSettings (wildSettings (round * 977u + static_cast<uint32_t> (layoutCode)));
            // Every fourth round is nearly silent: 1e-30 is still a normal float, but scaling it
            // down further can reach the denormal range.
            buffer.fillNoise (round % 4 == 0 ? 1e-30f : 0.7f, round);
            engine.processBlock (buffer.data(), channels, 1024);
            ASSERT_TRUE (buffer.allFiniteAndNormal()) << layoutName (layout) << " round " << round;
            ASSERT_TRUE (metersFinite (engine.getMeters())) << layoutName (layout) << " round " << round;
        }

        // Back to sane settings, the engine still makes sound.
        engine.setSettings (EngineSettings {});
        // The engine is neither prepared again nor reset, so sound here proves recovery from the
        // wild rounds.
        double energy = 0.0;
        for (int block = 0; block < 20; ++block)
        {
            buffer.fillNoise (0.3f, 500u + static_cast<uint32_t> (block));
            engine.processBlock (buffer.data(), channels, 1024);
            ASSERT_TRUE (buffer.allFiniteAndNormal());
            energy += buffer.energy (0);
        }
        EXPECT_GT (energy, 1.0) << layoutName (layout);
    }
}

// Bad input samples are taken as silence: the output equals that of the same input with
// zeros in their place, and the reverb memories stay clean for good.
TEST (Robustness, NonFiniteInputIsSilence)
{
    EngineSettings s;
    s.lfeMode = 1;
    auto poisoned = makeEngine (OutputLayout::surround5_1, s);
    auto clean = makeEngine (OutputLayout::surround5_1, s);

    for (int block = 0; block < 12; ++block)
    {
        TestBuffer a (6, 1000);
        a.fillNoise (0.4f, 70u + static_cast<uint32_t> (block));
        TestBuffer b = a;
        if (block < 4)
            for (int c = 0; c < 6; ++c)
                for (int j = c; j < 1000; j += 97)
                {
                    // As 97 leaves remainder 1 by 3, the kinds take turns: channel 0 gets NaN at
                    // 0, infinity at 97 and -1e30 at 194. The last is finite, yet must count as
                    // silence too.
                    a.channel (c)[j] = (j % 3 == 0) ? notANumber : (j % 3 == 1 ? infinity : -1e30f);
                    b.channel (c)[j] = 0.0f;
                }
        poisoned.processBlock (a.data(), 6, 1000);
        clean.processBlock (b.data(), 6, 1000);
        // Compared exactly, and for eight more blocks after the last bad sample, so any trace left
        // in a reverb tail would show.
        for (int c = 0; c < 6; ++c)
            for (int j = 0; j < 1000; ++j)
                ASSERT_EQ (a.channel (c)[j], b.channel (c)[j]) << block << " " << c << " " << j;
        ASSERT_TRUE (a.allFiniteAndNormal());
    }
}
