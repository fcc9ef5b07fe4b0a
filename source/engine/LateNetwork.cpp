#include "LateNetwork.h"

#include "AvxKernels.h"

#include <algorithm>
#include <type_traits>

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
// energy preserving, on the eight lines held as four pairs (v[q] = lines 2q and 2q + 1).
// Written out: the loop form costs several times more.
inline void hadamard8 (DoublePair* v) noexcept
{
    // stride 1: (a0 a2) (a1 a3) and (a4 a6) (a5 a7)
    const DoublePair even03 = DoublePair::lows (v[0], v[1]), odd03 = DoublePair::highs (v[0], v[1]);
    const DoublePair even47 = DoublePair::lows (v[2], v[3]), odd47 = DoublePair::highs (v[2], v[3]);
    const DoublePair a02 = even03 + odd03, a13 = even03 - odd03;
    const DoublePair a46 = even47 + odd47, a57 = even47 - odd47;

    // stride 2: (b0 b1) (b2 b3) (b4 b5) (b6 b7)
    const DoublePair a01 = DoublePair::lows (a02, a13), a23 = DoublePair::highs (a02, a13);
    const DoublePair a45 = DoublePair::lows (a46, a57), a67 = DoublePair::highs (a46, a57);
    const DoublePair b01 = a01 + a23, b23 = a01 - a23;
    const DoublePair b45 = a45 + a67, b67 = a45 - a67;

    // stride 4
    const DoublePair scale (0.35355339059327373); // 1/sqrt(8)
    v[0] = (b01 + b45) * scale;
    v[2] = (b01 - b45) * scale;
    v[1] = (b23 + b67) * scale;
    v[3] = (b23 - b67) * scale;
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
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        line.ring.prepare (required, cubicPairGuard); // a read takes its neighbours at once
    }
    roomFadeSamples = std::max (1, static_cast<int> (std::lround (roomFadeSeconds * sampleRate)));
    glideSamples = std::max (1, static_cast<int> (std::lround (0.02 * sampleRate)));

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

    prepareWideLoops();

    dampingGlide.jumpTo (0.5); // until the first update
    decayRateGlide.jumpTo (1.0);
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
    const bool firstUpdate = cachedRoomScale < 0.0f;
    cachedRoomScale = roomScale;
    cachedHighCut = highCut;
    cachedDecay = decay;

    const double f = zoneLengthScale (zoneIndex) * roomScale;
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        double length = sampleRate * baseLineLengths[k] / 48000.0 * f;
        length = length < 16.0 ? 16.0 : std::min (length, static_cast<double> (line.ring.size() - 8));
        line.targetDelay = length;
        line.targetFeedbackGain = std::pow (10.0, -3.0 * (length / sampleRate) / static_cast<double> (decay));
    }

    const double cutoff = std::clamp (1.6 * static_cast<double> (highCut), 1200.0, 16000.0);
    const double damping = std::clamp (1.0 - std::exp (-2.0 * pi * cutoff / sampleRate), 1e-4, 1.0);

    decayRateGlide.moveTo (1.0 / static_cast<double> (decay), firstUpdate ? 0 : glideSamples);
    dampingGlide.moveTo (damping, firstUpdate ? 0 : glideSamples);
    gliding = true;
    if (firstUpdate)
        settle();
    else if (! lengthsMoving())
        startRoomFade();
}

void ZoneLateNetwork::startRoomFade() noexcept
{
    bool differ = false;
    for (const auto& line : lines)
        differ = differ || ! exactlyEqual (line.currentDelay, line.targetDelay);
    if (! differ)
        return;
    for (auto& line : lines)
    {
        line.fadingOutDelay = line.currentDelay;
        line.currentDelay = line.targetDelay;
    }
    roomFade.jumpTo (0.0);
    roomFade.moveTo (1.0, roomFadeSamples);
}

void ZoneLateNetwork::settle() noexcept
{
    for (auto& line : lines)
    {
        line.currentDelay = line.fadingOutDelay = line.targetDelay;
        line.feedbackGain = line.targetFeedbackGain;
    }
    roomFade.jumpTo (1.0);
    decayRateGlide.settle();
    dampingGlide.settle();
    dampingCoefficient = dampingGlide.getTarget();
    gliding = false;
}

void ZoneLateNetwork::step (float input, float* outputs, int count) noexcept
{
    float* perOutput[maxOutputs];
    for (int r = 0; r < maxOutputs; ++r)
        perOutput[r] = outputs + r;
    process (&input, 1, perOutput, std::min (count, maxOutputs));
}

void ZoneLateNetwork::process (const float* input, int numSamples, float* const* outputs, int count) noexcept
{
    for (int offset = 0; offset < numSamples;)
    {
        const int n = std::min (numSamples - offset, independentSpan());
        if (gliding)
            processSpan<true> (input, n, outputs, count, offset);
        else
            processSpan<false> (input, n, outputs, count, offset);
        offset += n;
    }
}

int ZoneLateNetwork::independentSpan() const noexcept
{
    // A read at sample j of the span and delay d touches the line up to j + 1 - d samples
    // from the span's start, so every delay must exceed the span length (both of a crossfade).
    double shortest = lines[0].currentDelay - lines[0].lfoDepth;
    for (const auto& line : lines)
    {
        shortest = std::min (shortest, line.currentDelay - line.lfoDepth);
        if (lengthsMoving())
            shortest = std::min (shortest, line.fadingOutDelay - line.lfoDepth);
    }
    return std::clamp (static_cast<int> (std::floor (shortest)) - 1, 1, maxSpan);
}

template <bool gliding>
void ZoneLateNetwork::processSpan (const float* input, int n, float* const* outputs, int count, int offset) noexcept
{
    if (lines[0].ring.empty())
    {
        // Never prepared: every state is still zero, so the outputs are too.
        for (int r = 0; r < count; ++r)
            std::fill (outputs[r] + offset, outputs[r] + offset + n, 0.0f);
        return;
    }

    const int mask = lines[0].ring.getMask();
    const int start = lines[0].ring.getWritePosition();

    // 1. Modulated reads.
    if constexpr (gliding)
        readGliding (n);
    else
        readLines (n, nullptr);

    // 2. Damping, outputs, the feedback matrix and the writes, sample by sample, two lines per
    //    pair (all eight at once where the processor has AVX2). No read of this span reaches a
    //    position it writes, so the writes go straight into the rings.
    if (avx::enabled())
    {
        runNetworkWide (input + offset, n, outputs, count, offset, start, gliding);
        for (auto& line : lines)
        {
            line.ring.keepWrapGuard (start, n);
            line.ring.setWritePosition (start + n);
        }
        if constexpr (gliding)
            finishGlidingSpan();
        return;
    }
    DoublePair state[numPairs], feedback[numPairs], sign[numPairs];
    float* buffers[numLines];
    for (int q = 0; q < numPairs; ++q)
    {
        const auto& line0 = lines[idx (2 * q)];
        const auto& line1 = lines[idx (2 * q + 1)];
        state[q] = DoublePair (line0.dampingState, line1.dampingState);
        feedback[q] = DoublePair (line0.feedbackGain, line1.feedbackGain);
        sign[q] = DoublePair (line0.inputSign, line1.inputSign);
    }
    for (int k = 0; k < numLines; ++k)
        buffers[k] = lines[idx (k)].ring.data();

    // Output rows in pairs too: column k of a row pair holds both rows' taps for line k.
    const int rowPairs = (count + 1) / 2;
    DoublePair taps[maxOutputs / 2][numLines];
    for (int rp = 0; rp < rowPairs; ++rp)
        for (int k = 0; k < numLines; ++k)
            taps[rp][k] = DoublePair (outputTaps[2 * rp][k], 2 * rp + 1 < count ? outputTaps[2 * rp + 1][k] : 0.0f);
    float discard = 0.0f; // the missing partner of an odd last row

    DoublePair damping (dampingCoefficient);
    const DoublePair floor (stateFloor), gain (outputGain);
    for (int j = 0; j < n; ++j)
    {
        if constexpr (gliding)
            damping = DoublePair (dampingAt[j]);
        DoublePair g[numPairs];
        for (int q = 0; q < numPairs; ++q)
        {
            if constexpr (gliding)
                feedback[q] = feedbackAt[j][q];
            const DoublePair next = state[q] + (lineReads[j][q] - state[q]) * damping;
            state[q] = DoublePair::flushTiny (next, floor);
            g[q] = state[q] * feedback[q];
        }

        // Each row sums its eight products in line order, from zero, as the scalar loop did.
        DoublePair spread[numLines]; // g[k] in both lanes
        for (int q = 0; q < numPairs; ++q)
        {
            spread[2 * q] = DoublePair::lows (g[q], g[q]);
            spread[2 * q + 1] = DoublePair::highs (g[q], g[q]);
        }
        for (int rp = 0; rp < rowPairs; ++rp)
        {
            DoublePair sum;
            for (int k = 0; k < numLines; ++k)
                sum = sum + taps[rp][k] * spread[k];
            float* second = 2 * rp + 1 < count ? outputs[2 * rp + 1] + offset + j : &discard;
            (sum * gain).storeFloats (outputs[2 * rp] + offset + j, second);
        }

        hadamard8 (g);

        const DoublePair x (static_cast<double> (input[offset + j]));
        const int at = (start + j) & mask;
        for (int q = 0; q < numPairs; ++q)
            (sign[q] * x + g[q]).storeFloatsFlushed (delayMemoryFloor, buffers[2 * q] + at, buffers[2 * q + 1] + at);
    }

    for (int q = 0; q < numPairs; ++q)
    {
        lines[idx (2 * q)].dampingState = state[q].lane0();
        lines[idx (2 * q + 1)].dampingState = state[q].lane1();
    }
    for (auto& line : lines)
    {
        line.ring.keepWrapGuard (start, n);
        line.ring.setWritePosition (start + n);
    }
    if constexpr (gliding)
        finishGlidingSpan();
}

// What the AVX2 loops take that stays put from one span to the next, set as the network is
// prepared: signs, taps, constants and the lines' modulation. (Pointers into the network are
// set at each use, so a copied network never reads through its original's.)
void ZoneLateNetwork::prepareWideLoops() noexcept
{
    auto& span = wideNetwork;
    span = {};
    span.mask = lines[0].ring.getMask();
    for (int k = 0; k < numLines; ++k)
    {
        span.sign[k] = lines[idx (k)].inputSign;
        for (int r = 0; r < maxOutputs; ++r)
            span.taps[r / 4][k][r % 4] = outputTaps[r][k]; // rows past the zone's count are worked out and left
    }
    span.stateFloor = stateFloor;
    span.outputGain = outputGain;
    span.memoryFloor = delayMemoryFloor;

    for (int group = 0; group < 2; ++group)
    {
        auto& g = wideLines[group];
        g = {};
        g.mask = lines[0].ring.getMask();
        g.ringSize = static_cast<double> (lines[0].ring.size());
        g.sineTableSize = sineTableSize;
        for (int k = 0; k < 4; ++k)
        {
            const auto& line = lines[idx (4 * group + k)];
            g.rate[k] = line.lfoRate;
            g.depth[k] = line.lfoDepth;
        }
    }
}

void ZoneLateNetwork::runNetworkWide (const float* input, int n, float* const* outputs, int count, int offset, int start, bool withGlides) noexcept
{
    static_assert (sizeof (DoublePair) == 2 * sizeof (double) && numLines == 8);
    auto& span = wideNetwork;
    span.reads = reinterpret_cast<const double*> (&lineReads[0][0]);
    span.feedbackAt = reinterpret_cast<const double*> (&feedbackAt[0][0]);
    span.input = input;
    span.writeStart = start;
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        span.buffers[k] = line.ring.data();
        span.state[k] = line.dampingState;
        span.feedback[k] = line.feedbackGain;
    }
    for (int r = 0; r < count; ++r)
        span.outputs[r] = outputs[r] + offset;
    span.count = count;
    span.damping = dampingCoefficient;
    span.dampingAt = withGlides ? dampingAt : nullptr;
    avx::runNetwork (span, n);
    for (int k = 0; k < numLines; ++k)
        lines[idx (k)].dampingState = span.state[k];
}

// The modulated reads of lines 2q and 2q + 1 for a span, into lineReads. Within a span the phase
// moves by less than one table step, so the table segment is looked up only when it changes; the
// sums are the same as reading it each time. Each read is between two neighbours; while the room
// crossfades, a line is read at both its lengths and the reads are mixed by fadeAt[j].
template <bool crossfaded>
void ZoneLateNetwork::readLinePair (int q, int n, const DoublePair* writeAt, const double* fadeAt) noexcept
{
    const auto& table = sineTable();
    const int mask = lines[0].ring.getMask();
    const double size = static_cast<double> (lines[0].ring.size());
    const DoublePair tableSize (static_cast<double> (sineTableSize)), one (1.0), longest (size - 2.0), ringSize (size);

    auto& line0 = lines[idx (2 * q)];
    auto& line1 = lines[idx (2 * q + 1)];
    const float* buffer0 = line0.ring.data();
    const float* buffer1 = line1.ring.data();
    DoublePair phase (line0.lfoPhase, line1.lfoPhase);
    const DoublePair depth (line0.lfoDepth, line1.lfoDepth);
    const DoublePair standing (line0.currentDelay, line1.currentDelay);
    const DoublePair fadingOut (line0.fadingOutDelay, line1.fadingOutDelay);
    const DoublePair rate (line0.lfoRate, line1.lfoRate);
    IntPair segment = IntPair::of (-1, -1);
    DoublePair t0, slope;
    for (int j = 0; j < n; ++j)
    {
        // The phase stays in [0, 1), so it is its own fractional part.
        const DoublePair p = phase * tableSize;
        const IntPair i = p.truncate();
        if (i != segment)
        {
            segment = i;
            const IntPair i0 = i & (sineTableSize - 1), i1 = (i + 1) & (sineTableSize - 1);
            t0 = DoublePair (table[idx (i0.lane0())], table[idx (i0.lane1())]);
            slope = DoublePair (table[idx (i1.lane0())], table[idx (i1.lane1())]) - t0;
        }
        const DoublePair s = (t0 + slope * (p - DoublePair::fromInts (i))).roundedToFloat();
        auto readAt = [&] (DoublePair centre) {
            const DoublePair delay = DoublePair::min (DoublePair::max (s * depth + centre, one), longest);
            const DoublePair position = DoublePair::addWhereNegative (writeAt[j] - delay, ringSize);
            const IntPair whole = position.truncate();
            const IntPair at = whole & mask; // its neighbour is at + 1, the wrap guard after the end
            DoublePair a, b;
            uint32_t at0, at1;
            at.nonNegativeLanes (at0, at1);
            DoublePair::loadNeighbours (buffer0 + at0, buffer1 + at1, a, b);
            return a + (b - a) * (position - DoublePair::fromInts (whole));
        };
        const DoublePair read = readAt (standing);
        if constexpr (crossfaded)
        {
            const DoublePair old = readAt (fadingOut);
            lineReads[j][q] = old + (read - old) * DoublePair (fadeAt[j]);
        }
        else
        {
            lineReads[j][q] = read;
        }
        // A branch rather than a select: a lane wraps once in several seconds, and the select
        // would make every sample wait on the previous one's comparison.
        phase = phase + rate;
        if (DoublePair::anyAtLeast (phase, one))
            phase = DoublePair::subtractWhereAtLeast (phase, one, one);
    }
    line0.lfoPhase = phase.lane0();
    line1.lfoPhase = phase.lane1();
}

// Every line's modulated reads: at its length, or crossfaded by fadeAt. Four lines at a time
// where the processor has AVX2, else two.
void ZoneLateNetwork::readLines (int n, const double* fadeAt) noexcept
{
    if (! avx::enabled())
    {
        // Every line shares the ring size, hence the write position of each sample.
        const int mask = lines[0].ring.getMask();
        const int start = lines[0].ring.getWritePosition();
        for (int j = 0; j < n; ++j)
            writePositions[j] = DoublePair (static_cast<double> ((start + j) & mask));
        for (int q = 0; q < numPairs; ++q)
        {
            if (fadeAt != nullptr)
                readLinePair<true> (q, n, writePositions, fadeAt);
            else
                readLinePair<false> (q, n, writePositions, nullptr);
        }
        return;
    }

    for (int group = 0; group < 2; ++group)
    {
        auto& g = wideLines[group];
        const int first = 4 * group;
        g.writeStart = lines[0].ring.getWritePosition();
        g.fadeAt = fadeAt;
        g.sineTable = sineTable().data();
        for (int k = 0; k < 4; ++k)
        {
            const auto& line = lines[idx (first + k)];
            g.buffers[k] = line.ring.data();
            g.phase[k] = line.lfoPhase;
            g.standing[k] = line.currentDelay;
            g.fadingOut[k] = line.fadingOutDelay;
        }
        // lineReads[j] holds a sample's eight reads in line order.
        avx::readModulatedLines (g, n, reinterpret_cast<double*> (&lineReads[0][0]) + first, 2 * numPairs);
        for (int k = 0; k < 4; ++k)
            lines[idx (first + k)].lfoPhase = g.phase[k];
    }
}

void ZoneLateNetwork::readGliding (int n) noexcept
{
    // The crossfade's share of every sample of the span, then the reads.
    const bool fading = lengthsMoving();
    if (fading)
        for (int j = 0; j < n; ++j)
            roomFadeAt[j] = roomFade.next();
    readLines (n, fading ? roomFadeAt : nullptr);

    // Settled lengths: no crossfade under way after this span, and none waiting.
    const bool fadeEnds = fading && ! roomFade.isGliding();
    bool lengthsSettled = ! fading || fadeEnds;
    for (const auto& line : lines)
        lengthsSettled = lengthsSettled && exactlyEqual (line.currentDelay, line.targetDelay);

    // The gains follow the length a line is heard at (between its two while it crossfades) and
    // the reverb time; they are worked out every feedbackKnotSpacing samples and move in a
    // straight line in between, and the damping moves sample by sample.
    const double gainExponent = -3.0 * std::log (10.0) / sampleRate;
    auto gainAt = [&] (const Line& line, int j, double decayRate) { // decayRate: 1 / reverb time
        const double share = fading ? roomFadeAt[j] : 1.0;
        const double heardLength = line.fadingOutDelay + (line.currentDelay - line.fadingOutDelay) * share;
        return std::exp (gainExponent * heardLength * decayRate);
    };
    GlideRamp decayRateAtKnot = decayRateGlide;
    decayRateGlide.advance (n);
    const bool gainsSettled = lengthsSettled && ! decayRateGlide.isGliding();
    for (auto& line : lines)
        line.feedbackEnd = gainsSettled ? line.targetFeedbackGain : gainAt (line, n - 1, decayRateGlide.current());
    double knotGain[numLines];
    for (int k = 0; k < numLines; ++k)
        knotGain[k] = lines[idx (k)].feedbackGain;
    for (int from = 0; from < n; from += feedbackKnotSpacing)
    {
        const int length = std::min (feedbackKnotSpacing, n - from);
        const int last = from + length - 1;
        decayRateAtKnot.advance (length);
        double step[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            const auto& line = lines[idx (k)];
            const double next = last == n - 1 ? line.feedbackEnd : gainAt (line, last, decayRateAtKnot.current());
            step[k] = (next - knotGain[k]) / length;
        }
        for (int j = from; j <= last; ++j)
            for (int q = 0; q < numPairs; ++q)
                feedbackAt[j][q] = DoublePair (knotGain[2 * q] + step[2 * q] * (j - from + 1), knotGain[2 * q + 1] + step[2 * q + 1] * (j - from + 1));
        for (int k = 0; k < numLines; ++k)
            knotGain[k] = last == n - 1 ? lines[idx (k)].feedbackEnd : knotGain[k] + step[k] * length;
    }
    for (int j = 0; j < n; ++j)
        dampingAt[j] = dampingGlide.next();
    gliding = ! (gainsSettled && ! dampingGlide.isGliding());

    // A crossfade that is over hands on to the room size that came meanwhile, if one did.
    if (fadeEnds)
        startRoomFade();
}

void ZoneLateNetwork::finishGlidingSpan() noexcept
{
    for (auto& line : lines)
        line.feedbackGain = line.feedbackEnd;
    dampingCoefficient = dampingGlide.current();
}

void ZoneLateNetwork::reset() noexcept
{
    for (auto& line : lines)
    {
        line.ring.clear();
        line.dampingState = 0.0;
    }
    settle();
}
