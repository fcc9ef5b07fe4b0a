#include "DelayGlide.h"
#include "EngineTestSupport.h"
#include "ExactlyEqual.h"
#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

// Every control may move while audio plays. A 1 kHz sine through the reverb leaves next to
// nothing above 3 kHz, so energy up there while a control sweeps is crackle or zipper noise;
// a switch must change over without a step larger than the settled output's own.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int channels = 12; // 7.1.4
constexpr int lss = 4;       // the left side surround
constexpr int lfe = 3;
constexpr float amplitude = 0.25118864f; // -12 dBFS
constexpr int preRollBlocks = 188;       // about 2 s: the reverb of the sine is steady
constexpr int sweepBlocks = 94;          // about 1 s, one automation point per block

// The factory default with the reverb alone: full wet, no ducking.
EngineSettings wetBase()
{
    auto s = factoryPresets()[0].settings;
    s.dryWet = 100.0f;
    s.duckerOn = false;
    return s;
}

double lerp (double from, double to, double t) { return from + (to - from) * t; }
double logLerp (double from, double to, double t) { return from * std::pow (to / from, t); }

using Move = std::function<void (EngineSettings&, double)>; // settings at progress 0 .. 1

// Renders the sine (its positive peak on the block edge `peakBlock`) in blocks of `blockSize`
// samples, with the settings of each block from `settingsOf`, and returns every channel's output.
std::vector<std::vector<float>> render (int blocks, int peakBlock, const std::function<EngineSettings (int)>& settingsOf, int blockSize = block)
{
    auto engine = makeEngine (OutputLayout::surround7_1_4, settingsOf (0), rate, blockSize);
    const double phase = pi / 2.0 - 2.0 * pi * 1000.0 * peakBlock * blockSize / rate;
    std::vector<std::vector<float>> out (channels);
    TestBuffer buffer (channels, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < blockSize; ++j)
                buffer.channel (c)[j] = amplitude * static_cast<float> (std::sin (2.0 * pi * 1000.0 * (b * blockSize + j) / rate + phase));
        engine.setSettings (settingsOf (b));
        engine.processBlock (buffer.data(), channels, blockSize);
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t> (c)].insert (out[static_cast<size_t> (c)].end(), buffer.channel (c), buffer.channel (c) + blockSize);
    }
    return out;
}

// Energy above 3 kHz over the energy of samples from .. to, in dB: a 16th-order Butterworth
// high-pass (1 kHz lies 150 dB down) run over the whole render so that it is settled.
double energyAbove3kHzDb (const std::vector<float>& x, int from, int to)
{
    constexpr int order = 16;
    BiquadCoefficients sections[order / 2];
    BiquadState states[order / 2];
    for (int k = 0; k < order / 2; ++k)
        sections[k] = makeHighPass (rate, 3000.0, 1.0 / (2.0 * std::cos ((2 * k + 1) * pi / (2.0 * order))));

    double high = 0.0, total = 0.0;
    for (int j = 0; j < to; ++j)
    {
        double y = x[static_cast<size_t> (j)];
        for (int k = 0; k < order / 2; ++k)
            y = states[k].process (sections[k], y);
        if (j >= from)
        {
            high += y * y;
            total += static_cast<double> (x[static_cast<size_t> (j)]) * x[static_cast<size_t> (j)];
        }
    }
    return toDb (std::max (high, 1e-30) / std::max (total, 1e-30));
}

float largestStep (const std::vector<float>& x, int from, int to)
{
    float largest = 0.0f;
    for (int j = std::max (from, 1); j < to; ++j)
        largest = std::max (largest, std::fabs (x[static_cast<size_t> (j)] - x[static_cast<size_t> (j - 1)]));
    return largest;
}

// Spread and Diffusion are held to a stricter figure than the older controls.
bool roomFillingControl (const std::string& name)
{
    return name.rfind ("Spread", 0) == 0 || name.rfind ("Diffusion", 0) == 0;
}

struct SweepCase
{
    const char* name;
    Move move;
    bool inOneBlock = false; // the whole change at the first block of the second
};

void allZones (EngineSettings& s, const std::function<void (ZoneSettings&)>& f)
{
    for (auto& z : s.zones)
        f (z);
}

const SweepCase sweepCases[] = {
    { "nothing moves", [] (EngineSettings&, double) {} },
    { "Room Size 1.0 -> 1.5", [] (EngineSettings& s, double t) { s.roomSize = static_cast<float> (lerp (1.0, 1.5, t)); } },
    { "Room Size 1.0 -> 0.5", [] (EngineSettings& s, double t) { s.roomSize = static_cast<float> (lerp (1.0, 0.5, t)); } },
    { "Room Size 1.0 -> 1.5 in one block", [] (EngineSettings& s, double t) { s.roomSize = t > 0.0 ? 1.5f : 1.0f; }, true },
    { "Front High-Cut 12000 -> 1500 Hz", [] (EngineSettings& s, double t) { s.zones[0].highCut = static_cast<float> (logLerp (12000.0, 1500.0, t)); } },
    { "Surround High-Cut 12000 -> 1500 Hz", [] (EngineSettings& s, double t) { s.zones[1].highCut = static_cast<float> (logLerp (12000.0, 1500.0, t)); } },
    { "Front Low-Cut 40 -> 400 Hz", [] (EngineSettings& s, double t) { s.zones[0].lowCut = static_cast<float> (logLerp (40.0, 400.0, t)); } },
    { "Front Reverb Time 2.4 -> 9 s", [] (EngineSettings& s, double t) { s.zones[0].decay = static_cast<float> (lerp (2.4, 9.0, t)); } },
    { "Surround Reverb Time 2.4 -> 0.4 s", [] (EngineSettings& s, double t) { s.zones[1].decay = static_cast<float> (lerp (2.4, 0.4, t)); } },
    { "Front Pre-Delay 18 -> 150 ms", [] (EngineSettings& s, double t) { s.zones[0].preDelayL = s.zones[0].preDelayR = static_cast<float> (lerp (18.0, 150.0, t)); } },
    { "Surround Pre-Delay L 18 -> 150 ms", [] (EngineSettings& s, double t) { s.zones[1].preDelayL = static_cast<float> (lerp (18.0, 150.0, t)); } },
    { "Pre-Delays 18 -> 150 ms in one block", [] (EngineSettings& s, double t) {
          allZones (s, [t] (ZoneSettings& z) { z.preDelayL = z.preDelayR = t > 0.0 ? 150.0f : 18.0f; }); }, true },
    { "ER Crossfeed 30 -> 100 %", [] (EngineSettings& s, double t) { s.erCrossfeed = static_cast<float> (lerp (0.3, 1.0, t)); } },
    { "Spread 0 -> 100 %", [] (EngineSettings& s, double t) { s.spread = static_cast<float> (t); } },
    { "Diffusion 0 -> 100 %", [] (EngineSettings& s, double t) { s.diffusion = static_cast<float> (t); } },
    { "Spread and Diffusion 100 -> 0 % in one block", [] (EngineSettings& s, double t) {
          s.spread = s.diffusion = t > 0.0 ? 0.0f : 1.0f; }, true },
    { "Master controls through the zone link", [] (EngineSettings& s, double t) {
          allZones (s, [t] (ZoneSettings& z) {
              z.preDelayL = z.preDelayR = static_cast<float> (lerp (18.0, 90.0, t));
              z.decay = static_cast<float> (lerp (2.4, 6.0, t));
          }); } },
    { "Clarity Guard threshold 0 -> 20, duck 12", [] (EngineSettings& s, double t) {
          s.clarityGuard = true;
          s.clarityDuck = 12.0f;
          s.clarityThreshold = static_cast<float> (lerp (0.0, 20.0, t)); } },
    { "Ducker threshold -20 -> -60, depth 24", [] (EngineSettings& s, double t) {
          s.duckerOn = true;
          s.duckerDepth = 24.0f;
          s.duckerThreshold = static_cast<float> (lerp (-20.0, -60.0, t)); } },
    { "Room Size 1.0 -> 1.5 while bypassed, then back", [] (EngineSettings& s, double t) {
          s.bypass = t > 0.0 && t < 0.5;
          s.roomSize = t > 0.25 ? 1.5f : 1.0f; } },
    { "Preset Classic Concert Hall -> Cathedral Space", [] (EngineSettings& s, double t) {
          if (t > 0.0)
          {
              s = factoryPresets()[4].settings;
              s.dryWet = 100.0f;
              s.duckerOn = false;
          } }, true },
};

// The sweep's second and the half second after it, where a lagging glide may still move.
double sweepFigureDb (const SweepCase& c)
{
    const int blocks = preRollBlocks + sweepBlocks + 47;
    const auto out = render (blocks, 0, [&c] (int b) {
        auto s = wetBase();
        const double t = std::clamp (static_cast<double> (b - preRollBlocks) / (sweepBlocks - 1), 0.0, 1.0);
        c.move (s, c.inOneBlock ? (b >= preRollBlocks ? 1.0 : 0.0) : t);
        return s;
    });
    const int from = preRollBlocks * block;
    const int to = blocks * block;
    return std::max (energyAbove3kHzDb (out[0], from, to), energyAbove3kHzDb (out[lss], from, to));
}

// Every continuous control as its knob travels it (a skewed knob puts `centre` mid-travel)
// and where its value goes in the record; Dry/Wet and the Ducker stay as the measure needs
// them. The master controls reach the engine as their zones' values.
struct Knob
{
    std::string name;
    float start, end, centre; // centre 0: a linear knob
    std::function<void (EngineSettings&, float)> set;

    float valueAt (double travel) const
    {
        if (centre > 0.0f)
            travel = std::pow (travel, std::log ((centre - start) / (end - start)) / std::log (0.5));
        return static_cast<float> (start + (end - start) * travel);
    }
};

std::vector<Knob> continuousKnobs()
{
    std::vector<Knob> knobs = {
        { "Room Size", 0.5f, 1.5f, 0.0f, [] (EngineSettings& s, float v) { s.roomSize = v; } },
        { "ER Crossfeed", 0.0f, 1.0f, 0.0f, [] (EngineSettings& s, float v) { s.erCrossfeed = v; } },
        { "Late Crossfeed", 0.0f, 1.0f, 0.0f, [] (EngineSettings& s, float v) { s.lateCrossfeed = v; } },
        { "Spread", 0.0f, 1.0f, 0.0f, [] (EngineSettings& s, float v) { s.spread = v; } },
        { "Diffusion", 0.0f, 1.0f, 0.0f, [] (EngineSettings& s, float v) { s.diffusion = v; } },
        { "Output", -24.0f, 24.0f, 0.0f, [] (EngineSettings& s, float v) { s.outputTrim = v; } },
        { "Ducker Threshold", -80.0f, -6.0f, 0.0f, [] (EngineSettings& s, float v) { s.duckerThreshold = v; } },
        { "Ducker Depth", 0.0f, 24.0f, 0.0f, [] (EngineSettings& s, float v) { s.duckerDepth = v; } },
        { "Ducker Release", 20.0f, 2000.0f, 250.0f, [] (EngineSettings& s, float v) { s.duckerRelease = v; } },
        { "Clarity Threshold", 0.0f, 12.0f, 0.0f, [] (EngineSettings& s, float v) { s.clarityThreshold = v; } },
        { "Clarity Duck", 0.0f, 12.0f, 0.0f, [] (EngineSettings& s, float v) { s.clarityDuck = v; } },
    };
    const char* zoneNames[numZones] = { "Front", "Surround", "Rear", "Height" };
    for (int z = 0; z < numZones; ++z)
    {
        const std::string zone = zoneNames[z];
        auto add = [&] (const char* suffix, float start, float end, float centre, float ZoneSettings::*field) {
            knobs.push_back ({ zone + suffix, start, end, centre, [z, field] (EngineSettings& s, float v) { s.zones[z].*field = v; } });
        };
        add (" ER Level", -36.0f, 12.0f, 0.0f, &ZoneSettings::erLevel);
        add (" Late Level", -48.0f, 12.0f, 0.0f, &ZoneSettings::lateLevel);
        if (z == 1)
        {
            add (" Pre-Delay L", 0.0f, 200.0f, 0.0f, &ZoneSettings::preDelayL);
            add (" Pre-Delay R", 0.0f, 200.0f, 0.0f, &ZoneSettings::preDelayR);
        }
        else
        {
            knobs.push_back ({ zone + " Pre-Delay", 0.0f, 200.0f, 0.0f, [z] (EngineSettings& s, float v) { s.zones[z].preDelayL = s.zones[z].preDelayR = v; } });
        }
        add (" Reverb Time", 0.1f, 12.0f, 2.5f, &ZoneSettings::decay);
        add (" Low-Cut", 20.0f, 500.0f, 120.0f, &ZoneSettings::lowCut);
        add (" High-Cut", 500.0f, 20000.0f, 5000.0f, &ZoneSettings::highCut);
    }
    return knobs;
}

// After the reverb has settled, the knobs jump to random places `perSecond` times a second for
// four seconds (the first jump at once), in 256-sample blocks. Returns the energy above 3 kHz
// from the first jump until half a second after the last, worst channel.
double randomJumpFigureDb (const std::vector<const Knob*>& knobs, double perSecond, uint32_t seed)
{
    constexpr int jumpBlock = 256;
    const int preRoll = static_cast<int> (2.0 * rate) / jumpBlock;
    const int moving = static_cast<int> (4.0 * rate) / jumpBlock;
    const int blocks = preRoll + moving + static_cast<int> (0.5 * rate) / jumpBlock;

    // Each knob's places come from the seed, the jump and its own name: it lands in the same
    // places whether it moves alone or with the others.
    auto place = [seed] (const Knob& knob, int jump) {
        uint32_t x = mixHash (seed * 2654435761u + static_cast<uint32_t> (jump));
        for (char ch : knob.name)
            x = mixHash (x ^ static_cast<uint8_t> (ch));
        return x / 4294967296.0;
    };
    auto settings = wetBase();
    int jumpsDone = 0;
    const auto out = render (blocks, 0, [&] (int b) {
        const int due = b < preRoll ? 0 : std::min (static_cast<int> ((b - preRoll) * jumpBlock * perSecond / rate), moving) + 1;
        for (; jumpsDone < due && b < preRoll + moving; ++jumpsDone)
            for (const auto* knob : knobs)
                knob->set (settings, knob->valueAt (place (*knob, jumpsDone)));
        return settings;
    }, jumpBlock);

    double worst = -300.0;
    for (int c = 0; c < channels; ++c)
        if (c != lfe)
            worst = std::max (worst, energyAbove3kHzDb (out[static_cast<size_t> (c)], preRoll * jumpBlock, blocks * jumpBlock));
    return worst;
}

struct SwitchCase
{
    const char* name;
    void (*off) (EngineSettings&);
    void (*on) (EngineSettings&);
};

const SwitchCase switchCases[] = {
    { "Bypass Off -> On", [] (EngineSettings&) {}, [] (EngineSettings& s) { s.bypass = true; } },
    { "Bypass On -> Off", [] (EngineSettings& s) { s.bypass = true; }, [] (EngineSettings& s) { s.bypass = false; } },
    { "LFE Mute -> Bypass", [] (EngineSettings& s) { s.lfeMode = 0; }, [] (EngineSettings& s) { s.lfeMode = 1; } },
    { "LFE Bypass -> Mute", [] (EngineSettings& s) { s.lfeMode = 1; }, [] (EngineSettings& s) { s.lfeMode = 0; } },
    { "Binaural Preview Off -> On", [] (EngineSettings&) {}, [] (EngineSettings& s) { s.binauralPreview = true; } },
    { "Binaural Preview On -> Off", [] (EngineSettings& s) { s.binauralPreview = true; }, [] (EngineSettings& s) { s.binauralPreview = false; } },
    { "Clarity Guard Off -> On", [] (EngineSettings& s) { s.clarityThreshold = 20.0f; s.clarityDuck = 12.0f; },
      [] (EngineSettings& s) { s.clarityGuard = true; } },
    { "Clarity Guard On -> Off", [] (EngineSettings& s) { s.clarityThreshold = 20.0f; s.clarityDuck = 12.0f; s.clarityGuard = true; },
      [] (EngineSettings& s) { s.clarityGuard = false; } },
    { "Ducker Off -> On", [] (EngineSettings& s) { s.duckerThreshold = -60.0f; s.duckerDepth = 24.0f; },
      [] (EngineSettings& s) { s.duckerOn = true; } },
};

// The largest step in the 100 ms after the switch over the largest step of the settled output
// in the half second before it and the half second from 0.3 s after it, worst channel. (The
// reverb of a sine swells and fades slowly with the lines' modulation, so shorter windows
// would catch its own steps at a quiet moment.)
double switchFigure (const SwitchCase& c)
{
    const int switchBlock = preRollBlocks;
    const int blocks = switchBlock + 80; // 0.85 s after the switch
    const auto out = render (blocks, switchBlock, [&c, switchBlock] (int b) {
        auto s = wetBase();
        c.off (s);
        if (b >= switchBlock)
            c.on (s);
        return s;
    });
    const int at = switchBlock * block;
    const int tenth = static_cast<int> (rate / 10);
    double worst = 0.0;
    for (const auto& x : out)
    {
        const float own = std::max (largestStep (x, at - 5 * tenth, at), largestStep (x, at + 3 * tenth, at + 8 * tenth));
        if (own < 1e-6f)
            continue;
        worst = std::max (worst, static_cast<double> (largestStep (x, at, at + tenth) / own));
    }
    return worst;
}
} // namespace

TEST (ControlMotion, SweepsLeaveNothingAbove3kHz)
{
    for (const auto& c : sweepCases)
    {
        const double figure = sweepFigureDb (c);
        std::printf ("%-48s %7.1f dB above 3 kHz\n", c.name, figure);
        EXPECT_LE (figure, roomFillingControl (c.name) ? -85.0 : -70.0) << c.name;
    }
}

// Not only sweeps: controls jumping to random places, one at a time or all at once, at a brisk
// automation rate, slower and faster, and at every block. Among the sequences: a room shrinking
// in steps while a long tail rings (1 per second, seed 16), and low cuts jumping to and from
// their pass-through every 20 ms (50 per second, seed 13). Every case stays at or below -80 dB.
TEST (ControlMotion, RandomJumpsLeaveNothingAbove3kHz)
{
    const auto knobs = continuousKnobs();
    std::vector<const Knob*> all;
    for (const auto& k : knobs)
        all.push_back (&k);

    struct JumpCase
    {
        double perSecond;
        uint32_t seed;
    };
    for (const JumpCase c : { JumpCase { 4.0, 1u }, JumpCase { 4.0, 2u }, JumpCase { 1.0, 16u }, JumpCase { 16.0, 3u },
                              JumpCase { 50.0, 13u }, JumpCase { rate / 256.0, 4u } })
    {
        const double figure = randomJumpFigureDb (all, c.perSecond, c.seed);
        std::printf ("%-32s %6.1f per s %7.1f dB above 3 kHz\n", "Every control at once", c.perSecond, figure);
        EXPECT_LE (figure, -80.0) << c.perSecond << " per second, seed " << c.seed;
    }
    for (const auto& k : knobs)
    {
        const double figure = randomJumpFigureDb ({ &k }, 4.0, 5u);
        std::printf ("%-32s %6.1f per s %7.1f dB above 3 kHz\n", k.name.c_str(), 4.0, figure);
        EXPECT_LE (figure, roomFillingControl (k.name) ? -85.0 : -80.0) << k.name;
    }
}

TEST (ControlMotion, SwitchesChangeOverWithoutAStep)
{
    for (const auto& c : switchCases)
    {
        const double figure = switchFigure (c);
        std::printf ("%-48s %6.2f x the settled step\n", c.name, figure);
        EXPECT_LE (figure, 1.25) << c.name;
    }
}

// Once every glide is over the engine holds exactly what an engine set to the final settings
// from the start holds, so the settled sound after a move is the settled sound of its settings.
TEST (ControlMotion, GlidesEndOnExactlyTheSettledValues)
{
    auto to = factoryPresets()[4].settings; // every zone value and the room size differ
    to.zones[0].lowCut = 15.0f;             // a low cut that ends as a pass-through
    auto moved = makeEngine (OutputLayout::surround7_1_4, wetBase());
    auto fresh = makeEngine (OutputLayout::surround7_1_4, to);
    TestBuffer buffer (channels, block);
    for (int b = 0; b < 20; ++b)
    {
        buffer.fillNoise (0.3f, static_cast<uint32_t> (b));
        moved.processBlock (buffer.data(), channels, block);
    }
    moved.setSettings (to);
    for (int b = 0; b < 188; ++b) // 2 s
    {
        buffer.fillNoise (0.3f, static_cast<uint32_t> (100 + b));
        moved.processBlock (buffer.data(), channels, block);
    }
    fresh.processBlock (buffer.data(), channels, block);

    auto sameCoefficients = [] (const BiquadCoefficients& x, const BiquadCoefficients& y) {
        return exactlyEqual (x.b0, y.b0) && exactlyEqual (x.b1, y.b1) && exactlyEqual (x.b2, y.b2) && exactlyEqual (x.a1, y.a1)
               && exactlyEqual (x.a2, y.a2);
    };
    for (int z = 0; z < numZones; ++z)
    {
        const auto& a = moved.getLateNetwork (z);
        const auto& b = fresh.getLateNetwork (z);
        EXPECT_FALSE (a.isGliding()) << z;
        EXPECT_EQ (a.getDampingCoefficient(), b.getDampingCoefficient()) << z;
        for (int k = 0; k < ZoneLateNetwork::numLines; ++k)
        {
            EXPECT_EQ (a.getCurrentDelay (k), b.getCurrentDelay (k)) << z << " " << k;
            EXPECT_EQ (a.getFeedbackGain (k), b.getFeedbackGain (k)) << z << " " << k;
        }
        EXPECT_FALSE (moved.getToneGlide (z).isGliding()) << z;
        EXPECT_TRUE (sameCoefficients (moved.getToneGlide (z).lowPassTo(), fresh.getZoneTone (z).lowPass)) << z;
        EXPECT_TRUE (sameCoefficients (moved.getToneGlide (z).highPassTo(), fresh.getZoneTone (z).highPass)) << z;
    }
    EXPECT_TRUE (sameCoefficients (moved.getToneGlide (0).highPassTo(), BiquadCoefficients {})); // a pass-through
    EXPECT_FALSE (moved.getEarlyReflections().isGliding());
    for (int c = 0; c < channels; ++c)
    {
        for (int k = 0; k < EarlyReflectionBank::numTaps; ++k)
            EXPECT_EQ (moved.getEarlyReflections().getTap (c, k).delay, fresh.getEarlyReflections().getTap (c, k).delay) << c << " " << k;
        EXPECT_TRUE (moved.getPreDelayLine (c).isSettled()) << c;
        EXPECT_EQ (moved.getPreDelayLine (c).getCurrentDelay(), fresh.getPreDelayLine (c).getCurrentDelay()) << c;
    }
}

// Moving delay reads take two taps' four neighbours each as one straight load past the ring's
// end: every position, also those whose neighbours wrap, must read exactly what the masked
// single read takes.
TEST (ControlMotion, PairedCubicReadsEqualMaskedSingleReadsAcrossTheWrap)
{
    FloatRing ring;
    ring.prepare (64, cubicPairGuard);
    const int size = ring.size();
    float* buffer = ring.data();
    uint32_t state = 7u;
    for (int i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        buffer[i] = static_cast<float> (static_cast<int32_t> (state >> 8)) * 1.0e-7f;
    }
    ring.keepWrapGuard (0, size);

    const double last = static_cast<double> (size);
    const double positions[] = { 0.0, 0.25, 0.999, 1.0, 1.5, 17.75, last - 3.5, last - 2.0, last - 1.25, last - 0.5, std::nextafter (last, 0.0), last };
    for (double p : positions)
        for (double other : { 0.5, last - 0.75 })
        {
            const DoublePair both = readCubicPair (buffer, buffer, ring.getMask(), DoublePair (p, other));
            EXPECT_EQ (both.lane0(), readCubic (buffer, ring.getMask(), p)) << "position " << p;
            EXPECT_EQ (both.lane1(), readCubic (buffer, ring.getMask(), other)) << "position " << other;
        }
}
