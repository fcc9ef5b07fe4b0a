/*
 * Renders 7.1.4 audio through a real processor and measures how much disturbance control changes
 * add to it. render() creates the processor, lets a callback set parameters ahead of every block
 * and collects the twelve output channels, which the tests judge from startBlock on. Sweeps are
 * judged by the energy left above 3 kHz, where a 1 kHz tone has almost none of its own. Switches
 * are judged by the largest sample-to-sample step, set against the same channel's step once
 * settled.
 */
#include "BusLayouts.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

// A few of the engine's control-motion figures once more, as a host produces them: one host
// automation point per block through the parameters, 7.1.4 at 48 kHz in 512-sample blocks, a
// 1 kHz sine at -12 dBFS on every channel, full wet, no ducking.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int startBlock = 188; // about 2 s of steady reverb first

void setParameter (HalvornOrielVaultProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    // A failed ASSERT returns from this helper, not from the test, so an unknown id is reported
    // and the render goes on without the move.
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Every output channel; `atBlock` sets the parameters before each block. The sine has a positive
// peak on the edge of startBlock.
std::vector<std::vector<float>> render (int blocks, const std::function<void (HalvornOrielVaultProcessor&, int)>& atBlock)
{
    HalvornOrielVaultProcessor p;
    const auto bed = juce::AudioChannelSet::create7point1point4();
    p.setBusesLayout (inOut (bed, bed));
    p.prepareToPlay (rate, block);
    setParameter (p, "dryWet", 100.0f);
    setParameter (p, "duckerOn", 0.0f);

    // Makes the sine's argument pi/2 at sample 188 x 512 = 96256. With 48 samples to a period,
    // that sample would otherwise lie a third of the way into a cycle.
    const double phase = juce::MathConstants<double>::halfPi - juce::MathConstants<double>::twoPi * 1000.0 * startBlock * block / rate;
    juce::AudioBuffer<float> buffer (12, block);
    juce::MidiBuffer midi;
    std::vector<std::vector<float>> out (12);
    for (int b = 0; b < blocks; ++b)
    {
        // The block is processed in place, so the input has to be written again each time; b *
        // block + j keeps the sine continuous across blocks.
        for (int c = 0; c < 12; ++c)
            for (int j = 0; j < block; ++j)
                buffer.setSample (c, j, 0.25118864f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (b * block + j) / rate + phase)));
        atBlock (p, b);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 12; ++c)
            out[static_cast<size_t> (c)].insert (out[static_cast<size_t> (c)].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + block);
    }
    return out;
}

// Energy above 3 kHz over all energy from `from` on, in dB (a 16th-order high-pass at 3 kHz).
double energyAbove3kHzDb (const std::vector<float>& x, int from)
{
    constexpr int sections = 8;
    double b0[sections], b1[sections], a1[sections], a2[sections], s1[sections] = {}, s2[sections] = {};
    for (int k = 0; k < sections; ++k)
    {
        // Butterworth Q of each second-order section, from about 0.50 at k = 0 to about 5.1 at k =
        // 7.
        const double q = 1.0 / (2.0 * std::cos ((2 * k + 1) * juce::MathConstants<double>::pi / 32.0));
        const double w0 = juce::MathConstants<double>::twoPi * 3000.0 / rate, alpha = std::sin (w0) / (2.0 * q), a0 = 1.0 + alpha;
        b0[k] = (1.0 + std::cos (w0)) / 2.0 / a0;
        b1[k] = -(1.0 + std::cos (w0)) / a0;
        a1[k] = -2.0 * std::cos (w0) / a0;
        a2[k] = (1.0 - alpha) / a0;
    }
    double high = 0.0, total = 0.0;
    for (size_t j = 0; j < x.size(); ++j)
    {
        double y = x[j];
        for (int k = 0; k < sections; ++k)
        {
            // Transposed direct form II; a high-pass has b2 equal to b0, so b0 serves for both.
            const double v = b0[k] * y + s1[k];
            s1[k] = b1[k] * y - a1[k] * v + s2[k];
            s2[k] = b0[k] * y - a2[k] * v;
            y = v;
        }
        // The filter runs from sample 0, so its own start-up has died away before the sums begin.
        if (static_cast<int> (j) >= from)
        {
            high += y * y;
            total += static_cast<double> (x[j]) * x[j];
        }
    }
    // The floors keep the logarithm finite. Silence gives 0 dB, which fails a limit of -70 dB
    // instead of passing it.
    return 10.0 * std::log10 (std::max (high, 1e-30) / std::max (total, 1e-30));
}

// A parameter moved from one value to another, named for the printed figures.
struct ParameterMove
{
    const char* name;
    const char* id;
    float from, to;
};

// Needs from >= 1, because the step into `from` counts too; that is how a jump right on a block
// edge is caught.
float largestStep (const std::vector<float>& x, int from, int to)
{
    float largest = 0.0f;
    for (int j = from; j < to; ++j)
        largest = std::max (largest, std::fabs (x[static_cast<size_t> (j)] - x[static_cast<size_t> (j - 1)]));
    return largest;
}
} // namespace

TEST (ProcessorControlMotion, HostAutomationSweepsLeaveNothingAbove3kHz)
{
    const ParameterMove cases[] = {
        { "Room Size 1.0 -> 1.5", "roomSize", 1.0f, 1.5f },
        { "Surround Pre-Delay L 18 -> 150 ms", "surroundPreDelayL", 18.0f, 150.0f },
    };
    for (const auto& c : cases)
    {
        const auto out = render (startBlock + 94 + 47, [&c] (HalvornOrielVaultProcessor& p, int b) {
            // t is 0 at block 188 and 1 at block 281. At block 219 it is 31 / 93, so the pre-delay
            // sweep stands at 18 + 132 / 3 = 62 ms.
            const float t = static_cast<float> (std::clamp (b - startBlock, 0, 93)) / 93.0f;
            setParameter (p, c.id, c.from + (c.to - c.from) * t);
        });
        const double figure = std::max (energyAbove3kHzDb (out[0], startBlock * block), energyAbove3kHzDb (out[4], startBlock * block));
        std::printf ("%-36s %7.1f dB above 3 kHz\n", c.name, figure);
        EXPECT_LE (figure, -70.0) << c.name;
    }
}

TEST (ProcessorControlMotion, SwitchesThroughTheParametersChangeOverWithoutAStep)
{
    const ParameterMove cases[] = {
        { "Bypass Off -> On", "bypass", 0.0f, 1.0f },
        { "LFE Mute -> Bypass", "lfeMode", 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto out = render (startBlock + 80, [&c] (HalvornOrielVaultProcessor& p, int b) {
            setParameter (p, c.id, b >= startBlock ? c.to : c.from);
        });
        const int at = startBlock * block, tenth = static_cast<int> (rate / 10);
        double worst = 0.0;
        for (const auto& x : out)
        {
            // The settled step is the larger of the 0.5 s before the switch and 0.3 s to 0.8 s
            // after it, so a change of level alone does not count as a jump.
            const float own = std::max (largestStep (x, at - 5 * tenth, at), largestStep (x, at + 3 * tenth, at + 8 * tenth));
            // Channels that are silent in both settled stretches have no step to compare with, and
            // dividing by it would be meaningless.
            if (own > 1e-6f)
                worst = std::max (worst, static_cast<double> (largestStep (x, at, at + tenth) / own));
        }
        std::printf ("%-36s %6.2f x the settled step\n", c.name, worst);
        EXPECT_LE (worst, 1.25) << c.name;
    }
}
