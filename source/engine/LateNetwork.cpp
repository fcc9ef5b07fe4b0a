#include "LateNetwork.h"

#include "AvxKernels.h"

#include <algorithm>
#include <type_traits>

namespace
{
constexpr double baseLineLengths[ZoneLateNetwork::numLines] = { 1559, 1861, 2039, 2203, 2423, 2659, 2887, 3121 };
constexpr int sineTableSize = 1024;
// The lines' allpass delays in ms before the zone's length scale: short against the lines, no
// two alike, and not in the order of the line lengths.
constexpr double diffuserMilliseconds[ZoneLateNetwork::numLines] = { 5.9, 8.3, 4.3, 7.1, 3.7, 6.5, 4.9, 5.3 };
// Their swing rates in Hz: fast enough to move every resonance of the network further than its
// neighbours lie apart within a few hundred milliseconds, which is what keeps a short, bright
// tail from ringing; no two alike.
constexpr double diffuserRates[ZoneLateNetwork::numLines] = { 1.71, 2.63, 2.07, 3.11, 1.83, 2.89, 2.31, 1.97 };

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
        line.diffuserDelay = std::max (1, static_cast<int> (std::lround (diffuserMilliseconds[k] * 0.001 * zoneLengthScale (zoneIndex) * sampleRate)));
        line.diffuserRate = diffuserRates[k] / sampleRate;
        line.diffuserPhase = 0.125 * k; // spread over the cycle
    }
    diffuserSwing = fullDiffuserSwingSeconds * sampleRate;
    for (auto& line : lines)
        line.diffuser.prepare (line.diffuserDelay + static_cast<int> (std::ceil (diffuserSwing)) + maxSpan + 4, 1);
    // No read of the allpasses reaches a sample written less than this many samples before it.
    int shortestDiffuser = lines[0].diffuserDelay;
    for (const auto& line : lines)
        shortestDiffuser = std::min (shortestDiffuser, line.diffuserDelay);
    diffuserStretch = std::max (1, static_cast<int> (std::floor (shortestDiffuser - diffuserSwing)) - 2);
    diffusionGlide.jumpTo (0.0);
    diffusing = false;
    roomFadeSamples = std::max (1, static_cast<int> (std::lround (roomFadeSeconds * sampleRate)));
    glideSamples = std::max (1, static_cast<int> (std::lround (0.02 * sampleRate)));

    const auto zone = static_cast<uint32_t> (zoneIndex);
    SeedStream lineStream (((zone + 1u) * 2246822519u ^ 1374496522u) | 1u);
    for (auto& line : lines)
    {
        const double u0 = lineStream.next(), u1 = lineStream.next(), u2 = lineStream.next(), u3 = lineStream.next();
        line.inputSign = u0 < 0.5 ? -1.0f : 1.0f;
        line.lfoPhase = u1;
        line.lfoRate = line.baseLfoRate = (u2 * 0.115 + 0.043) / sampleRate;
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

    // Until the layout says which zones and outputs there are: no other zone, the own rows.
    otherCount = 0;
    for (int r = 0; r < maxOutputs; ++r)
        for (int k = 0; k < numLines; ++k)
            spreadTaps[r][k] = outputTaps[r][k];
    heardTapShare = -1.0;
    setHeardTaps (0.0);

    prepareWideLoops();

    dampingGlide.jumpTo (0.5); // until the first update
    decayRateGlide.jumpTo (1.0);
    reset();
    cachedRoomScale = cachedHighCut = cachedDecay = -1.0f;
}

namespace
{
// Rows 0 .. count - 1 replaced by the orthonormal rows nearest them (the polar factor of the
// matrix they form, by Newton-Schulz iteration from a start scaled inside its reach).
void orthonormaliseRows (double (*rows)[ZoneLateNetwork::numLines], int count) noexcept
{
    constexpr int n = ZoneLateNetwork::numLines;
    double squaredSum = 0.0;
    for (int r = 0; r < count; ++r)
        for (int k = 0; k < n; ++k)
            squaredSum += rows[r][k] * rows[r][k];
    if (! (squaredSum > 1e-9))
        return;
    const double scale = 1.0 / std::sqrt (squaredSum); // every singular value at most 1
    for (int r = 0; r < count; ++r)
        for (int k = 0; k < n; ++k)
            rows[r][k] *= scale;

    double gram[ZoneLateNetwork::maxOutputs][ZoneLateNetwork::maxOutputs];
    double next[ZoneLateNetwork::maxOutputs][n];
    for (int iteration = 0; iteration < 60; ++iteration)
    {
        // X <- 1.5 X - 0.5 (X X^T) X
        for (int a = 0; a < count; ++a)
            for (int b = 0; b < count; ++b)
            {
                double dot = 0.0;
                for (int k = 0; k < n; ++k)
                    dot += rows[a][k] * rows[b][k];
                gram[a][b] = dot;
            }
        for (int a = 0; a < count; ++a)
            for (int k = 0; k < n; ++k)
            {
                double mixed = 0.0;
                for (int b = 0; b < count; ++b)
                    mixed += gram[a][b] * rows[b][k];
                next[a][k] = 1.5 * rows[a][k] - 0.5 * mixed;
            }
        for (int a = 0; a < count; ++a)
            for (int k = 0; k < n; ++k)
                rows[a][k] = next[a][k];
    }
}

// Sign patterns across the eight lines that are orthogonal to each other and to the all-plus
// pattern of the network's own zone: Walsh functions 1, 2 and 3.
double walshSign (int pattern, int line) noexcept
{
    const int bits = pattern & line & 3;
    return ((bits == 1 || bits == 2) ? -1.0 : 1.0);
}
} // namespace

void ZoneLateNetwork::prepareSpread (const bool* zonePresent, int outputCount)
{
    otherCount = 0;
    for (int z = 0; z < numZones; ++z)
    {
        if (z == zoneIndex || ! zonePresent[z])
            continue;
        const int pattern = (z - zoneIndex + numZones) % numZones; // 1, 2 or 3: one per other zone
        otherZones[otherCount] = z;
        otherDelays[otherCount] = static_cast<int> (std::lround (pattern * otherZoneDelaySeconds * sampleRate));
        for (int k = 0; k < numLines; ++k)
            otherSigns[otherCount][k] = static_cast<double> (lines[idx (k)].inputSign) * walshSign (pattern, k);
        ++otherCount;
    }

    // Each row's weights are brought to the sizes of the row that a late crossfeed of
    // spreadRowCrossfeed makes, its own row blended with the mean of the zone's: alternately
    // given those sizes (keeping their signs) and made orthonormal again. A crossfed zone plays
    // its lines in those proportions, and the lines' first passes arrive at different times,
    // so rows that share the lines out otherwise would move the zone's early-to-late balance.
    const int rows = std::clamp (outputCount, 0, maxOutputs);
    double sizes[maxOutputs][numLines] = {};
    for (int r = 0; r < rows; ++r)
    {
        double squaredLength = 0.0;
        for (int k = 0; k < numLines; ++k)
        {
            double mean = 0.0;
            for (int q = 0; q < rows; ++q)
                mean += outputTaps[q][k];
            mean /= rows;
            const double blended = (1.0 - spreadRowCrossfeed) * outputTaps[r][k] + spreadRowCrossfeed * mean;
            sizes[r][k] = std::fabs (blended);
            squaredLength += blended * blended;
        }
        const double scale = squaredLength > 1e-18 ? 1.0 / std::sqrt (squaredLength) : 0.0;
        for (int k = 0; k < numLines; ++k)
            sizes[r][k] *= scale;
    }
    for (int r = 0; r < maxOutputs; ++r)
        for (int k = 0; k < numLines; ++k)
            spreadTaps[r][k] = outputTaps[r][k];
    orthonormaliseRows (spreadTaps, rows);
    for (int pass = 0; pass < 10; ++pass)
    {
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < numLines; ++k)
                spreadTaps[r][k] = spreadTaps[r][k] < 0.0 ? -sizes[r][k] : sizes[r][k];
        orthonormaliseRows (spreadTaps, rows);
    }
    const double share = heardTapShare;
    heardTapShare = -1.0;
    setHeardTaps (share);
}

void ZoneLateNetwork::setHeardTaps (double share) noexcept
{
    if (exactlyEqual (share, heardTapShare))
        return;
    heardTapShare = share;
    for (int r = 0; r < maxOutputs; ++r)
        for (int k = 0; k < numLines; ++k)
        {
            const double own = outputTaps[r][k];
            heardTaps[r][k] = exactlyEqual (share, 0.0) ? own : own + (spreadTaps[r][k] - own) * share;
        }
    wideTapsHeard = false;
}

void ZoneLateNetwork::feedLines (const float* input, const RoomFeed& feed, int from, int n) noexcept
{
    // The other zones' patterns repeat every four lines (line k takes pattern sign k & 3), so a
    // sample's inputs take four sums, each given every line's own sign by the network. First
    // each other zone's scaled input along the span, then the sums.
    DoublePair patternSigns[numZones - 1][4]; // each feeding zone's sign for each sum, in both lanes
    int feeding = 0;
    for (int f = 0; f < otherCount; ++f)
    {
        const auto* ring = feed.zoneHistory[otherZones[f]];
        if (ring == nullptr)
            continue;
        const float* history = ring->data();
        const int mask = ring->getMask();
        double* other = otherInputAt[feeding];
        // The span's history in at most two straight runs: up to the ring's end, then from its start.
        const int first = (feed.historyStart + from - otherDelays[f]) & mask;
        const int before = std::min (n, mask + 1 - first);
        const double* shareAt = feed.otherShareAt != nullptr ? feed.otherShareAt + from : nullptr;
        auto scale = [&] (int begin, int end, const float* run) noexcept { // run[0] is sample begin's
            if (shareAt != nullptr)
                for (int j = begin; j < end; ++j)
                    other[j] = shareAt[j] * static_cast<double> (run[j - begin]);
            else
                for (int j = begin; j < end; ++j)
                    other[j] = feed.otherShare * static_cast<double> (run[j - begin]);
        };
        scale (0, before, history + first);
        scale (before, n, history);
        for (int q = 0; q < 4; ++q)
            patternSigns[feeding][q] = DoublePair (otherSigns[f][q] * static_cast<double> (lines[idx (q)].inputSign)); // the pattern's own
        ++feeding;
    }

    // Four samples at a time where the processor has AVX2, else two, a register per sum, then
    // turned so that each sample's four sums sit together.
    const double* ownShareAt = feed.ownShareAt != nullptr ? feed.ownShareAt + from : nullptr;
    int j = 0;
    if (avx::enabled())
    {
        avx::PatternSums wide {};
        wide.input = input;
        wide.ownShareAt = ownShareAt;
        wide.ownShare = feed.ownShare;
        wide.count = feeding;
        for (int f = 0; f < feeding; ++f)
        {
            wide.others[f] = otherInputAt[f];
            for (int q = 0; q < 4; ++q)
                wide.signs[f][q] = patternSigns[f][q].lane0();
        }
        j = avx::patternSums (wide, n, &patternSums[0][0]);
    }
    for (; j + 1 < n; j += 2)
    {
        const DoublePair share = ownShareAt != nullptr ? DoublePair::load (ownShareAt + j) : DoublePair (feed.ownShare);
        const DoublePair own = share * DoublePair::fromFloats (input + j);
        DoublePair sum0 = own, sum1 = own, sum2 = own, sum3 = own;
        for (int f = 0; f < feeding; ++f)
        {
            const DoublePair other = DoublePair::load (otherInputAt[f] + j);
            sum0 = sum0 + patternSigns[f][0] * other;
            sum1 = sum1 + patternSigns[f][1] * other;
            sum2 = sum2 + patternSigns[f][2] * other;
            sum3 = sum3 + patternSigns[f][3] * other;
        }
        DoublePair::lows (sum0, sum1).store (patternSums[j]);
        DoublePair::lows (sum2, sum3).store (patternSums[j] + 2);
        DoublePair::highs (sum0, sum1).store (patternSums[j + 1]);
        DoublePair::highs (sum2, sum3).store (patternSums[j + 1] + 2);
    }
    for (; j < n; ++j)
    {
        const double own = (ownShareAt != nullptr ? ownShareAt[j] : feed.ownShare) * static_cast<double> (input[j]);
        for (int q = 0; q < 4; ++q)
        {
            double sum = own;
            for (int f = 0; f < feeding; ++f)
                sum += patternSigns[f][q].lane0() * otherInputAt[f][j];
            patternSums[j][q] = sum;
        }
    }
}

double ZoneLateNetwork::feedbackGainFor (double length, double decay, double diffusion) const noexcept
{
    if (exactlyEqual (diffusion, 0.0))
        return std::pow (10.0, -3.0 * (length / sampleRate) / decay);
    return std::pow (10.0, -3.0 * (length / sampleRate) * diffusedDecayRate (1.0 / decay, diffusion));
}

void ZoneLateNetwork::setDiffusion (double amount, int samples) noexcept
{
    const double before = diffusionGlide.getTarget();
    diffusionGlide.moveTo (safeClamp (amount, 0.0, 1.0), samples);
    if (! exactlyEqual (before, diffusionGlide.getTarget()) && cachedDecay > 0.0f)
    {
        // The gains follow the diffusion, gliding with it.
        for (auto& line : lines)
            line.targetFeedbackGain = feedbackGainFor (line.targetDelay, cachedDecay, diffusionGlide.getTarget());
        gliding = true;
    }
    if (samples <= 0) // only from silence (a start), where the diffusers are silent too
    {
        diffusing = diffusionGlide.getTarget() > 0.0;
        setLfoSpeed (diffusing ? diffusionGlide.getTarget() : 0.0);
    }
}

void ZoneLateNetwork::setLfoSpeed (double diffusion) noexcept
{
    const double factor = 1.0 + (fullDiffusionLfoSpeedUp - 1.0) * diffusion;
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        line.lfoRate = line.baseLfoRate * factor;
        wideLines[k / 4].rate[k % 4] = line.lfoRate;
    }
}

void ZoneLateNetwork::primeDiffusers() noexcept
{
    // The reads the lines would make over the next diffuser lengths, without moving their
    // phases, go where the diffusers read them back from.
    int longest = 0;
    for (const auto& line : lines)
        longest = std::max (longest, line.diffuserDelay);
    double* reads = reinterpret_cast<double*> (&lineReads[0][0]);
    for (int ahead = 0; ahead < longest; ahead += maxSpan)
    {
        const int n = std::min (maxSpan, longest - ahead);
        ReadPlan plan;
        plan.writeStart = lines[0].ring.getWritePosition() + ahead;
        for (int k = 0; k < numLines; ++k)
        {
            const auto& line = lines[idx (k)];
            plan.standing[k] = plan.fadingOut[k] = line.currentDelay;
            double phase = line.lfoPhase;
            for (int j = 0; j < ahead; ++j)
            {
                phase += line.lfoRate;
                if (phase >= 1.0)
                    phase -= 1.0;
            }
            plan.phase[k] = phase;
        }
        readPlanned (n, nullptr, plan);
        for (int k = 0; k < numLines; ++k)
        {
            auto& line = lines[idx (k)];
            auto& memory = line.diffuser;
            const int start = memory.getWritePosition() - line.diffuserDelay + ahead;
            for (int j = 0; j < n && ahead + j < line.diffuserDelay; ++j)
                memory.data()[(start + j) & memory.getMask()] = static_cast<float> (reads[numLines * j + k]);
            memory.keepWrapGuard (0, 1);
        }
    }
}

namespace
{
// avx::diffuseStretch two lines at a time, with the same operations lane by lane.
template <bool moving>
void diffuseStretchInPairs (avx::DiffuserStretch& s, int n) noexcept
{
    constexpr int pairs = ZoneLateNetwork::numLines / 2;
    const DoublePair one (1.0), fullCoefficient (s.fullCoefficient), fullSwing (s.fullSwing);
    DoublePair ahead[pairs], sine[pairs], slope[pairs];
    for (int q = 0; q < pairs; ++q)
    {
        ahead[q] = DoublePair::load (s.ahead + 2 * q);
        sine[q] = DoublePair::load (s.sine + 2 * q);
        slope[q] = DoublePair::load (s.slope + 2 * q);
    }
    DoublePair g (s.coefficient), swing (s.swing);
    for (int j = 0; j < n; ++j)
    {
        if constexpr (moving)
        {
            const DoublePair amount (s.amountAt[j]);
            g = amount * fullCoefficient;
            swing = fullSwing * amount;
        }
        for (int q = 0; q < pairs; ++q)
        {
            const int k0 = 2 * q, k1 = 2 * q + 1;
            const DoublePair position = ahead[q] - sine[q] * swing;
            sine[q] = sine[q] + slope[q];
            ahead[q] = ahead[q] + one;
            const IntPair whole = position.truncate();
            uint32_t at0, at1;
            whole.nonNegativeLanes (at0, at1);
            DoublePair a, b;
            DoublePair::loadNeighbours (s.memory[k0] + (at0 & static_cast<uint32_t> (s.mask[k0])),
                                        s.memory[k1] + (at1 & static_cast<uint32_t> (s.mask[k1])), a, b);
            const DoublePair delayed = a + (b - a) * (position - DoublePair::fromInts (whole));

            double* read = s.reads + ZoneLateNetwork::numLines * j + 2 * q;
            const DoublePair w = DoublePair::load (read) + g * delayed;
            (delayed - g * w).store (read);
            w.storeFloatsFlushed (s.memoryFloor, s.written[k0] + j, s.written[k1] + j);
        }
    }
    for (int q = 0; q < pairs; ++q)
    {
        s.sine[2 * q] = sine[q].lane0();
        s.sine[2 * q + 1] = sine[q].lane1();
    }
}
} // namespace

void ZoneLateNetwork::diffuseReads (int n) noexcept
{
    const bool moving = diffusionGlide.isGliding();
    if (moving)
        for (int j = 0; j < n; ++j)
            diffusionAt[j] = diffusionGlide.next();
    const double settled = diffusionGlide.current();
    const auto& table = sineTable();
    auto sineAt = [&table] (double phase) { // phase in [0, 2)
        const double p = phase * sineTableSize;
        const int i = static_cast<int> (p);
        const double a = table[idx (i & (sineTableSize - 1))], b = table[idx ((i + 1) & (sineTableSize - 1))];
        return a + (b - a) * (p - i);
    };

    avx::DiffuserStretch stretch {};
    int start[numLines];
    double ahead[numLines];
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        stretch.memory[k] = line.diffuser.data();
        stretch.mask[k] = line.diffuser.getMask();
        start[k] = line.diffuser.getWritePosition();
        // Positions are counted a whole ring ahead, so they stay positive and truncate as floor.
        ahead[k] = static_cast<double> (start[k] + line.diffuser.size()) - static_cast<double> (line.diffuserDelay);
    }
    stretch.coefficient = settled * fullDiffusionCoefficient;
    stretch.swing = diffuserSwing * settled;
    stretch.fullCoefficient = fullDiffusionCoefficient;
    stretch.fullSwing = diffuserSwing;
    stretch.memoryFloor = delayMemoryFloor;
    const bool wide = avx::enabled();

    // The eight lines side by side, sample by sample, so that their chains of steps overlap. The
    // swing's sine runs in straight lines between its values every swingKnotSpacing samples: a
    // swing of a few turns a second bends so little over such a stretch that the line stays
    // within a thousandth of a sample of it. Within a stretch no read reaches a sample that the
    // stretch writes (it is at most diffuserStretch long) and no line's writes wrap, so each
    // line writes straight on and the wrap guards are brought up to date after it.
    double* reads = reinterpret_cast<double*> (&lineReads[0][0]);
    double knotSine[numLines];
    for (int k = 0; k < numLines; ++k)
        knotSine[k] = sineAt (lines[idx (k)].diffuserPhase);
    for (int from = 0; from < n; from += swingKnotSpacing)
    {
        const int length = std::min (swingKnotSpacing, n - from);
        for (int k = 0; k < numLines; ++k)
        {
            const auto& line = lines[idx (k)];
            stretch.sine[k] = knotSine[k];
            knotSine[k] = sineAt (line.diffuserPhase + line.diffuserRate * (from + length)); // the next knot's start
            stretch.slope[k] = (knotSine[k] - stretch.sine[k]) / length;
        }
        for (int first = from; first < from + length;)
        {
            int count = std::min (from + length - first, diffuserStretch);
            int writeAt[numLines];
            for (int k = 0; k < numLines; ++k)
            {
                writeAt[k] = (start[k] + first) & stretch.mask[k];
                count = std::min (count, stretch.mask[k] + 1 - writeAt[k]);
            }
            for (int k = 0; k < numLines; ++k)
            {
                stretch.written[k] = lines[idx (k)].diffuser.data() + writeAt[k];
                stretch.ahead[k] = ahead[k] + first;
            }
            stretch.amountAt = moving ? diffusionAt + first : nullptr;
            stretch.reads = reads + numLines * first;
            if (wide)
                avx::diffuseStretch (stretch, count);
            else if (moving)
                diffuseStretchInPairs<true> (stretch, count);
            else
                diffuseStretchInPairs<false> (stretch, count);
            for (int k = 0; k < numLines; ++k)
                if (writeAt[k] == 0) // the guard mirrors the first sample only
                    lines[idx (k)].diffuser.keepWrapGuard (0, count);
            first += count;
        }
    }

    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        line.diffuserPhase += line.diffuserRate * n;
        line.diffuserPhase -= std::floor (line.diffuserPhase);
        line.diffuser.setWritePosition (start[k] + n);
    }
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
        line.targetFeedbackGain = feedbackGainFor (length, decay, diffusionGlide.getTarget());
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
    diffusionGlide.settle();
    diffusing = diffusionGlide.getTarget() > 0.0; // only ever from silence, where the diffusers are silent too
    setLfoSpeed (diffusing ? diffusionGlide.getTarget() : 0.0);
}

void ZoneLateNetwork::step (float input, float* outputs, int count) noexcept
{
    float* perOutput[maxOutputs];
    for (int r = 0; r < maxOutputs; ++r)
        perOutput[r] = outputs + r;
    process (&input, 1, perOutput, std::min (count, maxOutputs));
}

void ZoneLateNetwork::process (const float* input, int numSamples, float* const* outputs, int count,
                                const RoomFeed* feed, int feedOffset) noexcept
{
    const bool spreads = feed != nullptr && feed->spreads();
    if (! spreads || feed->tapShareAt == nullptr)
        setHeardTaps (spreads ? feed->tapShare : 0.0);

    // The diffusers come in, and leave, only between crossfades of the room: at a coefficient
    // of 0 they delay the reads of a crossfade by their length, and with it the crossfade.
    const bool wantsDiffusion = diffusionGlide.isGliding() || diffusionGlide.getTarget() > 0.0;
    if (! diffusing && wantsDiffusion && ! lengthsMoving() && ! lines[0].ring.empty())
    {
        primeDiffusers();
        diffusing = true;
    }
    for (int offset = 0; offset < numSamples;)
    {
        const int n = std::min (numSamples - offset, independentSpan());
        SpanFeed spanFeed;
        if (spreads)
        {
            feedLines (input + offset, *feed, feedOffset + offset, n);
            spanFeed.patternSums = &patternSums[0][0];
            if (feed->tapShareAt != nullptr)
                spanFeed.tapShareAt = feed->tapShareAt + feedOffset + offset;
        }
        if (gliding)
            processSpan<true> (input, n, outputs, count, offset, spanFeed);
        else
            processSpan<false> (input, n, outputs, count, offset, spanFeed);
        offset += n;
    }
    if (diffusing && ! wantsDiffusion && ! lengthsMoving())
    {
        diffusing = false; // at a coefficient of 0 the lines' own reads are what the diffusers give
        setLfoSpeed (0.0);
    }
}

int ZoneLateNetwork::independentSpan() const noexcept
{
    // A read at sample j of the span and delay d touches the line up to j + 1 - d samples
    // from the span's start, so every delay must exceed the span length (both of a crossfade).
    // While the lines diffuse they are read sooner.
    double shortest = lines[0].currentDelay - lines[0].lfoDepth;
    for (const auto& line : lines)
    {
        const double cut = diffusing ? static_cast<double> (line.diffuserDelay) : 0.0;
        shortest = std::min (shortest, line.currentDelay - cut - line.lfoDepth);
        if (lengthsMoving())
            shortest = std::min (shortest, line.fadingOutDelay - cut - line.lfoDepth);
    }
    return std::clamp (static_cast<int> (std::floor (shortest)) - 1, 1, maxSpan);
}

template <bool gliding>
void ZoneLateNetwork::processSpan (const float* input, int n, float* const* outputs, int count, int offset, const SpanFeed& feed) noexcept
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

    // 1. Modulated reads, through the diffusers while they act; the lines' modulation quickens
    //    with the diffusion (a new speed each span: the phase runs on without a step).
    if (diffusing)
        setLfoSpeed (diffusionGlide.current());
    if constexpr (gliding)
        readGliding (n);
    else
        readLines (n, nullptr);
    if (diffusing)
        diffuseReads (n);

    // 2. Damping, outputs, the feedback matrix and the writes, sample by sample, two lines per
    //    pair (all eight at once where the processor has AVX2). No read of this span reaches a
    //    position it writes, so the writes go straight into the rings.
    if (avx::enabled())
    {
        runNetworkWide (input + offset, n, outputs, count, offset, start, gliding, feed);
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
    // While the taps move, each sample's are the own rows plus its share of the steps to the
    // orthogonal rows.
    const int rowPairs = (count + 1) / 2;
    const bool tapsMove = feed.tapShareAt != nullptr;
    DoublePair taps[maxOutputs / 2][numLines], tapSteps[maxOutputs / 2][numLines];
    for (int rp = 0; rp < rowPairs; ++rp)
        for (int k = 0; k < numLines; ++k)
        {
            const int r0 = 2 * rp, r1 = 2 * rp + 1;
            const bool paired = r1 < count;
            if (tapsMove)
            {
                taps[rp][k] = DoublePair (outputTaps[r0][k], paired ? outputTaps[r1][k] : 0.0f);
                tapSteps[rp][k] = DoublePair (spreadTaps[r0][k] - outputTaps[r0][k], paired ? spreadTaps[r1][k] - outputTaps[r1][k] : 0.0);
            }
            else
            {
                taps[rp][k] = DoublePair (heardTaps[r0][k], paired ? heardTaps[r1][k] : 0.0);
            }
        }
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
            if (tapsMove)
            {
                DoublePair stepSum;
                for (int k = 0; k < numLines; ++k)
                    stepSum = stepSum + tapSteps[rp][k] * spread[k];
                sum = sum + stepSum * DoublePair (feed.tapShareAt[j]);
            }
            float* second = 2 * rp + 1 < count ? outputs[2 * rp + 1] + offset + j : &discard;
            (sum * gain).storeFloats (outputs[2 * rp] + offset + j, second);
        }

        hadamard8 (g);

        const int at = (start + j) & mask;
        if (feed.patternSums != nullptr)
        {
            // Lines 2q and 2q + 1 take sums 0 and 1 for even q, 2 and 3 for odd q.
            const double* sums = feed.patternSums + 4 * j;
            for (int q = 0; q < numPairs; ++q)
                (sign[q] * DoublePair::load (sums + 2 * (q & 1)) + g[q]).storeFloatsFlushed (delayMemoryFloor, buffers[2 * q] + at, buffers[2 * q + 1] + at);
        }
        else
        {
            const DoublePair x (static_cast<double> (input[offset + j]));
            for (int q = 0; q < numPairs; ++q)
                (sign[q] * x + g[q]).storeFloatsFlushed (delayMemoryFloor, buffers[2 * q] + at, buffers[2 * q + 1] + at);
        }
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
        span.sign[k] = lines[idx (k)].inputSign;
    wideTapsHeard = false; // the taps are set at the next span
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

void ZoneLateNetwork::runNetworkWide (const float* input, int n, float* const* outputs, int count, int offset, int start,
                                      bool withGlides, const SpanFeed& feed) noexcept
{
    static_assert (sizeof (DoublePair) == 2 * sizeof (double) && numLines == 8);
    auto& span = wideNetwork;
    // Rows past the zone's count are worked out and left.
    if (feed.tapShareAt != nullptr)
    {
        for (int k = 0; k < numLines; ++k)
            for (int r = 0; r < maxOutputs; ++r)
            {
                span.taps[r / 4][k][r % 4] = outputTaps[r][k];
                span.tapSteps[r / 4][k][r % 4] = spreadTaps[r][k] - outputTaps[r][k];
            }
        wideTapsHeard = false;
    }
    else if (! wideTapsHeard)
    {
        for (int k = 0; k < numLines; ++k)
            for (int r = 0; r < maxOutputs; ++r)
                span.taps[r / 4][k][r % 4] = heardTaps[r][k];
        wideTapsHeard = true;
    }
    span.tapShareAt = feed.tapShareAt;
    span.patternSums = feed.patternSums;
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
void ZoneLateNetwork::readLinePair (int q, int n, const DoublePair* writeAt, const double* fadeAt, ReadPlan& plan) noexcept
{
    const auto& table = sineTable();
    const int mask = lines[0].ring.getMask();
    const double size = static_cast<double> (lines[0].ring.size());
    const DoublePair tableSize (static_cast<double> (sineTableSize)), one (1.0), longest (size - 2.0), ringSize (size);

    const int k0 = 2 * q, k1 = 2 * q + 1;
    const auto& line0 = lines[idx (k0)];
    const auto& line1 = lines[idx (k1)];
    const float* buffer0 = line0.ring.data();
    const float* buffer1 = line1.ring.data();
    DoublePair phase (plan.phase[k0], plan.phase[k1]);
    const DoublePair depth (line0.lfoDepth, line1.lfoDepth);
    const DoublePair standing (plan.standing[k0], plan.standing[k1]);
    const DoublePair fadingOut (plan.fadingOut[k0], plan.fadingOut[k1]);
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
    plan.phase[k0] = phase.lane0();
    plan.phase[k1] = phase.lane1();
}

// Every line's modulated reads: at its length, or crossfaded by fadeAt. Four lines at a time
// where the processor has AVX2, else two. While the lines diffuse, each is read its diffuser's
// delay sooner, with its modulation as far ahead: through the diffuser's delay that is the read
// the line would make without it.
void ZoneLateNetwork::readLines (int n, const double* fadeAt) noexcept
{
    ReadPlan plan;
    plan.writeStart = lines[0].ring.getWritePosition();
    for (int k = 0; k < numLines; ++k)
    {
        const auto& line = lines[idx (k)];
        const double cut = diffusing ? static_cast<double> (line.diffuserDelay) : 0.0;
        plan.standing[k] = line.currentDelay - cut;
        plan.fadingOut[k] = line.fadingOutDelay - cut;
        plan.phase[k] = line.lfoPhase;
        if (diffusing)
        {
            plan.phase[k] += cut * line.lfoRate;
            if (plan.phase[k] >= 1.0)
                plan.phase[k] -= 1.0;
        }
    }
    readPlanned (n, fadeAt, plan);

    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[idx (k)];
        if (! diffusing)
        {
            line.lfoPhase = plan.phase[k];
            continue;
        }
        line.lfoPhase += line.lfoRate * n; // as far as the reads stepped it
        line.lfoPhase -= std::floor (line.lfoPhase);
    }
}

void ZoneLateNetwork::readPlanned (int n, const double* fadeAt, ReadPlan& plan) noexcept
{
    if (! avx::enabled())
    {
        // Every line shares the ring size, hence the write position of each sample.
        const int mask = lines[0].ring.getMask();
        for (int j = 0; j < n; ++j)
            writePositions[j] = DoublePair (static_cast<double> ((plan.writeStart + j) & mask));
        for (int q = 0; q < numPairs; ++q)
        {
            if (fadeAt != nullptr)
                readLinePair<true> (q, n, writePositions, fadeAt, plan);
            else
                readLinePair<false> (q, n, writePositions, nullptr, plan);
        }
        return;
    }

    for (int group = 0; group < 2; ++group)
    {
        auto& g = wideLines[group];
        const int first = 4 * group;
        g.writeStart = plan.writeStart;
        g.fadeAt = fadeAt;
        g.sineTable = sineTable().data();
        for (int k = 0; k < 4; ++k)
        {
            const auto& line = lines[idx (first + k)];
            g.buffers[k] = line.ring.data();
            g.phase[k] = plan.phase[first + k];
            g.standing[k] = plan.standing[first + k];
            g.fadingOut[k] = plan.fadingOut[first + k];
        }
        // lineReads[j] holds a sample's eight reads in line order.
        avx::readModulatedLines (g, n, reinterpret_cast<double*> (&lineReads[0][0]) + first, 2 * numPairs);
        for (int k = 0; k < 4; ++k)
            plan.phase[first + k] = g.phase[k];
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
    // The diffusion, which the diffusers only take on after these reads, as it will be then.
    auto gainAt = [&] (const Line& line, int j, double decayRate, double diffusion) { // decayRate: 1 / reverb time
        const double share = fading ? roomFadeAt[j] : 1.0;
        const double heardLength = line.fadingOutDelay + (line.currentDelay - line.fadingOutDelay) * share;
        return std::exp (gainExponent * heardLength * diffusedDecayRate (decayRate, diffusion));
    };
    GlideRamp decayRateAtKnot = decayRateGlide, diffusionAtKnot = diffusionGlide, diffusionAtEnd = diffusionGlide;
    decayRateGlide.advance (n);
    diffusionAtEnd.advance (n);
    const bool gainsSettled = lengthsSettled && ! decayRateGlide.isGliding() && ! diffusionAtEnd.isGliding();
    for (auto& line : lines)
        line.feedbackEnd = gainsSettled ? line.targetFeedbackGain : gainAt (line, n - 1, decayRateGlide.current(), diffusionAtEnd.current());
    double knotGain[numLines];
    for (int k = 0; k < numLines; ++k)
        knotGain[k] = lines[idx (k)].feedbackGain;
    for (int from = 0; from < n; from += feedbackKnotSpacing)
    {
        const int length = std::min (feedbackKnotSpacing, n - from);
        const int last = from + length - 1;
        decayRateAtKnot.advance (length);
        diffusionAtKnot.advance (length);
        double step[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            const auto& line = lines[idx (k)];
            const double next = last == n - 1 ? line.feedbackEnd : gainAt (line, last, decayRateAtKnot.current(), diffusionAtKnot.current());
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
        line.diffuser.clear();
        line.dampingState = 0.0;
    }
    settle();
}
