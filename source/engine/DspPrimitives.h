#pragma once

#include "DoublePair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Small building blocks shared by every stage of the zone engine.

constexpr double pi = 3.14159265358979323846;
constexpr double butterworthQ = 0.7071067811865476; // 1/sqrt(2), every low and high cut of the engine

// Limits value to low .. high. NaN gives low, so a broken settings field can never reach
// a gain or a delay.
template <typename T>
inline T safeClamp (T value, T low, T high) noexcept
{
    if (! (value >= low))
        return low;
    return value > high ? high : value;
}

// Exact zero for values too small to matter, so decaying states never turn denormal.
inline float flushTiny (float x, float threshold) noexcept { return std::fabs (x) < threshold ? 0.0f : x; }
inline double flushTiny (double x, double threshold) noexcept { return std::fabs (x) < threshold ? 0.0 : x; }

constexpr float delayMemoryFloor = 1e-20f; // below this nothing is stored in a delay memory
constexpr double stateFloor = 1e-24;       // one-pole states and output samples

inline double decibelsToGain (double db) noexcept { return std::pow (10.0, db / 20.0); }

//==============================================================================
// Biquad in transposed direct form II; coefficients already divided by a0.
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0; // default: pass-through
};

struct BiquadState
{
    double s1 = 0.0, s2 = 0.0;

    double process (const BiquadCoefficients& c, double x) noexcept
    {
        const double y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0; }
};

// The audio-EQ-cookbook terms shared by the second-order low- and high-pass.
struct CookbookTerms
{
    double cosW0, alpha, a0;
};

inline CookbookTerms cookbookTerms (double sampleRate, double frequency, double lowestFrequency, double q)
{
    const double sr = sampleRate > 0.0 ? sampleRate : 48000.0;
    const double f = safeClamp (frequency, lowestFrequency, 0.45 * sr);
    const double w0 = 2.0 * pi * f / sr;
    const double alpha = std::sin (w0) / (2.0 * q);
    return { std::cos (w0), alpha, 1.0 + alpha };
}

inline BiquadCoefficients makeLowPass (double sampleRate, double frequency, double q)
{
    const auto t = cookbookTerms (sampleRate, frequency, 10.0, q);
    BiquadCoefficients c;
    c.b0 = (1.0 - t.cosW0) / 2.0 / t.a0;
    c.b1 = (1.0 - t.cosW0) / t.a0;
    c.b2 = c.b0;
    c.a1 = -2.0 * t.cosW0 / t.a0;
    c.a2 = (1.0 - t.alpha) / t.a0;
    return c;
}

// The corner is kept at `lowestFrequency` or above.
inline BiquadCoefficients makeHighPass (double sampleRate, double frequency, double q, double lowestFrequency = 5.0)
{
    const auto t = cookbookTerms (sampleRate, frequency, lowestFrequency, q);
    BiquadCoefficients c;
    c.b0 = (1.0 + t.cosW0) / 2.0 / t.a0;
    c.b1 = -(1.0 + t.cosW0) / t.a0;
    c.b2 = c.b0;
    c.a1 = -2.0 * t.cosW0 / t.a0;
    c.a2 = (1.0 - t.alpha) / t.a0;
    return c;
}

// Two biquads side by side, one per lane, each with the arithmetic of BiquadState::process.
struct BiquadPairCoefficients
{
    DoublePair b0, b1, b2, a1, a2;

    BiquadPairCoefficients() noexcept = default;
    BiquadPairCoefficients (const BiquadCoefficients& c) noexcept
        : b0 (c.b0), b1 (c.b1), b2 (c.b2), a1 (c.a1), a2 (c.a2) {}
};

struct BiquadPairState
{
    DoublePair s1, s2;

    BiquadPairState() noexcept = default;
    BiquadPairState (const BiquadState& lane0, const BiquadState& lane1) noexcept
        : s1 (lane0.s1, lane1.s1), s2 (lane0.s2, lane1.s2) {}

    DoublePair process (const BiquadPairCoefficients& c, DoublePair x) noexcept
    {
        const DoublePair y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    BiquadState lane0() const noexcept { return { s1.lane0(), s2.lane0() }; }
    BiquadState lane1() const noexcept { return { s1.lane1(), s2.lane1() }; }
};

//==============================================================================
// Power-of-two float ring with linearly interpolated fractional reads.
// A stage that writes before it reads hears a stored delay d as d - 1 samples.
class FloatRing
{
public:
    static int sizeFor (int requiredLength) noexcept
    {
        int size = 8;
        while (size < requiredLength)
            size *= 2;
        return size;
    }

    // With a wrap guard the memory holds that many more elements after the ring, a copy of its
    // first ones, so that a reader can run straight past the end (for two neighbours at once,
    // or a whole stretch). Whoever writes the ring directly calls keepWrapGuard afterwards.
    void prepare (int requiredLength, int wrapGuard = 0)
    {
        const int size = sizeFor (requiredLength);
        buffer.assign (static_cast<size_t> (size + wrapGuard), 0.0f);
        length = size;
        mask = size - 1;
        writePosition = 0;
    }

    // After writing count samples from position start on: copies those that the guard mirrors.
    void keepWrapGuard (int start, int count) noexcept
    {
        const int guard = static_cast<int> (buffer.size()) - length;
        auto mirror = [this, guard] (int from, int to) noexcept {
            for (int p = from; p < std::min (to, guard); ++p)
                buffer[static_cast<size_t> (length + p)] = buffer[static_cast<size_t> (p)];
        };
        const int end = start + count;
        mirror (start, std::min (end, length));
        if (end > length)
            mirror (0, end - length);
    }

    void clear() noexcept
    {
        for (auto& x : buffer)
            x = 0.0f;
        writePosition = 0;
    }

    int size() const noexcept { return length; }
    bool empty() const noexcept { return length == 0; }

    void push (float x) noexcept
    {
        buffer[static_cast<size_t> (writePosition)] = x;
        writePosition = (writePosition + 1) & mask;
    }

    double read (double delay) const noexcept
    {
        if (empty())
            return 0.0;

        const double size = static_cast<double> (length);
        const double d = safeClamp (delay, 1.0, size - 2.0);
        double p = static_cast<double> (writePosition) - d;
        if (p < 0.0)
            p += size; // d < size, so once is enough
        const int i = static_cast<int> (p);
        const double a = buffer[static_cast<size_t> (i & mask)];
        const double b = buffer[static_cast<size_t> ((i + 1) & mask)];
        return a + (b - a) * (p - static_cast<double> (i));
    }

    // A fixed delay split once into a whole-sample offset and a fraction, for readers whose
    // delay stays put for many samples.
    struct FixedRead
    {
        int offset = 1;       // samples back from the write position
        double fraction = 0.0;
    };

    FixedRead makeFixedRead (double delay) const noexcept
    {
        const double size = empty() ? 8.0 : static_cast<double> (length);
        const double d = safeClamp (delay, 1.0, size - 2.0);
        const double whole = std::floor (d);
        const double frac = d - whole;
        FixedRead r;
        r.offset = static_cast<int> (whole) + (frac > 0.0 ? 1 : 0);
        r.fraction = frac > 0.0 ? 1.0 - frac : 0.0;
        return r;
    }

    double read (const FixedRead& r) const noexcept
    {
        const int i = writePosition - r.offset;
        const double a = buffer[static_cast<size_t> (i & mask)];
        const double b = buffer[static_cast<size_t> ((i + 1) & mask)];
        return a + (b - a) * r.fraction;
    }

    const float* data() const noexcept { return buffer.data(); }
    float* data() noexcept { return buffer.data(); }
    int getMask() const noexcept { return mask; }
    int getWritePosition() const noexcept { return writePosition; }
    void setWritePosition (int position) noexcept { writePosition = position & mask; }

private:
    std::vector<float> buffer;
    int length = 0;
    int mask = 0;
    int writePosition = 0;
};

//==============================================================================
// Decorrelating constants: a seeded linear congruential state scrambled by mixHash, so every
// machine and every preparation draws the same numbers.
inline uint32_t mixHash (uint32_t x) noexcept
{
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return x;
}

class SeedStream
{
public:
    explicit SeedStream (uint32_t seed) noexcept : state (seed * 1664525u + 1013904223u) {}

    // Uniform in [0, 1).
    double next() noexcept
    {
        const double u = static_cast<double> (mixHash (state)) / 4294967296.0;
        state = state * 1664525u + 1013904223u;
        return u;
    }

private:
    uint32_t state;
};
