/*
 * Feeds one unit sample to every input of a freshly prepared engine, runs it block by block over
 * one 7.1.4 buffer in place, and measures what comes out. The settings must be in the engine
 * before the first block.
 */
#include "EngineImpulse.h"

#include "SpeakerBeds.h"
#include "ZoneEngine.h"

#include <algorithm>

namespace
{
constexpr int blockSize = 512;

double longestZoneDecay (const EngineSettings& settings)
{
    double longest = 0.0;
    for (const auto& zone : settings.zones)
        longest = std::max (longest, (double) zone.decay);
    return longest;
}
} // namespace

ImpulseReport engineImpulseReport (const EngineSettings& settings, double sampleRate, ImpulseReport::Figures figures)
{
    // As the processor hands a 7.1.4 host buffer to the engine.
    const auto& routing = bedRouting (OutputLayout::surround7_1_4);
    const auto layout = channelSetForLayout (routing.layout);
    ZoneEngine engine;
    engine.prepare (sampleRate, blockSize, routing.layout);
    engine.setSettings (settings);

    // The longest zone decay sizes the tail for all zones; the extra sample is the impulse itself.
    const int length = 1 + (int) std::lround (renderTailSeconds (longestZoneDecay (settings)) * sampleRate);
    juce::AudioBuffer<float> audio (routing.channels, length);
    audio.clear();
    for (int ch = 0; ch < routing.channels; ++ch)
        audio.setSample (ch, 0, 1.0f);

    for (int start = 0; start < length; start += blockSize)
    {
        // Engine channel i works on its own bus channel, so the buffer stays in host order for
        // measure().
        float* channels[maxEngineChannels];
        for (int i = 0; i < routing.channels; ++i)
            channels[i] = audio.getWritePointer (routing.bufferChannel[(size_t) i], start);
        engine.processBlock (channels, routing.channels, std::min (blockSize, length - start), routing.layout);
    }

    auto report = ImpulseReport::measure (audio, layout, sampleRate, figures);
    // The audio doesn't carry the set decay times, so they are filled in after measuring.
    for (int zone = 0; zone < numZones; ++zone)
        report.zoneDecaySettings[(size_t) zone] = settings.zones[zone].decay;
    return report;
}
