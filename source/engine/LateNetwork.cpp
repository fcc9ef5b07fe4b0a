#include "LateNetwork.h"

#include <algorithm>

namespace
{
constexpr double baseLineLengths[ZoneLateNetwork::numLines] = { 1559, 1861, 2039, 2203, 2423, 2659, 2887, 3121 };
constexpr int sineTableSize = 1024;

const std::array<float, sineTableSize>& sineTable()
{
    static const std::array<float, sineTableSize> table = [] {
        std::array<float, sineTableSize> t {};
        for (int i = 0; i < sineTableSize; ++i)
            t[static_cast<size_t> (i)] = static_cast<float> (std::sin (2.0 * pi * i / sineTableSize));
        return t;
    }();
    return table;
}

// Natural-order Walsh-Hadamard transform (butterflies of stride 1, 2, then 4), scaled to stay
// energy preserving. Written out: the loop form costs several times more.
inline void hadamard8 (double* v) noexcept
{
    const double a0 = v[0] + v[1], a1 = v[0] - v[1], a2 = v[2] + v[3], a3 = v[2] - v[3];
    const double a4 = v[4] + v[5], a5 = v[4] - v[5], a6 = v[6] + v[7], a7 = v[6] - v[7];

    const double b0 = a0 + a2, b2 = a0 - a2, b1 = a1 + a3, b3 = a1 - a3;
    const double b4 = a4 + a6, b6 = a4 - a6, b5 = a5 + a7, b7 = a5 - a7;

    constexpr double scale = 0.35355339059327373; // 1/sqrt(8)
    v[0] = (b0 + b4) * scale;
    v[4] = (b0 - b4) * scale;
    v[1] = (b1 + b5) * scale;
    v[5] = (b1 - b5) * scale;
    v[2] = (b2 + b6) * scale;
    v[6] = (b2 - b6) * scale;
    v[3] = (b3 + b7) * scale;
    v[7] = (b3 - b7) * scale;
}
} // namespace

double ZoneLateNetwork::zoneLengthScale (int zone) noexcept
{
    static constexpr double scales[4] = { 1.0, 1.061, 1.128, 1.173 };
    return scales[std::clamp (zone, 0, 3)];
}

void ZoneLateNetwork::prepare (double newSampleRate, int newZoneIndex)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    zoneIndex = newZoneIndex;
    (void) sineTable();

    const int required = 24 + static_cast<int> (1.5 * zoneLengthScale (zoneIndex) * 3121.0 * sampleRate / 48000.0);
    for (auto& line : lines)
        line.ring.prepare (required);

    const auto zone = static_cast<uint32_t> (zoneIndex);
    SeedStream lineStream (((zone + 1u) * 2246822519u ^ 1374496522u) | 1u);
    for (auto& line : lines)
    {
        const double u0 = lineStream.next(), u1 = lineStream.next(), u2 = lineStream.next(), u3 = lineStream.next();
        line.inputSign = u0 < 0.5 ? -1.0f : 1.0f;
        line.lfoPhase = u1;
        line.lfoRate = (u2 * 0.115 + 0.043) / sampleRate;
        line.lfoDepth = (u3 * 0.35 + 0.25) * 0.001 * sampleRate;
    }

    for (int r = 0; r < maxOutputs; ++r)
    {
        const auto row = static_cast<uint32_t> (r);
        SeedStream tapStream (((zone + 1u) * 374761393u ^ (row + 1u) * 668265263u ^ 2135587860u) | 1u);
        double entries[numLines];
        double squaredLength = 0.0;
        for (int k = 0; k < numLines; ++k)
        {
            const bool positiveBias = (k % 2 == 0) == (r % 2 == 0);
            entries[k] = 2.0 * tapStream.next() - 1.0 + (positiveBias ? 0.55 : -0.55);
            squaredLength += entries[k] * entries[k];
        }
        const double length = std::sqrt (squaredLength);
        for (int k = 0; k < numLines; ++k)
            outputTaps[r][k] = squaredLength > 1e-9 ? static_cast<float> (entries[k] / length) : 0.0f;
    }

    dampingCoefficient = 0.5;
    reset();
    cachedRoomScale = cachedHighCut = cachedDecay = -1.0f;
}

void ZoneLateNetwork::update (const ZoneSettings& zone, float roomSize)
{
    const float roomScale = safeClamp (roomSize, 0.5f, 1.5f);
    const float highCut = safeClamp (zone.highCut, 500.0f, 20000.0f);
    const float decay = safeClamp (zone.decay, 0.1f, 12.0f);

    if (std::fabs (roomScale - cachedRoomScale) <= 1e-4f && std::fabs (highCut - cachedHighCut) <= 0.01f
        && std::fabs (decay - cachedDecay) <= 1e-4f)
        return;
    cachedRoomScale = roomScale;
    cachedHighCut = highCut;
    cachedDecay = decay;

    const double f = zoneLengthScale (zoneIndex) * roomScale;
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        double length = sampleRate * baseLineLengths[k] / 48000.0 * f;
        length = length < 16.0 ? 16.0 : std::min (length, static_cast<double> (line.ring.size() - 8));
        line.targetDelay = line.currentDelay = length;
        line.feedbackGain = std::pow (10.0, -3.0 * (length / sampleRate) / static_cast<double> (decay));
    }

    const double cutoff = std::clamp (1.6 * static_cast<double> (highCut), 1200.0, 16000.0);
    dampingCoefficient = std::clamp (1.0 - std::exp (-2.0 * pi * cutoff / sampleRate), 1e-4, 1.0);
}

void ZoneLateNetwork::step (float input, float* outputs, int count) noexcept
{
    float* perOutput[maxOutputs] = { outputs, outputs + 1, outputs + 2, outputs + 3 };
    process (&input, 1, perOutput, std::min (count, maxOutputs));
}

void ZoneLateNetwork::process (const float* input, int numSamples, float* const* outputs, int count) noexcept
{
    for (int offset = 0; offset < numSamples;)
    {
        const int n = std::min (numSamples - offset, independentSpan());
        processSpan (input, n, outputs, count, offset);
        offset += n;
    }
}

int ZoneLateNetwork::independentSpan() const noexcept
{
    // A read at sample j of the span and delay d touches the line up to j + 1 - d samples
    // from the span's start, so every delay must exceed the span length.
    double shortest = lines[0].currentDelay - lines[0].lfoDepth;
    for (const auto& line : lines)
        shortest = std::min (shortest, line.currentDelay - line.lfoDepth);
    const int span = static_cast<int> (std::floor (shortest)) - 1;
    return std::clamp (span, 1, maxSpan);
}

void ZoneLateNetwork::processSpan (const float* input, int n, float* const* outputs, int count, int offset) noexcept
{
    const auto& table = sineTable();
    const int mask = lines[0].ring.getMask();
    const int start = lines[0].ring.getWritePosition();
    const double size = static_cast<double> (lines[0].ring.size());

    // 1. Modulated reads, one line at a time.
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        const float* buffer = line.ring.data();
        if (line.ring.empty())
        {
            for (int j = 0; j < n; ++j)
                lineReads[j][k] = 0.0;
            continue;
        }

        // Within a span the phase moves by less than one table step, so the table segment is
        // looked up only when it changes; the sums below are the same as reading it each time.
        double phase = line.lfoPhase;
        const double depth = line.lfoDepth;
        const double centre = line.currentDelay;
        const double rate = line.lfoRate;
        int segment = -1;
        double t0 = 0.0, slope = 0.0;
        for (int j = 0; j < n; ++j)
        {
            // The phase stays in [0, 1), so it is its own fractional part.
            const double p = phase * sineTableSize;
            const int i = static_cast<int> (p);
            if (i != segment)
            {
                segment = i;
                t0 = table[static_cast<size_t> (i & (sineTableSize - 1))];
                slope = table[static_cast<size_t> ((i + 1) & (sineTableSize - 1))] - t0;
            }
            const auto s = static_cast<float> (t0 + slope * (p - i));
            const double delay = safeClamp (static_cast<double> (s) * depth + centre, 1.0, size - 2.0);

            double position = static_cast<double> ((start + j) & mask) - delay;
            if (position < 0.0)
                position += size;
            const int whole = static_cast<int> (position);
            const double a = buffer[whole & mask];
            const double b = buffer[(whole + 1) & mask];
            lineReads[j][k] = a + (b - a) * (position - whole);

            phase += rate;
            if (phase >= 1.0)
                phase -= 1.0;
        }
        line.lfoPhase = phase;
    }

    // 2. Damping, outputs and the feedback matrix, sample by sample, on local copies of the
    //    line states so that the eight lines can be computed side by side.
    double state[numLines], feedback[numLines], sign[numLines];
    for (int k = 0; k < numLines; ++k)
    {
        state[k] = lines[idx (k)].dampingState;
        feedback[k] = lines[idx (k)].feedbackGain;
        sign[k] = lines[idx (k)].inputSign;
    }
    const double damping = dampingCoefficient;
    double taps[maxOutputs][numLines];
    for (int r = 0; r < maxOutputs; ++r)
        for (int k = 0; k < numLines; ++k)
            taps[r][k] = outputTaps[r][k];

    for (int j = 0; j < n; ++j)
    {
        const double* reads = lineReads[j];
        double g[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            const double next = state[k] + (reads[k] - state[k]) * damping;
            state[k] = std::fabs (next) < stateFloor ? 0.0 : next;
            g[k] = state[k] * feedback[k];
        }

        for (int r = 0; r < count; ++r)
        {
            double sum = 0.0;
            for (int k = 0; k < numLines; ++k)
                sum += taps[r][k] * g[k];
            outputs[r][offset + j] = static_cast<float> (sum * outputGain);
        }

        hadamard8 (g);

        const double x = input[offset + j];
        for (int k = 0; k < numLines; ++k)
        {
            const auto w = static_cast<float> (sign[k] * x + g[k]);
            lineWrites[k][j] = std::fabs (w) < delayMemoryFloor ? 0.0f : w;
        }
    }

    for (int k = 0; k < numLines; ++k)
        lines[idx (k)].dampingState = state[k];

    // 3. Writes, one line at a time.
    for (int k = 0; k < numLines; ++k)
    {
        auto& ring = lines[idx (k)].ring;
        if (ring.empty())
            continue;
        float* buffer = ring.data();
        for (int j = 0; j < n; ++j)
            buffer[(start + j) & mask] = lineWrites[k][j];
        ring.setWritePosition (start + n);
    }
}

void ZoneLateNetwork::reset() noexcept
{
    for (auto& line : lines)
    {
        line.ring.clear();
        line.dampingState = 0.0;
        line.currentDelay = line.targetDelay;
    }
}
