#include "AvxKernels.h"
#include "EngineTestSupport.h"
#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Where the processor has AVX2 the engine runs its widest loops through the AVX kernels. They
// must give exactly the bits of the two-lane loops every other processor runs: each case
// renders twice, once with the kernels switched off, and compares every output sample.
namespace
{
struct Case
{
    const char* name;
    OutputLayout layout;
    int preset;
    double sampleRate;
    int hostBlock;
    bool moveRoom; // the room size and every pre-delay glide from a third of the way
    bool fillRoom = false; // Spread and Diffusion glide in from a quarter of the way, and part way back from three quarters
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

std::vector<float> render (const Case& c, bool avxAllowed)
{
    avx::setAllowed (avxAllowed);
    const int channels = channelCountForLayout (c.layout);
    auto settings = factoryPresets()[static_cast<size_t> (c.preset)].settings;
    settings.clarityGuard = c.preset == 4;
    settings.binauralPreview = c.preset == 4;
    auto engine = makeEngine (c.layout, settings, c.sampleRate, c.hostBlock);
    TestBuffer buffer (channels, c.hostBlock);
    std::vector<float> out;
    const int blocks = static_cast<int> (0.6 * c.sampleRate) / c.hostBlock;
    for (int b = 0; b < blocks; ++b)
    {
        if (b % 9 < 6)
            buffer.fillNoise (b % 4 == 0 ? 0.5f : 0.05f, 500u + static_cast<uint32_t> (b) * 17u);
        else
            buffer.clear();
        if (c.moveRoom && b == blocks / 3)
        {
            settings.roomSize = 1.45f;
            for (auto& zone : settings.zones)
                zone.preDelayL = zone.preDelayR = 90.0f;
        }
        if (c.moveRoom && b == 2 * blocks / 3)
            settings.roomSize = 0.55f;
        if (c.fillRoom && b == blocks / 4)
            settings.spread = settings.diffusion = 1.0f;
        if (c.fillRoom && b == 3 * blocks / 4)
        {
            settings.spread = 0.4f;
            settings.diffusion = 0.3f;
        }
        engine.setSettings (settings);
        engine.processBlock (buffer.data(), channels, c.hostBlock);
        for (int ch = 0; ch < channels; ++ch)
            out.insert (out.end(), buffer.channel (ch), buffer.channel (ch) + c.hostBlock);
    }
    avx::setAllowed (true);
    return out;
}

class AvxPath : public ::testing::TestWithParam<Case>
{
};

TEST_P (AvxPath, GivesTheBitsOfTheTwoLaneLoops)
{
    if (! avx::enabled())
        GTEST_SKIP() << "this processor has no AVX2: only the two-lane loops run";
    const auto wide = render (GetParam(), true);
    const auto narrow = render (GetParam(), false);
    ASSERT_EQ (wide.size(), narrow.size());
    size_t firstDifference = wide.size();
    for (size_t i = 0; i < wide.size() && firstDifference == wide.size(); ++i)
        if (std::memcmp (&wide[i], &narrow[i], sizeof (float)) != 0)
            firstDifference = i;
    EXPECT_EQ (firstDifference, wide.size()) << "first different sample (channel-major per block) " << firstDifference;
}

// Block sizes that leave tails of one to three samples after the four-wide loops; rates that
// change the spans and ring sizes; every layout; a room that glides both ways.
INSTANTIATE_TEST_SUITE_P (
    LayoutsRatesAndBlocks, AvxPath,
    ::testing::Values (Case { "mono", OutputLayout::mono, 0, 48000.0, 512, true },
                       Case { "stereo", OutputLayout::stereo, 1, 44100.0, 37, true },
                       Case { "fiveOne", OutputLayout::surround5_1, 2, 48000.0, 64, false },
                       Case { "sevenOne", OutputLayout::surround7_1, 3, 96000.0, 130, true },
                       Case { "sevenOneTwo", OutputLayout::surround7_1_2, 4, 48000.0, 33, true },
                       Case { "sevenOneFour", OutputLayout::surround7_1_4, 0, 48000.0, 512, true },
                       Case { "sevenOneFourSmall", OutputLayout::surround7_1_4, 4, 22050.0, 16, true },
                       Case { "sevenOneFourLowRate", OutputLayout::surround7_1_4, 1, 8000.0, 255, true },
                       // Zones of five and six speakers (more network rows), and more glides at
                       // once than the kernels step side by side.
                       Case { "nineOneSix", OutputLayout::surround9_1_6, 4, 48000.0, 512, true },
                       Case { "sevenOneSix", OutputLayout::surround7_1_6, 2, 44100.0, 61, true },
                       Case { "fiveOneFour", OutputLayout::surround5_1_4, 3, 48000.0, 128, true },
                       Case { "sevenZero", OutputLayout::surround7_0, 1, 48000.0, 100, false },
                       // The room's spread and the lines' diffusion, settled and gliding.
                       Case { "sevenOneFourFilled", OutputLayout::surround7_1_4, 0, 48000.0, 512, true, true },
                       Case { "nineOneSixFilled", OutputLayout::surround9_1_6, 4, 44100.0, 61, false, true },
                       Case { "stereoFilled", OutputLayout::stereo, 3, 96000.0, 130, true, true }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
