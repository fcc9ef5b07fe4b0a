#include "EarlyReflections.h"

#include <algorithm>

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
        for (auto& r : ch.reads)
            r = ch.ring.makeFixedRead (1.0);
    }
    builtRoomSize = -1.0f;
}

void EarlyReflectionBank::setRoomSize (float roomSize)
{
    // A NaN size rebuilds too (and is then read as the smallest room).
    if (std::fabs (roomSize - builtRoomSize) < 1e-4f)
        return;
    builtRoomSize = roomSize;
    for (int i = 0; i < numChannels; ++i)
        buildTaps (i);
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
        const double roomScale = builtRoomSize < 0.0f ? 1.0 : safeClamp (static_cast<double> (builtRoomSize), 0.5, 1.5);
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
            const double timeMs = safeClamp ((zoneScale * baseTapTimesMs[k] * (1.0 + 0.06 * k) + offsetMs) * roomScale, 1.5, 105.0);
            ch.taps[static_cast<size_t> (k)].delay = timeMs * 0.001 * sampleRate + 1.0;

            const double sign = u[2 * k + 2] < 0.5 ? -1.0 : 1.0;
            rawGains[k] = (u[2 * k + 1] * 0.75 + 0.55) * std::exp (-0.11 * k) * sign;
            energy += rawGains[k] * rawGains[k];
        }

        const double length = std::sqrt (energy);
        for (int k = 0; k < numTaps; ++k)
            ch.taps[static_cast<size_t> (k)].gain = energy > 1e-9 ? static_cast<float> (rawGains[k] / length) : 0.0f;
    }

    for (int k = 0; k < numTaps; ++k)
        ch.reads[static_cast<size_t> (k)] = ch.ring.makeFixedRead (ch.taps[static_cast<size_t> (k)].delay);
}

void EarlyReflectionBank::process (const float* const* inputs, int numSamples, float* const* outputs, int channelLimit) noexcept
{
    const int count = std::min (numChannels, channelLimit);
    for (int c = 0; c < count; ++c)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;

        auto& ch = channels[static_cast<size_t> (c)];
        const float* in = inputs[c];
        if (! ch.active || in == nullptr || ch.ring.empty())
        {
            std::fill (out, out + numSamples, 0.0f);
            continue;
        }

        for (int offset = 0; offset < numSamples;)
        {
            const int n = std::min (numSamples - offset, independentSpan (ch));
            processSpan (ch, in + offset, n, out + offset);
            offset += n;
        }
    }
}

int EarlyReflectionBank::independentSpan (const EarlyReflectionChannel& ch) noexcept
{
    // A span writes all its inputs before the taps read, so the oldest read must stay clear of
    // the ring positions the span overwrites.
    int longest = 1;
    for (const auto& r : ch.reads)
        longest = std::max (longest, r.offset);
    return std::clamp (ch.ring.size() - longest - 2, 1, maxSpan);
}

void EarlyReflectionBank::processSpan (EarlyReflectionChannel& ch, const float* in, int n, float* out) noexcept
{
    float* buffer = ch.ring.data();
    const int mask = ch.ring.getMask();
    const int start = ch.ring.getWritePosition();

    // The writes in at most two straight runs, up to the end of the ring and on from its start.
    const int beforeEnd = std::min (n, ch.ring.size() - start);
    for (int j = 0; j < beforeEnd; ++j)
        buffer[start + j] = flushTiny (in[j], delayMemoryFloor);
    for (int j = beforeEnd; j < n; ++j)
        buffer[j - beforeEnd] = flushTiny (in[j], delayMemoryFloor);
    ch.ring.keepWrapGuard (start, n);
    ch.ring.setWritePosition (start + n);

    // Sample j reads as if written up to start + j: a tap heard d - 1 samples late reads
    // positions start + j + 1 - offset and the one after (weighted 0 when the delay is whole).
    // The guard after the ring lets each tap read its stretch without wrapping; the taps are
    // summed per sample in tap order, two samples at a time.
    const float* base[numTaps];
    DoublePair gain[numTaps], fraction[numTaps];
    for (int k = 0; k < numTaps; ++k)
    {
        const auto& read = ch.reads[static_cast<size_t> (k)];
        base[k] = buffer + ((start + 1 - read.offset) & mask);
        gain[k] = DoublePair (static_cast<double> (ch.taps[static_cast<size_t> (k)].gain));
        fraction[k] = DoublePair (read.fraction);
    }

    int j = 0;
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
            sum += gain[k].lane0() * (a + (b - a) * fraction[k].lane0());
        }
        out[j] = static_cast<float> (sum);
    }
}

void EarlyReflectionBank::reset() noexcept
{
    for (auto& ch : channels)
        ch.ring.clear();
}
