#include "FactoryPresets.h"
#include "ZoneEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Real-time factor of the whole engine: audio seconds processed per CPU second ("realtime_x"),
// per layout and host block size, at 48 kHz. Run with --benchmark_repetitions=5 and read the
// median. The floor for 7.1.4 at 512-sample blocks is 30 times real time on one core.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 512;
constexpr int noiseLength = 48000; // one second of input, replayed block by block

std::vector<float> makeNoise (uint32_t seed)
{
    std::vector<float> noise (noiseLength);
    uint32_t state = seed;
    for (auto& x : noise)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float> (static_cast<int32_t> (state >> 8) - (1 << 23)) * (0.1f / static_cast<float> (1 << 23));
    }
    return noise;
}

// The settings of block b; the default keeps them as they are.
using SettingsOfBlock = EngineSettings (*) (const EngineSettings&, int);
EngineSettings unchanged (const EngineSettings& s, int) { return s; }

void runEngine (benchmark::State& state, const EngineSettings& settings, SettingsOfBlock settingsOf = unchanged)
{
    const auto layout = static_cast<OutputLayout> (state.range (0));
    const int blockSize = static_cast<int> (state.range (1));
    const int channels = channelCountForLayout (layout);

    ZoneEngine engine;
    engine.prepare (sampleRate, blockSize, layout); // as the processor prepares it: at least 32
    engine.setSettings (settings);

    std::vector<std::vector<float>> inputs, buffers;
    std::vector<float*> pointers;
    for (int c = 0; c < channels; ++c)
    {
        inputs.push_back (makeNoise (12345u + static_cast<uint32_t> (c) * 7919u));
        buffers.emplace_back (maxBlockSize);
    }
    for (auto& b : buffers)
        pointers.push_back (b.data());

    int position = 0;
    int block = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            std::copy_n (inputs[static_cast<size_t> (c)].begin() + position, blockSize, buffers[static_cast<size_t> (c)].begin());
        position = (position + blockSize) % (noiseLength - blockSize);

        engine.setSettings (settingsOf (settings, block++)); // as the processor does before every block
        engine.processBlock (pointers.data(), channels, blockSize);
        benchmark::DoNotOptimize (pointers[0][0]);
    }

    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel (std::string (layoutName (layout)) + " block " + std::to_string (blockSize));
}

// The default factory preset, as a session starts.
void processLayout (benchmark::State& state) { runEngine (state, factoryPresets()[0].settings); }

// Everything that costs extra switched on: clarity guard ducking and the binaural preview.
void processLayoutAllFeatures (benchmark::State& state)
{
    auto settings = factoryPresets()[4].settings;
    settings.clarityGuard = true;
    settings.clarityThreshold = 12.0f;
    settings.binauralPreview = true;
    runEngine (state, settings);
}

// Every continuous control sweeping at once, each with its own period of a few seconds: room
// size, every zone's levels, pre-delays, reverb time and cuts, the mix, trim, crossfeeds, the
// ducker's and the clarity guard's settings. Compare with processLayoutAllFeatures.
EngineSettings everythingSweeps (const EngineSettings& base, int block)
{
    auto wave = [block] (double periodBlocks) { // a triangle from 0 to 1 and back
        const double phase = std::fmod (block / periodBlocks, 1.0);
        return phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
    };
    auto between = [] (double low, double high, double t) { return static_cast<float> (low + (high - low) * t); };
    auto s = base;
    s.roomSize = between (0.6, 1.4, wave (190));
    s.dryWet = between (20, 80, wave (230));
    s.outputTrim = between (-6, 3, wave (170));
    s.erCrossfeed = between (0.1, 0.9, wave (210));
    s.lateCrossfeed = between (0.1, 0.9, wave (250));
    s.duckerThreshold = between (-50, -20, wave (150));
    s.duckerDepth = between (3, 18, wave (270));
    s.clarityThreshold = between (4, 16, wave (160));
    s.clarityDuck = between (3, 12, wave (200));
    for (int z = 0; z < numZones; ++z)
    {
        auto& zone = s.zones[z];
        const double offset = 17.0 * z;
        zone.erLevel = between (-12, 0, wave (180 + offset));
        zone.lateLevel = between (-12, 0, wave (220 + offset));
        zone.preDelayL = between (5, 120, wave (260 + offset));
        zone.preDelayR = between (5, 120, wave (240 + offset));
        zone.decay = between (0.8, 6.0, wave (200 + offset));
        zone.highCut = static_cast<float> (1500.0 * std::pow (10.0, wave (175 + offset)));
        zone.lowCut = static_cast<float> (30.0 * std::pow (10.0, wave (205 + offset)));
    }
    return s;
}

void processLayoutEverythingSweeps (benchmark::State& state)
{
    auto settings = factoryPresets()[4].settings;
    settings.clarityGuard = true;
    settings.clarityThreshold = 12.0f;
    settings.binauralPreview = true;
    runEngine (state, settings, everythingSweeps);
}
// The default factory preset at the plug-in's own sound: Spread, and Diffusion as the third
// argument says (0 or 100 %). Compare with processLayout: Spread alone should cost at most 1.10
// times, Spread and Diffusion together at most 1.25 times.
void processLayoutFilled (benchmark::State& state)
{
    auto settings = factoryPresets()[0].settings;
    settings.spread = 1.0f;
    settings.diffusion = static_cast<float> (state.range (2)) * 0.01f;
    runEngine (state, settings);
}
} // namespace

// Mono to 7.1.4, 5.1.4 and 9.1.6 at 512-sample blocks (9.1.6 should keep at least 0.7
// times the real-time factor of 7.1.4); 7.1.4 also at the small blocks of low-latency tracking.
BENCHMARK (processLayout)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 4, 1), { 512 } })
    ->ArgsProduct ({ { 5 }, { 16, 32, 64, 512 } })
    ->ArgsProduct ({ { static_cast<int64_t> (OutputLayout::surround5_1_4), static_cast<int64_t> (OutputLayout::surround9_1_6) },
                     { 512 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processLayoutAllFeatures)->ArgsProduct ({ { 5 }, { 16, 32, 64, 512 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (processLayoutEverythingSweeps)->Args ({ 5, 512 })->Unit (benchmark::kMicrosecond);
BENCHMARK (processLayoutFilled)
    ->ArgsProduct ({ { static_cast<int64_t> (OutputLayout::surround7_1_4), static_cast<int64_t> (OutputLayout::surround9_1_6) },
                     { 512 }, { 0, 100 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
