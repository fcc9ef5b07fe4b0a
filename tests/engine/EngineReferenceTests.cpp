#include "EngineTestSupport.h"
#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

// Fixed renders of the whole engine, compared with fingerprints taken from its plain
// one-channel-at-a-time form. A reordered sum, a swapped lane or a wrong tap changes them far
// beyond the tolerance; a last-bit difference of the maths library does not.
namespace
{
struct Fingerprint
{
    double energy;    // sum of x[j]^2
    double neighbour; // sum of x[j] * x[j - 1]: moves with the spectrum
};

struct Scenario
{
    OutputLayout layout;
    EngineSettings settings;
    int hostBlock;
    int blocks;
    bool moveSettings; // a pre-delay glide, a new room size and a new decay half way
};

std::vector<Fingerprint> render (const Scenario& scenario)
{
    const int channels = channelCountForLayout (scenario.layout);
    auto settings = scenario.settings;
    auto engine = makeEngine (scenario.layout, settings);
    TestBuffer buffer (channels, scenario.hostBlock);
    std::vector<Fingerprint> prints (static_cast<size_t> (channels), Fingerprint { 0.0, 0.0 });
    std::vector<float> previous (static_cast<size_t> (channels), 0.0f);

    for (int b = 0; b < scenario.blocks; ++b)
    {
        // Bursts and gaps, with louder blocks now and then to move the ducker.
        if (b % 12 < 8)
            buffer.fillNoise (b % 5 == 0 ? 0.5f : 0.08f, 1000u + static_cast<uint32_t> (b) * 31u);
        else
            buffer.clear();
        if (scenario.moveSettings && b == scenario.blocks / 2)
        {
            settings.zones[1].preDelayR = 55.0f;
            settings.roomSize = 1.2f;
            settings.zones[3].decay = 4.0f;
        }
        engine.setSettings (settings);
        engine.processBlock (buffer.data(), channels, scenario.hostBlock);

        for (int c = 0; c < channels; ++c)
        {
            auto& p = prints[static_cast<size_t> (c)];
            auto& last = previous[static_cast<size_t> (c)];
            for (int j = 0; j < scenario.hostBlock; ++j)
            {
                const double x = buffer.channel (c)[j];
                p.energy += x * x;
                p.neighbour += x * last;
                last = buffer.channel (c)[j];
            }
        }
    }
    return prints;
}

void expectFingerprints (const Scenario& scenario, const std::vector<Fingerprint>& expected)
{
    const auto actual = render (scenario);
    EXPECT_EQ (actual.size(), expected.size());
    for (size_t c = 0; c < std::min (actual.size(), expected.size()); ++c)
    {
        const double scale = std::max (expected[c].energy, 1e-12);
        EXPECT_NEAR (actual[c].energy, expected[c].energy, 1e-6 * scale) << "channel " << c;
        EXPECT_NEAR (actual[c].neighbour, expected[c].neighbour, 1e-6 * scale) << "channel " << c;
    }
    if (::testing::Test::HasFailure()) // the actual fingerprints, ready to compare or paste

        for (const auto& p : actual)
            std::printf ("{ %.17g, %.17g },\n", p.energy, p.neighbour);
}

EngineSettings allFeatures()
{
    auto s = factoryPresets()[4].settings;
    s.clarityGuard = true;
    s.clarityThreshold = 12.0f;
    s.binauralPreview = true;
    return s;
}

EngineSettings guardOnly()
{
    auto s = factoryPresets()[1].settings;
    s.clarityGuard = true;
    s.clarityThreshold = 20.0f;
    return s;
}

EngineSettings lfePassedDry()
{
    auto s = factoryPresets()[2].settings;
    s.lfeMode = 1;
    return s;
}
} // namespace

TEST (EngineReference, SevenOneFourWithGuardAndBinaural)
{
    expectFingerprints ({ OutputLayout::surround7_1_4, allFeatures(), 512, 96, true }, {
        { 740.65422429466628, 102.00796385764058 },
        { 720.36354663020018, 114.54651747072676 },
        { 4.8623044650544207, -0.0075712118986747652 },
        { 0, 0 },
        { 4.7513751882764375, 0.070578728196353524 },
        { 4.8926650066837185, 0.56347224617066116 },
        { 5.0489399555825445, 0.11874876207506839 },
        { 5.1266868823317466, 0.45292545269723733 },
        { 5.1636129436650302, -0.1198065784046788 },
        { 4.8346068287615909, -0.057744727820815002 },
        { 4.8126641227507498, 0.16065320022959947 },
        { 5.1339234415266697, 0.6459365034835628 },
    });
}

TEST (EngineReference, SevenOneFourWithGuard)
{
    expectFingerprints ({ OutputLayout::surround7_1_4, guardOnly(), 512, 48, false }, {
        { 171.56251085367597, 14.602406038751571 },
        { 177.23095886724496, 13.368281815757705 },
        { 172.87008927586194, 10.539911055733452 },
        { 0, 0 },
        { 149.81715266997449, 4.0438381357054123 },
        { 149.36412149968444, 5.198946395110231 },
        { 150.78725385933197, 1.1257212295732655 },
        { 151.04236625540642, 3.7163954036615179 },
        { 146.47813363484812, -1.6736957669696635 },
        { 147.02028804557398, 2.019219327340847 },
        { 150.19420285168459, 1.6083153138075841 },
        { 154.33418446639806, 8.6624803189918929 },
    });
}

TEST (EngineReference, StereoInHostBlocksLongerThanPrepared)
{
    expectFingerprints ({ OutputLayout::stereo, factoryPresets()[0].settings, 700, 40, true }, {
        { 180.75306365275773, 24.951719605723977 },
        { 185.77231045842132, 25.771578059506869 },
    });
}

TEST (EngineReference, FiveOneWithTheLfePassedDry)
{
    expectFingerprints ({ OutputLayout::surround5_1, lfePassedDry(), 256, 120, true }, {
        { 182.10229596481784, 29.84315437219411 },
        { 183.43506834142605, 24.194963691654944 },
        { 181.69577423358118, 25.388026206317324 },
        { 368.33629497255373, 5.2903324270907408 },
        { 146.4097786766313, 7.430602569892172 },
        { 150.20746062900656, 5.9287072748610088 },
    });
}
