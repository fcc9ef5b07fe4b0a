/*
 * Plays a fixed noise pattern through the engine and checks two running sums per output channel
 * against stored numbers. A test describes its run as a Scenario, render() builds the engine and
 * plays the blocks through one buffer in place, and expectFingerprints() compares the sums it
 * returns. The noise seeds follow from the block and channel index, so a run repeats exactly. The
 * stored numbers hold for the preset values, the pattern in render() and the defaults of
 * makeEngine() together, so a change to one of these can call for new numbers.
 */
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
    // Samples per processBlock() call, which may exceed the 512 that makeEngine() prepares for.
    int hostBlock;
    int blocks;
    bool moveSettings; // from half way a pre-delay, the room size and a decay glide to new values
};

std::vector<Fingerprint> render (const Scenario& scenario)
{
    const int channels = channelCountForLayout (scenario.layout);
    auto settings = scenario.settings;
    auto engine = makeEngine (scenario.layout, settings);
    TestBuffer buffer (channels, scenario.hostBlock);
    std::vector<Fingerprint> prints (static_cast<size_t> (channels), Fingerprint { 0.0, 0.0 });
    // The last sample of each channel outlives the block, so the neighbour sum also covers the
    // step from one block to the next. Starting at 0 makes the very first product 0.
    std::vector<float> previous (static_cast<size_t> (channels), 0.0f);

    // Eight blocks of noise are followed by four of silence. A multiple of 5 is loud only inside a
    // burst: block 5 gets 0.5, but block 10 falls in the gap (10 % 12 = 10) and is cleared.
    for (int b = 0; b < scenario.blocks; ++b)
    {
        // Bursts and gaps, with louder blocks now and then to move the ducker.
        if (b % 12 < 8)
            buffer.fillNoise (b % 5 == 0 ? 0.5f : 0.08f, 1000u + static_cast<uint32_t> (b) * 31u);
        else
            buffer.clear();
        // The move comes before setSettings(), so block blocks / 2 is the first to use it: of 96
        // blocks, 0 to 47 play the old values and 48 to 95 the new ones.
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
                // The buffer now holds the engine's output; the next pass refills or clears it, so
                // output never returns as input.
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
    // A wrong channel count is reported but does not end the test, so the loop stops at the
    // shorter list.
    EXPECT_EQ (actual.size(), expected.size());
    for (size_t c = 0; c < std::min (actual.size(), expected.size()); ++c)
    {
        // The tolerance is one millionth of the channel's energy. For a channel expected to be
        // silent the floor leaves 1e-18, so even a faint leak fails.
        const double scale = std::max (expected[c].energy, 1e-12);
        EXPECT_NEAR (actual[c].energy, expected[c].energy, 1e-6 * scale) << "channel " << c;
        // The neighbour sum is also measured against the energy, because it can lie near zero:
        // -0.0076 beside an energy of 4.86 would get a needlessly tight window from its own size.
        EXPECT_NEAR (actual[c].neighbour, expected[c].neighbour, 1e-6 * scale) << "channel " << c;
    }
    // HasFailure() looks at the whole running test, so after one failed scenario the later ones in
    // that test print their values too. With 17 significant digits a double reads back unchanged.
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
    // The sums of channels 2 to 11 equal those of the 48-block run in
    // SettledHalvesOfTheMovingScenarios, so these channels add nothing in the second half, while
    // channels 0 and 1 go on growing.
    expectFingerprints ({ OutputLayout::surround7_1_4, allFeatures(), 512, 96, true }, {
        { 740.66810397064978, 100.8315172607924 },
        { 721.00512398267097, 114.93866371417965 },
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
        { 183.89242032486629, 25.614050971084211 },
        { 187.36675975954722, 26.318426097414306 },
    });
}

TEST (EngineReference, FiveOneWithTheLfePassedDry)
{
    // Channel 3 stays close to its input: 16 loud and 64 soft blocks of 256 uniform samples carry
    // about 341 + 35 = 376 of energy, against 368 here. Its small neighbour sum also fits white
    // noise.
    expectFingerprints ({ OutputLayout::surround5_1, lfePassedDry(), 256, 120, true }, {
        { 182.95543247448865, 30.103919746345081 },
        { 186.65287107091964, 25.751130406486062 },
        { 182.16668629626304, 25.094380576561207 },
        { 368.33629497255373, 5.2903324270907408 },
        { 146.24796618053975, 7.2843593099240422 },
        { 150.30592137298524, 6.0457763815722299 },
    });
}

// The scenarios above up to the block where their settings move: nothing has glided yet, so
// these are the settled sound, pinned to fingerprints taken before any control could glide.
TEST (EngineReference, SettledHalvesOfTheMovingScenarios)
{
    // The block counts must stay half of those above (48 of 96, 20 of 40, 60 of 120), or these
    // runs would no longer end just before the move.
    expectFingerprints ({ OutputLayout::surround7_1_4, allFeatures(), 512, 48, false }, {
        { 324.36244903856425, 42.796629865795133 },
        { 316.97662632898857, 51.476555010090131 },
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
    expectFingerprints ({ OutputLayout::stereo, factoryPresets()[0].settings, 700, 20, false }, {
        { 108.12293100504191, 15.531199024630707 },
        { 109.43810012180225, 17.215537071358341 },
    });
    expectFingerprints ({ OutputLayout::surround5_1, lfePassedDry(), 256, 60, false }, {
        { 88.938657550401999, 14.175585728458222 },
        { 90.628710479314606, 9.9708371123037249 },
        { 86.844433172928447, 10.105219117584312 },
        { 181.75042911571123, -1.2140846977519104 },
        { 72.257966927789568, 4.1688012414822895 },
        { 75.27611496023178, 4.9226005969203914 },
    });
}
