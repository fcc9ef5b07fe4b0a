/*
 * Shared helpers for the engine tests: a multichannel buffer with marked borders, engine set-up
 * and a decibel conversion. A test fills a TestBuffer, hands data() to processBlock(), which
 * overwrites it in place, and then reads the result through channel(), energy() or the checks.
 * Fills write only between the borders, so damage there stays visible over many blocks.
 */
#pragma once

#include "ExactlyEqual.h"
#include "ZoneEngine.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Multichannel test buffer. Every channel sits between guard zones filled with a marker, so
// a write past a channel's end (or into a channel that must stay alone) shows up.
class TestBuffer
{
public:
    static constexpr int guard = 64;
    static constexpr float marker = 12345.0f;

    TestBuffer (int numChannels, int numSamples)
        : channels (static_cast<size_t> (numChannels)), length (numSamples)
    {
        for (auto& ch : channels)
            ch.assign (static_cast<size_t> (numSamples + 2 * guard), marker);
        for (int c = 0; c < numChannels; ++c)
            fillChannel (c, 0.0f);
        pointTo();
    }

    // The pointers are rebuilt because copied ones would still lead into the other buffer's
    // storage. Assignment is deleted for the same reason.
    TestBuffer (const TestBuffer& other) : channels (other.channels), length (other.length) { pointTo(); }
    TestBuffer& operator= (const TestBuffer&) = delete;

    float* const* data() noexcept { return pointers.data(); }
    float* channel (int c) noexcept { return pointers[static_cast<size_t> (c)]; }
    const float* channel (int c) const noexcept { return pointers[static_cast<size_t> (c)]; }
    int numChannels() const noexcept { return static_cast<int> (channels.size()); }
    int numSamples() const noexcept { return length; }

    // Indexes the storage directly instead of using channel(), because the constructor calls it
    // before pointTo() has set the pointers.
    void fillChannel (int c, float value)
    {
        for (int j = 0; j < length; ++j)
            channels[static_cast<size_t> (c)][static_cast<size_t> (guard + j)] = value;
    }

    // Deterministic white noise in -amplitude .. amplitude.
    void fillNoise (float amplitude, uint32_t seed)
    {
        for (int c = 0; c < numChannels(); ++c)
            fillNoiseChannel (c, amplitude, seed + static_cast<uint32_t> (c) * 7919u);
    }

    void fillNoiseChannel (int c, float amplitude, uint32_t seed)
    {
        uint32_t state = seed;
        for (int j = 0; j < length; ++j)
        {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly and give u from 0 to just below 1; a value of
            // 8388608 gives 0.5 and so a sample of 0.
            const float u = static_cast<float> (state >> 8) / 16777216.0f;
            channel (c)[j] = (2.0f * u - 1.0f) * amplitude;
        }
    }

    void clear()
    {
        for (int c = 0; c < numChannels(); ++c)
            fillChannel (c, 0.0f);
    }

    // Looks at the 64 samples on either side of each channel; a stray write further out goes
    // unnoticed.
    bool guardsIntact() const
    {
        for (const auto& ch : channels)
            for (int j = 0; j < guard; ++j)
                if (! exactlyEqual (ch[static_cast<size_t> (j)], marker) || ! exactlyEqual (ch[static_cast<size_t> (guard + length + j)], marker))
                    return false;
        return true;
    }

    double energy (int c) const
    {
        double sum = 0.0;
        for (int j = 0; j < length; ++j)
            sum += static_cast<double> (channel (c)[j]) * channel (c)[j];
        return sum;
    }

    bool allFiniteAndNormal() const
    {
        for (int c = 0; c < numChannels(); ++c)
            for (int j = 0; j < length; ++j)
            {
                const float x = channel (c)[j];
                // Zero needs its own exception because isnormal() is false for it. What fails is
                // infinity, NaN and subnormal values.
                if (! std::isfinite (x) || (! exactlyEqual (x, 0.0f) && ! std::isnormal (x)))
                    return false;
            }
        return true;
    }

private:
    // Must run after the channel vectors have their final size, since a reallocation would leave
    // the pointers dangling.
    void pointTo()
    {
        pointers.clear();
        for (auto& ch : channels)
            pointers.push_back (ch.data() + guard);
    }

    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
    int length;
};

// prepare() comes before setSettings(), and both before the first block. The reference
// fingerprints rest on the defaults of 48 kHz and 512 samples.
inline ZoneEngine makeEngine (OutputLayout layout, const EngineSettings& settings = {}, double sampleRate = 48000.0, int blockSize = 512)
{
    ZoneEngine engine;
    engine.prepare (sampleRate, blockSize, layout);
    engine.setSettings (settings);
    return engine;
}

// Settings with the ducker off and full wet, for measuring the reverb itself.
inline EngineSettings wetOnlySettings()
{
    EngineSettings s;
    s.dryWet = 100.0f;
    s.duckerOn = false;
    return s;
}

// Takes a power, not an amplitude: 0.01 gives -20 dB. Zero gives minus infinity, so add a tiny
// floor first where silence is possible.
inline double toDb (double power) { return 10.0 * std::log10 (power); }
