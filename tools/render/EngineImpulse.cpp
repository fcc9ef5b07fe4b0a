#include "EngineImpulse.h"

#include "ZoneEngine.h"

#include <algorithm>

namespace
{
constexpr int blockSize = 512;

// Engine channel i of 7.1.4 is host channel engineOrder[i], as the processor reorders it.
constexpr int numChannels = 12;
constexpr int engineOrder[numChannels] = { 0, 1, 2, 3, 4, 5, 10, 11, 6, 7, 8, 9 };

// The renderer's tail: room for the longest zone to die away.
double tailSeconds (const EngineSettings& settings)
{
    double longest = 0.0;
    for (const auto& zone : settings.zones)
        longest = std::max (longest, (double) zone.decay);
    return 1.5 * longest + 0.5;
}
} // namespace

ImpulseReport engineImpulseReport (const EngineSettings& settings, double sampleRate)
{
    const auto layout = juce::AudioChannelSet::create7point1point4();
    ZoneEngine engine;
    engine.prepare (sampleRate, blockSize, OutputLayout::surround7_1_4);
    engine.setSettings (settings);

    const int length = 1 + (int) std::lround (tailSeconds (settings) * sampleRate);
    juce::AudioBuffer<float> audio (numChannels, length);
    audio.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        audio.setSample (ch, 0, 1.0f);

    for (int start = 0; start < length; start += blockSize)
    {
        float* channels[numChannels];
        for (int i = 0; i < numChannels; ++i)
            channels[i] = audio.getWritePointer (engineOrder[i], start);
        engine.processBlock (channels, numChannels, std::min (blockSize, length - start), OutputLayout::surround7_1_4);
    }

    auto report = ImpulseReport::measure (audio, layout, sampleRate);
    for (int zone = 0; zone < numZones; ++zone)
        report.zoneDecaySettings[(size_t) zone] = settings.zones[zone].decay;
    return report;
}
