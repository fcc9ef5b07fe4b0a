#include "ZoneEngine.h"

#include <algorithm>

ZoneEngine::ZoneEngine() = default;

void ZoneEngine::prepare (double newSampleRate, int newMaxBlockSize, OutputLayout requestedLayout)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlockSize = std::max (newMaxBlockSize, 32);
    layout = resolvePreparedLayout (requestedLayout, numChannels);
    numChannels = std::min (channelCountForLayout (layout), maxEngineChannels);
    reset();
}

void ZoneEngine::setSettings (const EngineSettings& newSettings) { settings = newSettings; }

void ZoneEngine::processBlock (float* const* channels, int numHostChannels, int numSamples)
{
    if (numSamples <= 0 || channels == nullptr)
        return;
    const int count = std::min (numHostChannels, maxEngineChannels);
    if (count != numChannels)
        prepare (sampleRate, maxBlockSize, layoutForChannelCount (count));
    meters.channelCount = numChannels;
    meters.layoutCode = static_cast<int32_t> (layout);
}

void ZoneEngine::reset()
{
    meters = EngineMeters {};
    meters.channelCount = numChannels;
    meters.layoutCode = static_cast<int32_t> (layout);
}

void ZoneEngine::resetMeters() {}
