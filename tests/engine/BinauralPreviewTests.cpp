#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
struct Ears
{
    std::vector<float> left, right;
};

// The ear signals of one unit fed with a constant 1 (a step).
Ears stepResponse (OutputLayout layout, int unit, double sampleRate = 48000.0, int n = 4800)
{
    BinauralPreview preview;
    preview.prepare (sampleRate, layout);
    std::vector<std::vector<float>> in (maxEngineChannels, std::vector<float> (static_cast<size_t> (n), 0.0f));
    in[static_cast<size_t> (unit)].assign (static_cast<size_t> (n), 1.0f);
    std::vector<const float*> pointers;
    for (auto& ch : in)
        pointers.push_back (ch.data());
    Ears ears { std::vector<float> (static_cast<size_t> (n)), std::vector<float> (static_cast<size_t> (n)) };
    preview.process (pointers.data(), channelCountForLayout (layout), n, ears.left.data(), ears.right.data());
    return ears;
}

double magnitudeAt (const BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}
} // namespace

TEST (BinauralPreview, HeadModelGainsDelaysAndShadow)
{
    // Centre: 0.65 * 0.8 on both ears, no delay.
    const auto centre = stepResponse (OutputLayout::surround5_1, 2);
    EXPECT_NEAR (centre.left[0], 0.65 * 0.8, 1e-6);
    EXPECT_NEAR (centre.right[0], 0.65 * 0.8, 1e-6);

    // 7.1.2 top left at -90 degrees, 45 up: input gain 0.92, near ear 1.0 * 0.8, far ear
    // 0.3 * 0.8, 0.65 ms (31.2 samples) late and low-passed. At DC the presence filter and
    // the shadow pass unchanged.
    const auto side = stepResponse (OutputLayout::surround7_1_2, 8);
    EXPECT_NEAR (side.left.back(), 0.92 * 1.0 * 0.8, 1e-5);
    EXPECT_NEAR (side.right.back(), 0.92 * 0.3 * 0.8, 1e-5);
    EXPECT_NE (side.left[0], 0.0f);
    EXPECT_EQ (side.right[30], 0.0f);
    EXPECT_NE (side.right[31], 0.0f);
    // The far ear rises through a 1400 Hz one-pole with 85 % weight, the near ear at once.
    EXPECT_LT (side.right[32] / side.right.back(), 0.5f);
}

// The new beds' speakers fold by their directions with the rules of the first ones: the wides of
// 9.1.6 at +-60 degrees, the top-middle pair at +-90 and 45 up, the 5.x surround pair at +-110.
TEST (BinauralPreview, NewSpeakersFoldByTheirDirections)
{
    struct Case { OutputLayout layout; int unit; double azimuth; bool elevated; };
    const Case cases[] = {
        { OutputLayout::surround9_1_6, 8, -60.0, false },   { OutputLayout::surround9_1_6, 9, 60.0, false },
        { OutputLayout::surround9_1_6, 12, -90.0, true },   { OutputLayout::surround9_1_6, 13, 90.0, true },
        { OutputLayout::surround9_1_6, 15, 135.0, true },   { OutputLayout::surround7_1_6, 11, 90.0, true },
        { OutputLayout::surround5_1_4, 5, 110.0, false },   { OutputLayout::surround7_0_2, 7, -90.0, true },
        { OutputLayout::surround5_0, 3, -110.0, false },    { OutputLayout::surround7_0, 6, 150.0, false },
    };
    for (const auto& c : cases)
    {
        // At DC the presence lift and the shadow pass unchanged: the steady ear levels are the
        // input gain times the ear gains of the direction.
        const auto ears = stepResponse (c.layout, c.unit);
        const double input = c.elevated ? 0.92 : 1.0;
        const double p = std::sin (c.azimuth * pi / 180.0);
        EXPECT_NEAR (ears.left.back(), input * (0.7 * (1.0 - p) / 2.0 + 0.3) * 0.8, 1e-5) << layoutName (c.layout) << " " << c.unit;
        EXPECT_NEAR (ears.right.back(), input * (0.7 * (1.0 + p) / 2.0 + 0.3) * 0.8, 1e-5) << layoutName (c.layout) << " " << c.unit;
        // The far ear hears it 0.65 ms times the sine of the direction later.
        const int farDelay = static_cast<int> (std::fabs (p) * 0.00065 * 48000.0);
        const auto& far = p < 0.0 ? ears.right : ears.left;
        EXPECT_EQ (far[static_cast<size_t> (farDelay - 1)], 0.0f) << layoutName (c.layout) << " " << c.unit;
        EXPECT_NE (far[static_cast<size_t> (farDelay + 1)], 0.0f) << layoutName (c.layout) << " " << c.unit;
    }

    // The LFE of 9.1.6 never folds; every other unit of it does.
    BinauralPreview preview;
    preview.prepare (48000.0, OutputLayout::surround9_1_6);
    for (int unit = 0; unit < 16; ++unit)
        EXPECT_EQ (preview.getChannel (unit).active, unit != 3) << unit;
}

TEST (BinauralPreview, UnitGeometry)
{
    ZoneEngine engine = makeEngine (OutputLayout::surround7_1_2, {}, 44100.0);
    const auto& preview = engine.getBinauralPreview();
    const auto& top = preview.getChannel (9); // +90 degrees, 45 up
    EXPECT_NEAR (top.leftDelay, 0.00065 * 44100.0 + 1.0, 1e-9);
    EXPECT_DOUBLE_EQ (top.rightDelay, 1.0);
    EXPECT_NEAR (top.leftShadow, 0.85, 1e-12);
    EXPECT_EQ (top.rightShadow, 0.0);
    EXPECT_EQ (top.inputGain, 0.92f);
    EXPECT_NEAR (top.shadowCoefficient, 1.0 - std::exp (-2.0 * pi * 1400.0 / 44100.0), 1e-12);
    EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (top.elevationFilter, 7500.0, 44100.0)), 4.0, 1e-9);
    EXPECT_NEAR (magnitudeAt (preview.getChannel (0).elevationFilter, 7500.0, 44100.0), 1.0, 1e-12);
    EXPECT_FALSE (preview.getChannel (3).active); // LFE
    EXPECT_TRUE (preview.getChannel (8).active);
    EXPECT_FALSE (preview.getChannel (10).active); // beyond 7.1.2
}

TEST (BinauralPreview, FoldDownReplacesTheLayoutAfterTheFade)
{
    for (const auto layout : { OutputLayout::surround7_1_4, OutputLayout::surround9_1_6 })
    {
        SCOPED_TRACE (layoutName (layout));
        const int channels = channelCountForLayout (layout);
        EngineSettings s;
        s.binauralPreview = true;
        auto engine = makeEngine (layout, s, 48000.0, 960);
        TestBuffer buffer (channels, 960);
        buffer.fillNoise (0.3f, 3);
        engine.processBlock (buffer.data(), channels, 960);
        EXPECT_NEAR (engine.getBinauralMix(), 1.0 - std::exp (-1.0), 1e-12); // 20 ms per chunk of 960
        EXPECT_TRUE (engine.getMeters().binauralActive);

        for (int block = 0; block < 50; ++block)
        {
            buffer.fillNoise (0.3f, 100u + static_cast<uint32_t> (block));
            engine.processBlock (buffer.data(), channels, 960);
        }
        EXPECT_GT (buffer.energy (0), 1.0);
        EXPECT_GT (buffer.energy (1), 1.0);
        for (int ch = 2; ch < channels; ++ch)
            EXPECT_EQ (buffer.energy (ch), 0.0) << ch;

        // Off again: the mix falls back below the flag's 0.02 within a few chunks.
        s.binauralPreview = false;
        engine.setSettings (s);
        for (int block = 0; block < 5; ++block)
            engine.processBlock (buffer.data(), channels, 960);
        EXPECT_FALSE (engine.getMeters().binauralActive);
    }
}

TEST (BinauralPreview, LfeNeverEntersTheFoldDown)
{
    EngineSettings s;
    s.binauralPreview = true;
    s.lfeMode = 1;
    auto engine = makeEngine (OutputLayout::surround5_1, s, 48000.0, 960);
    TestBuffer buffer (6, 960);
    for (int block = 0; block < 60; ++block)
    {
        buffer.clear();
        buffer.fillNoiseChannel (3, 0.9f, 7u + static_cast<uint32_t> (block));
        engine.processBlock (buffer.data(), 6, 960);
    }
    EXPECT_EQ (buffer.energy (0), 0.0);
    EXPECT_EQ (buffer.energy (1), 0.0);
}

TEST (BinauralPreview, MonoStaysUnchangedButReportsThePreview)
{
    EngineSettings s;
    auto plain = makeEngine (OutputLayout::mono, s);
    s.binauralPreview = true;
    auto preview = makeEngine (OutputLayout::mono, s);
    TestBuffer a (1, 4096);
    a.fillNoise (0.5f, 12);
    TestBuffer b = a;
    plain.processBlock (a.data(), 1, 4096);
    preview.processBlock (b.data(), 1, 4096);
    for (int j = 0; j < 4096; ++j)
        ASSERT_EQ (a.channel (0)[j], b.channel (0)[j]);
    EXPECT_TRUE (preview.getMeters().binauralActive);
}
