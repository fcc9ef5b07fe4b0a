#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Feeds the estimator a 1 kHz tone on both taps with a chosen early/late level difference,
// so the band filters pass both alike and the estimate settles on that difference.
void driveEstimate (ClarityGuard& guard, const EngineSettings& s, double estimateDb, double seconds)
{
    const double lateAmplitude = 0.1;
    const double earlyAmplitude = lateAmplitude * std::pow (10.0, estimateDb / 20.0);
    const int chunks = static_cast<int> (seconds * 100.0);
    int t = 0;
    for (int c = 0; c < chunks; ++c)
    {
        guard.beginChunk (s);
        for (int j = 0; j < 480; ++j, ++t)
        {
            const double x = std::sin (2.0 * pi * 1000.0 * t / 48000.0);
            guard.measure (earlyAmplitude * x, lateAmplitude * x);
        }
        guard.endChunk (s, 480, 48000.0);
    }
}

ClarityGuard makeGuard()
{
    ClarityGuard guard;
    guard.prepare (48000.0);
    guard.reset();
    return guard;
}
} // namespace

TEST (ClarityGuard, ReductionGrowsWithShortfallUpToTheMaximum)
{
    struct Case { float threshold, maximum; double estimate, reductionDb; };
    const Case cases[] = {
        { 4.0f, 6.0f, -1.0, 4.0 },   { 4.0f, 6.0f, -10.0, 6.0 }, { 4.0f, 6.0f, 5.0, 0.0 },
        { 4.0f, 20.0f, -20.0, 12.0 }, { 4.0f, -3.0f, -10.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        EngineSettings s;
        s.clarityThreshold = c.threshold;
        s.clarityDuck = c.maximum;
        EXPECT_NEAR (ClarityGuard::reductionDb (s, c.estimate), c.reductionDb, 1e-12) << c.estimate << " " << c.maximum;
    }
}

TEST (ClarityGuard, SteadyEstimateSetsTargetAndGain)
{
    EngineSettings s;
    s.clarityGuard = true;
    auto guard = makeGuard();
    driveEstimate (guard, s, -1.0, 3.0);
    EXPECT_NEAR (guard.getEstimate(), -1.0, 0.01);
    EXPECT_NEAR (guard.getGuardTarget(), 0.63096, 2e-4);
    EXPECT_NEAR (guard.getGuardGain(), 0.63096, 2e-4);
    EXPECT_TRUE (guard.isEngaged (s));
    EXPECT_NEAR (guard.guardGainDb(), -4.0, 0.01);

    // Switching the guard off lets the gain recover towards 1 with 400 ms.
    s.clarityGuard = false;
    driveEstimate (guard, s, -1.0, 0.4);
    EXPECT_NEAR (1.0 - guard.getGuardGain(), (1.0 - 0.63096) * std::exp (-1.0), 2e-3);
    EXPECT_FALSE (guard.isEngaged (s));
}

TEST (ClarityGuard, EngagedOnlyBelowGain0995)
{
    EngineSettings s;
    s.clarityGuard = true;
    s.clarityThreshold = 4.0f;
    // Gains 0.996 and 0.994 need reductions of 0.0348 and 0.0523 dB.
    for (double gain : { 0.996, 0.994 })
    {
        auto guard = makeGuard();
        const double reduction = -20.0 * std::log10 (gain);
        driveEstimate (guard, s, 4.0 - reduction / 0.8, 3.0);
        EXPECT_NEAR (guard.getGuardGain(), gain, 3e-4);
        EXPECT_EQ (guard.isEngaged (s), gain < 0.995);
    }
}

TEST (ClarityGuard, DucksOnlySurroundAndHeight)
{
    auto s = wetOnlySettings();
    s.clarityThreshold = 12.0f;
    s.clarityDuck = 12.0f;
    for (auto& z : s.zones)
    {
        z.erLevel = -24.0f;
        z.lateLevel = 12.0f;
    }
    auto open = makeEngine (OutputLayout::surround7_1_4, s);
    s.clarityGuard = true;
    auto guarded = makeEngine (OutputLayout::surround7_1_4, s);

    TestBuffer a (12, 48000);
    a.fillNoise (0.2f, 17);
    TestBuffer b = a;
    open.processBlock (a.data(), 12, 48000);
    guarded.processBlock (b.data(), 12, 48000);

    EXPECT_TRUE (guarded.getMeters().guardEngaged);
    EXPECT_LT (guarded.getMeters().guardGainDb, -6.0f);
    EXPECT_LT (guarded.getMeters().c80Db, 0.0f);
    EXPECT_EQ (guarded.getMeters().c80Db, open.getMeters().c80Db); // the taps precede the duck
    for (int ch = 0; ch < 12; ++ch)
    {
        const bool ducked = ch == 4 || ch == 5 || ch >= 8;
        bool same = true;
        for (int j = 0; j < 48000 && same; ++j)
            same = exactlyEqual (a.channel (ch)[j], b.channel (ch)[j]);
        EXPECT_EQ (same, ! ducked) << "channel " << ch;
    }

    // Bypass, once its crossfade is over, reports the estimate but no guard action.
    s.bypass = true;
    guarded.setSettings (s);
    guarded.processBlock (b.data(), 12, 1024);
    guarded.processBlock (b.data(), 12, 512);
    EXPECT_FALSE (guarded.getMeters().guardEngaged);
    EXPECT_EQ (guarded.getMeters().guardGainDb, 0.0f);
    EXPECT_EQ (guarded.getMeters().c80Db, static_cast<float> (guarded.getClarityGuard().getEstimate()));
}

TEST (ClarityGuard, NoWetMeansNoEstimateAndNoDuck)
{
    EngineSettings s;
    s.dryWet = 0.0f;
    s.clarityGuard = true;
    s.clarityThreshold = 12.0f;
    auto engine = makeEngine (OutputLayout::surround7_1_4, s);
    TestBuffer buffer (12, 24000);
    buffer.fillNoise (0.3f, 5);
    engine.processBlock (buffer.data(), 12, 24000);
    EXPECT_FALSE (engine.getClarityGuard().isEstimateValid());
    EXPECT_EQ (engine.getMeters().c80Db, 36.0f);
    EXPECT_EQ (engine.getClarityGuard().getGuardGain(), 1.0);
    EXPECT_FALSE (engine.getMeters().guardEngaged);
}

// The running estimate against C80 worked out offline from the engine's own impulse responses.
// With no pre-delay the mean output of the active channels is exactly the mean of the early and
// late clarity taps, and with independent white noise of equal power on every input the tap
// energies are the summed band energies of each input's impulse response. The early and late
// responses are taken apart by turning the other part down to -60 dB (a 1e-6 energy leak).
// The estimate is a 250 ms average of noise-driven energies, about +-0.2 dB from chunk to chunk;
// averaging the last two seconds of readings leaves well under 0.5 dB (about 0.06 dB here).
TEST (ClarityEstimate, AgreesWithOfflineC80FromTheImpulseResponse)
{
    EngineSettings base;
    base.duckerOn = false;
    base.dryWet = 40.0f;
    for (auto& z : base.zones)
    {
        z.preDelayL = z.preDelayR = 0.0f;
        z.decay = 1.2f;
    }
    const auto layout = OutputLayout::surround5_1;
    const int channels = 6;
    const int irLength = 96000;

    auto bandEnergyOfImpulseResponses = [&] (const EngineSettings& s) {
        const auto highPass = makeHighPass (48000.0, 500.0, butterworthQ);
        const auto lowPass = makeLowPass (48000.0, 2000.0, butterworthQ);
        double total = 0.0;
        for (int input = 0; input < channels; ++input)
        {
            if (input == 3)
                continue; // the LFE feeds nothing
            auto engine = makeEngine (layout, s, 48000.0, 4800);
            TestBuffer buffer (channels, irLength);
            buffer.channel (input)[0] = 1.0f;
            engine.processBlock (buffer.data(), channels, irLength);
            BiquadState hp, lp;
            for (int j = 0; j < irLength; ++j)
            {
                double mean = 0.0;
                for (int c : { 0, 1, 2, 4, 5 })
                    mean += buffer.channel (c)[j];
                const double band = lp.process (lowPass, hp.process (highPass, mean / 5.0));
                total += band * band;
            }
        }
        return total;
    };

    auto earlyOnly = base, lateOnly = base;
    for (auto& z : earlyOnly.zones)
        z.lateLevel = -60.0f;
    for (auto& z : lateOnly.zones)
        z.erLevel = -60.0f;
    lateOnly.dryWet = 100.0f; // the late tap carries 2a, so scale it back below
    const double earlyEnergy = bandEnergyOfImpulseResponses (earlyOnly);
    const double lateEnergy = bandEnergyOfImpulseResponses (lateOnly) * (0.4 * 0.4);
    const double offlineC80 = 10.0 * std::log10 (earlyEnergy / lateEnergy);

    auto engine = makeEngine (layout, base, 48000.0, 480);
    TestBuffer buffer (channels, 480);
    double sum = 0.0;
    int readings = 0;
    for (int block = 0; block < 500; ++block)
    {
        buffer.fillNoise (0.5f, 1000u + static_cast<uint32_t> (block) * 37u);
        engine.processBlock (buffer.data(), channels, 480);
        if (block >= 300)
        {
            sum += engine.getMeters().c80Db;
            ++readings;
        }
    }
    const double runningC80 = sum / readings;
    EXPECT_NEAR (runningC80, offlineC80, 0.5) << "offline " << offlineC80 << " running " << runningC80;
    EXPECT_GT (std::fabs (offlineC80 - 36.0), 10.0); // a real estimate, not the empty reading
}
