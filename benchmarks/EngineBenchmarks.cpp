#include "FactoryPresets.h"
#include "ZoneEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

// Real-time factor of the whole engine: audio seconds processed per CPU second, per layout,
// at 48 kHz in 512-sample blocks with the default factory preset.
static void processLayout (benchmark::State& state)
{
    const auto layout = static_cast<OutputLayout> (state.range (0));
    const int channels = channelCountForLayout (layout);
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    ZoneEngine engine;
    engine.prepare (sampleRate, blockSize, layout);
    engine.setSettings (factoryPresets()[0].settings);

    std::vector<std::vector<float>> buffers (static_cast<size_t> (channels), std::vector<float> (blockSize));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back (b.data());

    unsigned noise = 12345u;
    for (auto _ : state)
    {
        for (auto& b : buffers)
            for (auto& x : b)
            {
                noise = noise * 1664525u + 1013904223u;
                x = static_cast<float> (static_cast<int> (noise >> 8) - (1 << 23)) * (0.1f / static_cast<float> (1 << 23));
            }
        engine.processBlock (pointers.data(), channels, blockSize);
        benchmark::DoNotOptimize (pointers[0][0]);
    }

    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel (layoutName (layout));
}

BENCHMARK (processLayout)->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
