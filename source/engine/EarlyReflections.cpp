#include "EarlyReflections.h"

#include "AvxKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double baseTapTimesMs[EarlyReflectionBank::numTaps] = { 3.1, 4.7, 6.3, 8.1, 9.9, 12.1, 14.3, 17.1, 20.3, 24.7, 29.3, 34.9 };

double zoneTimeScale (int32_t zone)
{
    switch (zone)
    {
        case 1: return 1.22; // surround
        case 2: return 1.45; // rear
        case 3: return 1.15; // height
        default: return 1.0;
    }
}

uint32_t channelSeed (int channelIndex, int32_t zone)
{
    const auto i = static_cast<uint32_t> (channelIndex);
    const auto z = static_cast<uint32_t> (zone);
    return ((i + 1u) * 2654435761u ^ (z + 1u) * 40503u ^ 2654435769u) | 1u;
}
} // namespace

void EarlyReflectionBank::prepare (double newSampleRate, OutputLayout layout)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    numChannels = std::min (channelCountForLayout (layout), maxEngineChannels);
    if (numChannels == 0)
        numChannels = 1;

    const int ringLength = 16 + static_cast<int> (0.12 * sampleRate);
    for (int i = 0; i < maxEngineChannels; ++i)
    {
        auto& ch = channels[static_cast<size_t> (i)];
        const auto info = speakerInfo (layout, i);
        ch.zone = info.zone;
        ch.active = info.active;
        ch.ring.prepare (ringLength, maxSpan + 1); // every tap reads its stretch straight
        ch.taps.fill ({});
        refreshReads (ch);
    }
    builtRoomSize = -1.0f;

    // The room scale moves so that the latest possible tap changes by at most maxTapRate per sample.
    const double latestUnscaledMs = zoneTimeScale (2) * baseTapTimesMs[numTaps - 1] * (1.0 + 0.06 * (numTaps - 1)) + 1.1;
    scaleGlide = DelayGlide::make (sampleRate, 0.02, maxTapRate / (latestUnscaledMs * 0.001 * sampleRate), 1e-9);
    roomScaleHeard = roomScaleEased = roomScaleTarget = 1.0;
}

double EarlyReflectionBank::roomScaleOf (float roomSize) noexcept
{
    return roomSize < 0.0f ? 1.0 : safeClamp (static_cast<double> (roomSize), 0.5, 1.5);
}

void EarlyReflectionBank::settle() noexcept
{
    roomScaleHeard = roomScaleEased = roomScaleTarget;
}

void EarlyReflectionBank::setRoomSize (float roomSize)
{
    // A NaN size rebuilds too (and is then read as the smallest room).
    if (std::fabs (roomSize - builtRoomSize) < 1e-4f)
        return;
    const bool firstBuild = builtRoomSize < 0.0f;
    builtRoomSize = roomSize;
    // Only the tap times follow the room; the rest of a tap is drawn once.
    for (int i = 0; i < numChannels; ++i)
    {
        if (firstBuild)
            buildTaps (i);
        else
            placeTaps (channels[static_cast<size_t> (i)]);
    }
    roomScaleTarget = roomScaleOf (builtRoomSize);
    if (firstBuild)
        settle();
}

double EarlyReflectionBank::channelOffsetMs (int channelIndex, int32_t zone)
{
    SeedStream stream (channelSeed (channelIndex, zone));
    return stream.next() * 0.95 + 0.15;
}

void EarlyReflectionBank::buildTaps (int channelIndex)
{
    if (channelIndex < 0 || channelIndex >= maxEngineChannels)
        return;
    auto& ch = channels[static_cast<size_t> (channelIndex)];

    if (! ch.active)
    {
        ch.taps.fill ({ 1.0, 0.0f });
    }
    else
    {
        const double zoneScale = zoneTimeScale (ch.zone);

        SeedStream stream (channelSeed (channelIndex, ch.zone));
        double u[2 * numTaps + 1];
        for (auto& x : u)
            x = stream.next();

        const double offsetMs = u[0] * 0.95 + 0.15;
        double rawGains[numTaps];
        double energy = 0.0;
        for (int k = 0; k < numTaps; ++k)
        {
            ch.unscaledMs[static_cast<size_t> (k)] = zoneScale * baseTapTimesMs[k] * (1.0 + 0.06 * k) + offsetMs;
            const double sign = u[2 * k + 2] < 0.5 ? -1.0 : 1.0;
            rawGains[k] = (u[2 * k + 1] * 0.75 + 0.55) * std::exp (-0.11 * k) * sign;
            energy += rawGains[k] * rawGains[k];
        }

        const double length = std::sqrt (energy);
        for (int k = 0; k < numTaps; ++k)
            ch.taps[static_cast<size_t> (k)].gain = energy > 1e-9 ? static_cast<float> (rawGains[k] / length) : 0.0f;
    }

    placeTaps (ch);
}

// The tap times of an active channel at the built room size, and its reads.
void EarlyReflectionBank::placeTaps (EarlyReflectionChannel& ch) noexcept
{
    if (ch.active)
    {
        const double roomScale = roomScaleOf (builtRoomSize);
        for (size_t k = 0; k < numTaps; ++k)
        {
            const double timeMs = safeClamp (ch.unscaledMs[k] * roomScale, 1.5, 105.0);
            ch.taps[k].delay = timeMs * 0.001 * sampleRate + 1.0;
        }
    }
    refreshReads (ch);
}

void EarlyReflectionBank::refreshReads (EarlyReflectionChannel& ch) noexcept
{
    ch.longestOffset = 1;
    for (size_t k = 0; k < numTaps; ++k)
    {
        ch.reads[k] = ch.ring.makeFixedRead (ch.taps[k].delay);
        ch.readGains[k] = static_cast<double> (ch.taps[k].gain);
        ch.readFractions[k] = ch.reads[k].fraction;
        ch.longestOffset = std::max (ch.longestOffset, ch.reads[k].offset);
    }
}

void EarlyReflectionBank::process (const float* const* inputs, int numSamples, float* const* outputs, int channelLimit,
                                   const double* plannedScales) noexcept
{
    const int count = std::min (numChannels, channelLimit);
    auto isSilent = [&] (int c) { return ! channels[static_cast<size_t> (c)].active || inputs[c] == nullptr || channels[static_cast<size_t> (c)].ring.empty(); };
    for (int c = 0; c < count; ++c)
        if (outputs[c] != nullptr && isSilent (c))
            std::fill (outputs[c], outputs[c] + numSamples, 0.0f);

    if (plannedScales != nullptr || isGliding())
    {
        // Every channel follows the same room scale, a stretch at a time. A stretch is written
        // before its taps read, so it must not reach what the latest tap still reads.
        const double latestDelay = 105.0 * 0.001 * sampleRate + 1.0;
        const int stretch = std::clamp (channels[0].ring.size() - static_cast<int> (std::ceil (latestDelay)) - 3, 1, maxSpan);
        double scaleBuffer[maxSpan];
        for (int offset = 0; offset < numSamples; offset += stretch)
        {
            const int n = std::min (numSamples - offset, stretch);
            const double* scaleAt = scaleBuffer;
            if (plannedScales != nullptr)
                scaleAt = plannedScales + offset;
            else
                for (int j = 0; j < n; ++j)
                {
                    scaleGlide.step (roomScaleEased, roomScaleHeard, roomScaleTarget);
                    scaleBuffer[j] = roomScaleHeard;
                }
            for (int c = 0; c < count; ++c)
                if (outputs[c] != nullptr && ! isSilent (c))
                    processGlidingSpan (channels[static_cast<size_t> (c)], inputs[c] + offset, n, outputs[c] + offset, scaleAt);
        }
        return;
    }

    for (int c = 0; c < count; ++c)
    {
        if (outputs[c] == nullptr || isSilent (c))
            continue;
        auto& ch = channels[static_cast<size_t> (c)];
        for (int offset = 0; offset < numSamples;)
        {
            const int n = std::min (numSamples - offset, independentSpan (ch));
            processSpan (ch, inputs[c] + offset, n, outputs[c] + offset);
            offset += n;
        }
    }
}

void EarlyReflectionBank::processGlidingSpan (EarlyReflectionChannel& ch, const float* in, int n, float* out, const double* scaleAt) noexcept
{
    float* buffer = ch.ring.data();
    const int mask = ch.ring.getMask();
    const int start = ch.ring.getWritePosition();
    const double samplesPerMs = 0.001 * sampleRate;
    const DoublePair shortest (1.5 * samplesPerMs), longest (105.0 * samplesPerMs), one (1.0);
    const DoublePair ringSize (static_cast<double> (ch.ring.size()));

    // Each sample is written before its taps read. A read reaches at most two samples past its
    // position, so with every delay at least three samples no read of sample j touches a later
    // sample of the stretch, and the whole stretch can be written first. (The ring is long
    // enough that the stretch never overwrites what its oldest reads need.)
    if (shortest.lane0() + 1.0 < 3.0 && n > 1)
    {
        for (int j = 0; j < n; ++j)
            processGlidingSpan (ch, in + j, 1, out + j, scaleAt + j);
        return;
    }
    writeStretch (ch, in, n);

    // Every read between four neighbours at its sample's room scale. Each sample sums its even
    // and its odd tap pairs in two chains, in tap order.
    double unscaledSamples[numTaps], gains[numTaps], writtenAt[maxSpan];
    for (int k = 0; k < numTaps; ++k)
    {
        unscaledSamples[k] = ch.unscaledMs[static_cast<size_t> (k)] * samplesPerMs;
        gains[k] = static_cast<double> (ch.taps[static_cast<size_t> (k)].gain);
    }
    for (int j = 0; j < n; ++j)
        writtenAt[j] = static_cast<double> ((start + j + 1) & mask);

    int done = 0;
    if (avx::enabled())
    {
        const avx::GlidingTaps wide { buffer, mask, ringSize.lane0(), unscaledSamples, gains, shortest.lane0(), longest.lane0() };
        done = avx::glidingTaps (wide, writtenAt, scaleAt, n, out);
    }

    // The rest tap pair by tap pair over the stretch.
    constexpr int tapPairs = numTaps / 2;
    static_assert (tapPairs % 2 == 0);
    DoublePair evenSums[maxSpan], oddSums[maxSpan];
    for (int j = done; j < n; ++j)
        evenSums[j] = oddSums[j] = DoublePair();
    for (int q = 0; q < tapPairs; ++q)
    {
        const DoublePair unscaled (unscaledSamples[2 * q], unscaledSamples[2 * q + 1]);
        const DoublePair gain (gains[2 * q], gains[2 * q + 1]);
        DoublePair* sums = q % 2 == 0 ? evenSums : oddSums;
        for (int j = done; j < n; ++j)
        {
            const DoublePair delay = DoublePair::min (DoublePair::max (unscaled * DoublePair (scaleAt[j]), shortest), longest) + one;
            const DoublePair p = DoublePair::addWhereNegative (DoublePair (writtenAt[j]) - delay, ringSize);
            sums[j] = sums[j] + gain * readCubicPair (buffer, buffer, mask, p);
        }
    }
    for (int j = done; j < n; ++j)
    {
        const DoublePair sum = evenSums[j] + oddSums[j];
        out[j] = static_cast<float> (sum.lane0() + sum.lane1());
    }
}

void EarlyReflectionBank::writeStretch (EarlyReflectionChannel& ch, const float* in, int n) noexcept
{
    // In at most two straight runs, up to the end of the ring and on from its start.
    float* buffer = ch.ring.data();
    const int start = ch.ring.getWritePosition();
    const int beforeEnd = std::min (n, ch.ring.size() - start);
    for (int j = 0; j < beforeEnd; ++j)
        buffer[start + j] = flushTiny (in[j], delayMemoryFloor);
    for (int j = beforeEnd; j < n; ++j)
        buffer[j - beforeEnd] = flushTiny (in[j], delayMemoryFloor);
    ch.ring.keepWrapGuard (start, n);
    ch.ring.setWritePosition (start + n);
}

int EarlyReflectionBank::independentSpan (const EarlyReflectionChannel& ch) noexcept
{
    // A span writes all its inputs before the taps read, so the oldest read must stay clear of
    // the ring positions the span overwrites.
    return std::clamp (ch.ring.size() - ch.longestOffset - 2, 1, maxSpan);
}

void EarlyReflectionBank::processSpan (EarlyReflectionChannel& ch, const float* in, int n, float* out) noexcept
{
    const float* buffer = ch.ring.data();
    const int mask = ch.ring.getMask();
    const int start = ch.ring.getWritePosition();
    writeStretch (ch, in, n);

    // Sample j reads as if written up to start + j: a tap heard d - 1 samples late reads
    // positions start + j + 1 - offset and the one after (weighted 0 when the delay is whole).
    // The guard after the ring lets each tap read its stretch without wrapping; the taps are
    // summed per sample in tap order, four or two samples at a time.
    const float* base[numTaps];
    for (size_t k = 0; k < numTaps; ++k)
        base[k] = buffer + ((start + 1 - ch.reads[k].offset) & mask);

    int j = avx::enabled() ? avx::fixedTaps (base, ch.readGains.data(), ch.readFractions.data(), numTaps, n, out) : 0;
    if (j == n)
        return;
    DoublePair gain[numTaps], fraction[numTaps];
    for (size_t k = 0; k < numTaps; ++k)
    {
        gain[k] = DoublePair (ch.readGains[k]);
        fraction[k] = DoublePair (ch.readFractions[k]);
    }
    for (; j + 1 < n; j += 2)
    {
        DoublePair sum;
        for (int k = 0; k < numTaps; ++k)
        {
            const DoublePair a = DoublePair::fromFloats (base[k] + j);
            const DoublePair b = DoublePair::fromFloats (base[k] + j + 1);
            sum = sum + gain[k] * (a + (b - a) * fraction[k]);
        }
        sum.storeFloats (out + j);
    }
    if (j < n)
    {
        double sum = 0.0;
        for (int k = 0; k < numTaps; ++k)
        {
            const double a = base[k][j];
            const double b = base[k][j + 1];
            sum += ch.readGains[static_cast<size_t> (k)] * (a + (b - a) * ch.readFractions[static_cast<size_t> (k)]);
        }
        out[j] = static_cast<float> (sum);
    }
}

void EarlyReflectionBank::reset() noexcept
{
    for (auto& ch : channels)
        ch.ring.clear();
    settle();
}
