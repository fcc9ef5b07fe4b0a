#pragma once

#include "AvxKernels.h"
#include "DelayGlide.h"
#include "DspPrimitives.h"
#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>

// Delays one channel's whole wet signal. The delay glides to a new target through two 10 ms
// stages at no more than a quarter sample per sample, so moving the pre-delay bends the pitch
// by at most a quarter instead of clicking; while it moves it reads between four neighbours.
class PreDelayLine
{
public:
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
        maxDelay = 0.22 * sampleRate + 4.0;
        ring.prepare (static_cast<int> (std::ceil (maxDelay)) + 16, cubicPairGuard);
        targetDelay = easedDelay = currentDelay = 1.0;
        glide = DelayGlide::make (sampleRate, 0.01, maxGlideRate, 1e-6);
    }

    static constexpr double maxGlideRate = 0.25; // samples per sample

    // samples, with 1 added (the sample is written before it is read)
    void setTarget (double samples, bool jump) noexcept
    {
        targetDelay = safeClamp (samples, 1.0, maxDelay);
        if (jump)
            easedDelay = currentDelay = targetDelay;
    }

    double process (float x) noexcept
    {
        glide.step (easedDelay, currentDelay, targetDelay);
        ring.push (flushTiny (x, delayMemoryFloor));
        if (! exactlyEqual (currentDelay, targetDelay) && ! ring.empty())
            return readMoving (ring.data(), ring.getMask(), static_cast<double> (ring.size()), ring.getWritePosition(), currentDelay);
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

        if (isSettled())
            run<false> (input, n, sink);
        else
            run<true> (input, n, sink);
    }

    bool isSettled() const noexcept { return exactlyEqual (currentDelay, targetDelay) && exactlyEqual (easedDelay, targetDelay); }

    // The glide and its state, so that the engine can step several lines' glides side by side
    // over a chunk and hand each line its delays through processPlanned.
    GlideLane glideLane() noexcept { return { &glide, &easedDelay, &currentDelay, targetDelay }; }

    // n samples at the delays planned for them: what process would give.
    template <typename Sink>
    void processPlanned (const float* input, int n, const double* delays, Sink&& sink) noexcept
    {
        if (avx::enabled())
        {
            processPlannedWide (input, n, delays, sink);
            return;
        }
        float* buffer = ring.data();
        const int mask = ring.getMask();
        const double size = static_cast<double> (ring.size());
        int position = ring.getWritePosition();
        for (int j = 0; j < n; ++j)
        {
            buffer[position] = flushTiny (input[j], delayMemoryFloor);
            position = (position + 1) & mask;
            sink (j, ! exactlyEqual (delays[j], targetDelay) ? readMoving (buffer, mask, size, position, delays[j])
                                              : readStanding (buffer, mask, size, position, safeClamp (delays[j], 1.0, size - 2.0)));
        }
        ring.setWritePosition (position);
    }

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
            uint32_t atX, atY, nextX, nextY;
            at.nonNegativeLanes (atX, atY);
            next.nonNegativeLanes (nextX, nextY);
            const DoublePair a (bufferX[atX], bufferY[atY]);
            const DoublePair b (bufferX[nextX], bufferY[nextY]);
            sink (j, a + (b - a) * (p - DoublePair::fromInts (i)));
        }
        x.ring.setWritePosition (positionX);
        y.ring.setWritePosition (positionY);
    }

    void reset() noexcept
    {
        ring.clear();
        settle();
    }

    void settle() noexcept { easedDelay = currentDelay = targetDelay; }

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
            buffer[position] = flushTiny (input[j], delayMemoryFloor);
            position = (position + 1) & mask;
            if constexpr (gliding)
            {
                glide.step (easedDelay, delay, targetDelay);
                clamped = safeClamp (delay, 1.0, size - 2.0);
                if (! exactlyEqual (delay, targetDelay))
                {
                    sink (j, readMoving (buffer, mask, size, position, delay));
                    continue;
                }
            }

            sink (j, readStanding (buffer, mask, size, position, clamped));
        }
        currentDelay = delay;
        ring.setWritePosition (position);
    }

    // Where the processor has AVX2: a stretch is written first, then read four samples at a
    // time. No read reaches past the sample it belongs to, and a stretch is short enough not to
    // overwrite what its longest delay still reads.
    template <typename Sink>
    void processPlannedWide (const float* input, int n, const double* delays, Sink& sink) noexcept
    {
        constexpr int stretch = 256;
        float* buffer = ring.data();
        const int size = ring.size();
        const int mask = ring.getMask();
        const int longest = size - static_cast<int> (std::ceil (maxDelay)) - 4;
        const int span = std::clamp (longest, 1, stretch);
        double delayed[stretch];
        for (int from = 0; from < n; from += span)
        {
            const int length = std::min (n - from, span);
            const int start = ring.getWritePosition();
            for (int j = 0; j < length; ++j)
                buffer[(start + j) & mask] = flushTiny (input[from + j], delayMemoryFloor);
            ring.setWritePosition (start + length);
            // The guard mirrors the ring's first samples, whoever wrote them.
            for (int k = 0; k < cubicPairGuard; ++k)
                buffer[size + k] = buffer[k];

            const avx::MovingDelay line { buffer, mask, static_cast<double> (size), start, targetDelay };
            avx::readMovingDelay (line, delays + from, length, delayed);
            for (int j = 0; j < length; ++j)
                sink (from + j, delayed[j]);
        }
    }

    // A read at a delay already limited to the ring, between two neighbours.
    static double readStanding (const float* buffer, int mask, double size, int writePosition, double clamped) noexcept
    {
        double p = static_cast<double> (writePosition) - clamped;
        if (p < 0.0)
            p += size;
        const int i = static_cast<int> (p);
        const double a = buffer[i & mask];
        const double b = buffer[(i + 1) & mask];
        return a + (b - a) * (p - static_cast<double> (i));
    }

    // A read while the delay moves: between four neighbours, except so close to the write
    // position that the later two are not written yet.
    static double readMoving (const float* buffer, int mask, double size, int writePosition, double delay) noexcept
    {
        const double d = safeClamp (delay, 1.0, size - 2.0);
        double p = static_cast<double> (writePosition) - d;
        if (p < 0.0)
            p += size;
        if (d >= 3.0)
            return readCubic (buffer, mask, p);
        const int i = static_cast<int> (p);
        const double a = buffer[i & mask];
        const double b = buffer[(i + 1) & mask];
        return a + (b - a) * (p - static_cast<double> (i));
    }

    FloatRing ring;
    double sampleRate = 48000.0;
    double maxDelay = 0.22 * 48000.0 + 4.0;
    double currentDelay = 1.0;
    double easedDelay = 1.0; // the glide's first stage
    double targetDelay = 1.0;
    DelayGlide glide;
};
