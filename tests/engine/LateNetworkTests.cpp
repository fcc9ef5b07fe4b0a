#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
ZoneLateNetwork makeNetwork (int zone, ZoneSettings settings = {}, float roomSize = 1.0f, double sampleRate = 48000.0)
{
    ZoneLateNetwork network;
    network.prepare (sampleRate, zone);
    network.update (settings, roomSize);
    return network;
}

const int baseLengths[8] = { 1559, 1861, 2039, 2203, 2423, 2659, 2887, 3121 };
} // namespace

TEST (LateNetwork, FrontLinesAndGainsAt48k)
{
    const auto network = makeNetwork (0);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_DOUBLE_EQ (network.getTargetDelay (k), baseLengths[k]) << k;
        EXPECT_DOUBLE_EQ (network.getCurrentDelay (k), baseLengths[k]) << k;
        if (k > 0)
            EXPECT_LT (network.getFeedbackGain (k), network.getFeedbackGain (k - 1));
    }
    EXPECT_NEAR (network.getFeedbackGain (0), 0.91417, 5e-6);
    EXPECT_NEAR (network.getFeedbackGain (7), 0.83555, 5e-6);
    EXPECT_EQ (network.getLineSize(), 8192);
    EXPECT_EQ (makeNetwork (3, {}, 1.0f, 96000.0).getLineSize(), 16384);
}

TEST (LateNetwork, SeededFrontConstants)
{
    const auto network = makeNetwork (0);
    EXPECT_EQ (network.getInputSign (0), -1.0f);
    EXPECT_NEAR (network.getLfoPhase (0), 0.22346, 5e-6);
    EXPECT_NEAR (network.getLfoRate (0) * 48000.0, 0.15496, 5e-6);
    EXPECT_NEAR (network.getLfoDepth (0) / 48.0, 0.57552, 5e-6);

    const float row0[4] = { 0.42580f, 0.02433f, -0.12291f, -0.57262f };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (network.getOutputTap (0, k), row0[k], 5e-6) << k;

    for (int zone = 0; zone < 4; ++zone)
    {
        const auto other = makeNetwork (zone);
        for (int r = 0; r < 4; ++r)
        {
            double squared = 0.0;
            for (int k = 0; k < 8; ++k)
                squared += static_cast<double> (other.getOutputTap (r, k)) * other.getOutputTap (r, k);
            EXPECT_NEAR (squared, 1.0, 1e-6);
        }
        if (zone > 0)
            EXPECT_NE (other.getLfoPhase (0), network.getLfoPhase (0)); // zones decorrelate
    }
}

TEST (LateNetwork, ZoneScalesAndLimits)
{
    // Rear lines are 1.128 times longer.
    EXPECT_DOUBLE_EQ (makeNetwork (2).getTargetDelay (7), 3121.0 * 1.128);

    ZoneSettings longDecay;
    longDecay.decay = 30.0f;
    ZoneSettings twelve;
    twelve.decay = 12.0f;
    EXPECT_DOUBLE_EQ (makeNetwork (0, longDecay).getFeedbackGain (3), makeNetwork (0, twelve).getFeedbackGain (3));
    EXPECT_DOUBLE_EQ (makeNetwork (1, {}, 0.3f).getTargetDelay (2), makeNetwork (1, {}, 0.5f).getTargetDelay (2));

    ZoneSettings dull;
    dull.highCut = 100.0f;
    EXPECT_NEAR (makeNetwork (0, dull).getDampingCoefficient(), 1.0 - std::exp (-2.0 * pi * 1200.0 / 48000.0), 1e-15);
    ZoneSettings bright;
    bright.highCut = 20000.0f;
    EXPECT_NEAR (makeNetwork (0, bright).getDampingCoefficient(), 1.0 - std::exp (-2.0 * pi * 16000.0 / 48000.0), 1e-15);
}

TEST (LateNetwork, InputWeightsPerLayout)
{
    struct Case { OutputLayout layout; int zone; std::vector<float> weights; };
    const Case cases[] = {
        { OutputLayout::mono, 0, { 1.0f } },
        { OutputLayout::stereo, 0, { 0.5f, 0.5f } },
        { OutputLayout::surround5_1, 0, { 0.265625f, 0.265625f, 0.46875f, 0.0f, 0.0f, 0.0f } },
        { OutputLayout::surround5_1, 1, { 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f } },
        { OutputLayout::surround7_1_4, 3, { 0, 0, 0, 0, 0, 0, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f } },
        { OutputLayout::surround7_1_4, 2, { 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto engine = makeEngine (c.layout);
        for (size_t ch = 0; ch < c.weights.size(); ++ch)
            EXPECT_FLOAT_EQ (engine.getZoneWeight (c.zone, static_cast<int> (ch)), c.weights[ch]) << layoutName (c.layout) << " ch " << ch;
    }
    const auto engine = makeEngine (OutputLayout::surround7_1_4);
    for (int zone = 0; zone < 4; ++zone)
        EXPECT_EQ (engine.getZoneWeight (zone, 3), 0.0f); // the LFE feeds no network
}

TEST (LateNetwork, DryWetChangesLeaveTheNetworkAlone)
{
    auto s = wetOnlySettings();
    auto engine = makeEngine (OutputLayout::stereo, s);
    TestBuffer buffer (2, 64);
    engine.processBlock (buffer.data(), 2, 64);
    const double gain = engine.getLateNetwork (0).getFeedbackGain (4);
    s.dryWet = 10.0f;
    engine.setSettings (s);
    engine.processBlock (buffer.data(), 2, 64);
    EXPECT_EQ (engine.getLateNetwork (0).getFeedbackGain (4), gain);
    EXPECT_EQ (engine.getLateNetwork (0).getTargetDelay (4), 2423.0);
}

// The late tail falls by 60 dB in the zone's decay time. The damping filters lose nothing at
// low frequencies, so the slowest part of the tail follows the design decay; the damped highs
// make the broadband slope a little steeper (about 6 % short with the brightest damping), hence
// the 10 % window. A wrong gain exponent or a unit slip is off by far more.
TEST (LateNetwork, ImpulseTailDecaysAtTheZoneDecayTime)
{
    for (float decay : { 1.0f, 3.0f })
    {
        auto s = wetOnlySettings();
        s.erCrossfeed = s.lateCrossfeed = 0.0f;
        s.zones[0].erLevel = -60.0f;
        s.zones[0].decay = decay;
        s.zones[0].highCut = 20000.0f;
        s.zones[0].lowCut = 20.0f;
        s.zones[0].preDelayL = s.zones[0].preDelayR = 0.0f;
        auto engine = makeEngine (OutputLayout::mono, s, 48000.0, 480);

        // Window energies of 10 ms blocks after an impulse.
        const int blocks = static_cast<int> (decay * 100.0f);
        std::vector<double> windowDb;
        TestBuffer buffer (1, 480);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            if (b == 0)
                buffer.channel (0)[0] = 1.0f;
            engine.processBlock (buffer.data(), 1, 480);
            windowDb.push_back (toDb (buffer.energy (0) + 1e-30));
        }

        // Least-squares slope over the stretch from 20 % to 80 % of the decay time.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int count = 0;
        for (int b = blocks / 5; b < blocks * 4 / 5; ++b)
        {
            const double t = b * 0.01;
            sx += t;
            sy += windowDb[static_cast<size_t> (b)];
            sxx += t * t;
            sxy += t * windowDb[static_cast<size_t> (b)];
            ++count;
        }
        const double slopeDbPerSecond = (count * sxy - sx * sy) / (count * sxx - sx * sx);
        const double measuredT60 = -60.0 / slopeDbPerSecond;
        EXPECT_NEAR (measuredT60, decay, 0.10 * decay) << "decay " << decay << " measured " << measuredT60;
    }
}

// A new room size crossfades every line from its old length to its new one over 50 ms; a size
// that arrives meanwhile waits for that crossfade and is then crossfaded to. Lengths never slide
// (a sliding line would raise or lower the pitch of the whole tail), and the last crossfade
// ends on exactly the lengths and gains of a network set to that size from the start.
TEST (LateNetwork, RoomSizeCrossfadesAndTakesALaterSizeAfterIt)
{
    auto network = makeNetwork (0);
    float noise[1200];
    uint32_t state = 1u;
    for (auto& x : noise)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float> (static_cast<int32_t> (state >> 8)) * 1.0e-8f;
    }
    float outputs[2][1200];
    float* rows[2] = { outputs[0], outputs[1] };
    auto run = [&] (int chunks) {
        for (int c = 0; c < chunks; ++c)
            network.process (noise, 1200, rows, 2);
    };
    run (2);

    network.update ({}, 1.5f);
    EXPECT_TRUE (network.lengthsMoving());
    for (int k = 0; k < 8; ++k)
        EXPECT_DOUBLE_EQ (network.getCurrentDelay (k), baseLengths[k] * 1.5) << k; // the length faded in
    run (1); // half way

    network.update ({}, 0.5f);
    EXPECT_DOUBLE_EQ (network.getCurrentDelay (7), 3121.0 * 1.5); // the crossfade under way goes on
    EXPECT_DOUBLE_EQ (network.getTargetDelay (7), 3121.0 * 0.5);
    run (1); // the first crossfade ends and the second begins
    EXPECT_TRUE (network.lengthsMoving());
    EXPECT_DOUBLE_EQ (network.getCurrentDelay (7), 3121.0 * 0.5);
    run (2);
    EXPECT_FALSE (network.lengthsMoving());
    EXPECT_FALSE (network.isGliding());

    const auto fresh = makeNetwork (0, {}, 0.5f);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ (network.getCurrentDelay (k), fresh.getCurrentDelay (k)) << k;
        EXPECT_EQ (network.getFeedbackGain (k), fresh.getFeedbackGain (k)) << k;
    }
}
