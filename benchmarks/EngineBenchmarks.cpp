#include "FactoryPresets.h"
#include "ZoneEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Real-time factor of the whole engine: audio seconds processed per CPU second ("realtime_x"),
// per layout, at 48 kHz in 512-sample blocks. Run with --benchmark_repetitions=5 and read the
// median. The floor for 7.1.4 is 30 times real time on one core.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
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

void runEngine (benchmark::State& state, const EngineSettings& settings)
{
    const auto layout = static_cast<OutputLayout> (state.range (0));
    const int channels = channelCountForLayout (layout);

    ZoneEngine engine;
    engine.prepare (sampleRate, blockSize, layout);
    engine.setSettings (settings);

    std::vector<std::vector<float>> inputs, buffers;
    std::vector<float*> pointers;
    for (int c = 0; c < channels; ++c)
    {
        inputs.push_back (makeNoise (12345u + static_cast<uint32_t> (c) * 7919u));
        buffers.emplace_back (blockSize);
    }
    for (auto& b : buffers)
        pointers.push_back (b.data());

    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            std::copy_n (inputs[static_cast<size_t> (c)].begin() + position, blockSize, buffers[static_cast<size_t> (c)].begin());
        position = (position + blockSize) % (noiseLength - blockSize);

        engine.setSettings (settings); // as the processor does before every block
        engine.processBlock (pointers.data(), channels, blockSize);
        benchmark::DoNotOptimize (pointers[0][0]);
    }

    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel (layoutName (layout));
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
} // namespace

BENCHMARK (processLayout)->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);
BENCHMARK (processLayoutAllFeatures)->Arg (5)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
