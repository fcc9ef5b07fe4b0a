#pragma once

#include "DspPrimitives.h"

#include <cmath>

// Delays one channel's whole wet signal. The delay glides to a new target with a 20 ms time
// constant, so moving the pre-delay bends the pitch briefly instead of clicking.
class PreDelayLine
{
public:
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
        maxDelay = 0.22 * sampleRate + 4.0;
        ring.prepare (static_cast<int> (std::ceil (maxDelay)) + 16);
        targetDelay = currentDelay = 1.0;
        glideCoefficient = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
    }

    // samples, with 1 added (the sample is written before it is read)
    void setTarget (double samples, bool jump) noexcept
    {
        targetDelay = safeClamp (samples, 1.0, maxDelay);
        if (jump)
            currentDelay = targetDelay;
    }

    double process (float x) noexcept
    {
        currentDelay += (targetDelay - currentDelay) * glideCoefficient;
        ring.push (flushTiny (x, delayMemoryFloor));
        return ring.read (currentDelay);
    }

    void reset() noexcept
    {
        ring.clear();
        currentDelay = targetDelay;
    }

    double getCurrentDelay() const noexcept { return currentDelay; }
    double getTargetDelay() const noexcept { return targetDelay; }
    int getRingSize() const noexcept { return ring.size(); }

private:
    FloatRing ring;
    double sampleRate = 48000.0;
    double maxDelay = 0.22 * 48000.0 + 4.0;
    double currentDelay = 1.0;
    double targetDelay = 1.0;
    double glideCoefficient = 0.0;
};
