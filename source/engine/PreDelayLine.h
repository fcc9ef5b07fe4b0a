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

    // n samples at once: sink (j, delayed) receives what n calls of process would return.
    // The ring's fields live in locals for the whole run.
    template <typename Sink>
    void process (const float* input, int n, Sink&& sink) noexcept
    {
        if (ring.empty())
        {
            for (int j = 0; j < n; ++j)
                sink (j, process (input[j]));
            return;
        }

        // Once a glide step leaves the delay as it is, every later step does too, so the
        // common case of a settled delay skips the glide.
        if (isSettled())
            run<false> (input, n, sink);
        else
            run<true> (input, n, sink);
    }

    // A glide step would leave the delay as it is (and so would every later one).
    bool isSettled() const noexcept { return currentDelay + (targetDelay - currentDelay) * glideCoefficient == currentDelay; }

    // Two settled lines of the same ring size side by side over n samples: sink (j, delayed)
    // receives both lines' outputs as lanes, each what its own process would return.
    template <typename Sink>
    static void processSettledPair (PreDelayLine& x, PreDelayLine& y, const float* inX, const float* inY, int n, Sink&& sink) noexcept
    {
        float* bufferX = x.ring.data();
        float* bufferY = y.ring.data();
        const int mask = x.ring.getMask();
        const double size = static_cast<double> (x.ring.size());
        const DoublePair ringSize (size);
        const DoublePair clamped (safeClamp (x.currentDelay, 1.0, size - 2.0), safeClamp (y.currentDelay, 1.0, size - 2.0));
        int positionX = x.ring.getWritePosition();
        int positionY = y.ring.getWritePosition();
        for (int j = 0; j < n; ++j)
        {
            bufferX[positionX] = flushTiny (inX[j], delayMemoryFloor);
            bufferY[positionY] = flushTiny (inY[j], delayMemoryFloor);
            positionX = (positionX + 1) & mask;
            positionY = (positionY + 1) & mask;

            const DoublePair p = DoublePair::addWhereNegative (DoublePair (positionX, positionY) - clamped, ringSize);
            const IntPair i = p.truncate();
            const IntPair at = i & mask, next = (i + 1) & mask;
            const DoublePair a (bufferX[at.lane0()], bufferY[at.lane1()]);
            const DoublePair b (bufferX[next.lane0()], bufferY[next.lane1()]);
            sink (j, a + (b - a) * (p - DoublePair::fromInts (i)));
        }
        x.ring.setWritePosition (positionX);
        y.ring.setWritePosition (positionY);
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
    template <bool gliding, typename Sink>
    void run (const float* input, int n, Sink& sink) noexcept
    {
        float* buffer = ring.data();
        const int mask = ring.getMask();
        const double size = static_cast<double> (ring.size());
        int position = ring.getWritePosition();
        double delay = currentDelay;
        double clamped = safeClamp (delay, 1.0, size - 2.0);
        for (int j = 0; j < n; ++j)
        {
            if constexpr (gliding)
            {
                delay += (targetDelay - delay) * glideCoefficient;
                clamped = safeClamp (delay, 1.0, size - 2.0);
            }
            buffer[position] = flushTiny (input[j], delayMemoryFloor);
            position = (position + 1) & mask;

            double p = static_cast<double> (position) - clamped;
            if (p < 0.0)
                p += size;
            const int i = static_cast<int> (p);
            const double a = buffer[i & mask];
            const double b = buffer[(i + 1) & mask];
            sink (j, a + (b - a) * (p - static_cast<double> (i)));
        }
        currentDelay = delay;
        ring.setWritePosition (position);
    }

    FloatRing ring;
    double sampleRate = 48000.0;
    double maxDelay = 0.22 * 48000.0 + 4.0;
    double currentDelay = 1.0;
    double targetDelay = 1.0;
    double glideCoefficient = 0.0;
};
