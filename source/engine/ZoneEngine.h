#pragma once

#include "EngineMeters.h"
#include "EngineSettings.h"
#include "Layout.h"

// The whole zone reverb: processes up to 12 channels in place.
// Driven only from the processor's audio callbacks; no locks, no atomics.
class ZoneEngine
{
public:
    ZoneEngine();

    void prepare (double sampleRate, int maxBlockSize, OutputLayout layout);
    void setSettings (const EngineSettings& newSettings);
    void processBlock (float* const* channels, int numChannels, int numSamples);
    void reset();
    void resetMeters();

    const EngineMeters& getMeters() const noexcept { return meters; }
    const EngineSettings& getSettings() const noexcept { return settings; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    int getNumChannels() const noexcept { return numChannels; }
    OutputLayout getLayout() const noexcept { return layout; }

private:
    EngineSettings settings;
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    int numChannels = 2;
    OutputLayout layout = OutputLayout::stereo;
    EngineMeters meters;
};
