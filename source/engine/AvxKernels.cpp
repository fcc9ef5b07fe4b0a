/*
 * Runs a reverb's inner loops on four doubles at a time: reads from delay rings, the feedback
 * network of eight lines, diffusers, input mixing and parameter glides. Samples are stored as
 * floats and widened for the arithmetic. Functions that return a count handle whole groups of four
 * and report how many samples they finished; the void ones handle all n. Lasting state sits in the
 * caller's structs, is held in registers during a call and written back at the end. In several
 * structs a null pointer to per-sample values means that the fixed value applies.
 */
#include "AvxKernels.h"

// This file alone is built for AVX2. It includes nothing but the intrinsics, and everything
// below stays in this file, so no inline function compiled here for AVX2 can be picked up by
// code that runs on a processor without it. Which loops run is chosen in AvxSupport.cpp.
#if defined(__AVX2__)
    #include <immintrin.h>
    #define HOV_AVX_KERNELS 1
#else
    #define HOV_AVX_KERNELS 0
#endif

namespace avx
{
#if HOV_AVX_KERNELS

namespace
{

// True when a and b are the same number: exact on purpose. This file keeps its own copy, since
// nothing it compiles may be shared with code built without AVX2.
inline bool exactlyEqual (double a, double b) noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    return a == b;
#pragma GCC diagnostic pop
}

inline __m256d widen (__m128 x) noexcept { return _mm256_cvtps_pd (x); }
// Reads exactly two floats, at any alignment, and leaves the upper half zero. The second may lie
// one past a ring's last sample, so the rings read this way need a guard there.
inline __m128 loadTwo (const float* p) noexcept { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)); }
inline __m256d addWhereNegative (__m256d x, __m256d add) noexcept
{
    // The comparison gives a mask of all ones or all zeros per lane, so `add` or zero is added
    // without a branch. In a ring of 1024, position 10 - 30 = -20 becomes 1004. The length is
    // added once, so a position must not lie more than one ring below zero.
    return _mm256_add_pd (x, _mm256_and_pd (_mm256_cmp_pd (x, _mm256_setzero_pd(), _CMP_LT_OQ), add));
}
// Third-order Lagrange interpolation between four neighbours at fraction t, in the order of
// operations of the two-lane read.
inline __m256d cubic (__m256d xm1, __m256d x0, __m256d x1, __m256d x2, __m256d t) noexcept
{
    // The polynomial passes through x0 at t = 0 and x1 at t = 1. For the ramp -1, 0, 1, 2 it gives
    // c1 = 1 and c2 = c3 = 0, so t = 0.25 reads 0.25. Rounding depends on the order of the
    // operations, so regrouping them can change the last bits of the output.
    const __m256d half = _mm256_set1_pd (0.5), third = _mm256_set1_pd (1.0 / 3.0), sixth = _mm256_set1_pd (1.0 / 6.0);
    const __m256d c1 = _mm256_sub_pd (_mm256_sub_pd (_mm256_sub_pd (x1, _mm256_mul_pd (xm1, third)), _mm256_mul_pd (x0, half)),
                                      _mm256_mul_pd (x2, sixth));
    const __m256d c2 = _mm256_sub_pd (_mm256_mul_pd (_mm256_add_pd (xm1, x1), half), x0);
    const __m256d c3 = _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (x2, xm1), sixth), _mm256_mul_pd (_mm256_sub_pd (x0, x1), half));
    __m256d read = _mm256_add_pd (_mm256_mul_pd (c3, t), c2);
    read = _mm256_add_pd (_mm256_mul_pd (read, t), c1);
    return _mm256_add_pd (_mm256_mul_pd (read, t), x0);
}

// A cubic read of four lanes at fraction t: lane k between the four floats from first[k] on.
// Each lane's neighbours come in one load and are then turned so that each register holds one
// neighbour of all four lanes.
inline __m256d cubicFromFour (const float* first0, const float* first1, const float* first2, const float* first3, __m256d t) noexcept
{
    // Four consecutive floats are loaded from each start without a wrap. A start on the ring's
    // last sample therefore reads three floats beyond it, which must repeat the ring's first
    // three.
    __m128 r0 = _mm_loadu_ps (first0);
    __m128 r1 = _mm_loadu_ps (first1);
    __m128 r2 = _mm_loadu_ps (first2);
    __m128 r3 = _mm_loadu_ps (first3);
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    return cubic (widen (r0), widen (r1), widen (r2), widen (r3), t);
}
} // namespace

// Sums taps that stand still. Tap k reads between base[k][j] and base[k][j + 1] at a fraction that
// is the same for all samples, so no positions need working out here. For the last group this
// touches one float past the samples it covers. The sum is kept in doubles and rounded to float
// once.
int fixedTaps (const float* const* base, const double* gain, const double* fraction, int numTaps, int n, float* out) noexcept
{
    int j = 0;
    for (; j + 3 < n; j += 4)
    {
        __m256d sum = _mm256_setzero_pd();
        for (int k = 0; k < numTaps; ++k)
        {
            const __m256d a = widen (_mm_loadu_ps (base[k] + j));
            const __m256d b = widen (_mm_loadu_ps (base[k] + j + 1));
            const __m256d read = _mm256_add_pd (a, _mm256_mul_pd (_mm256_sub_pd (b, a), _mm256_broadcast_sd (fraction + k)));
            sum = _mm256_add_pd (sum, _mm256_mul_pd (_mm256_broadcast_sd (gain + k), read));
        }
        _mm_storeu_ps (out + j, _mm256_cvtpd_ps (sum));
    }
    // With n = 10 this is 8: samples 8 and 9 have not been written.
    return j;
}

// Sums twelve taps whose delays are all stretched by the same per-sample scale. For each tap, a
// first pass finds the read positions and a second does the cubic reads, a stretch of 256 samples
// at a time to keep the scratch arrays small. `written` holds the position each delay is counted
// back from. Output is overwritten, not added to.
int glidingTaps (const GlidingTaps& taps, const double* written, const double* scaleAt, int n, float* out) noexcept
{
    constexpr int numTaps = 12, stretch = 256;
    const __m256d shortest = _mm256_set1_pd (taps.shortest), longest = _mm256_set1_pd (taps.longest);
    const __m256d one = _mm256_set1_pd (1.0), ringSize = _mm256_set1_pd (taps.ringSize);
    const __m128i mask = _mm_set1_epi32 (taps.mask), minusOne = _mm_set1_epi32 (-1);
    const float* buffer = taps.buffer;

    const int whole = n - n % 4;
    alignas (32) double chains[4][stretch];
    alignas (32) double fractions[stretch];
    alignas (32) int firsts[stretch];
    // This is 256 + 64 + 8 = 328 samples: room for reads that advance by 1.25 samples per sample
    // over a full stretch, with a few to spare for the neighbours.
    constexpr int maxRun = stretch + stretch / 4 + 8;
    alignas (32) double run[maxRun + 4];
    for (int from = 0; from < whole; from += stretch)
    {
        const int length = whole - from < stretch ? whole - from : stretch;
        const double* scales = scaleAt + from;
        const double* writtenAt = written + from;

        // Tap by tap over the stretch, four samples at a time.
        for (int k = 0; k < numTaps; ++k)
        {
            const __m256d unscaled = _mm256_set1_pd (taps.unscaled[k]), gain = _mm256_set1_pd (taps.gain[k]);
            // Taps 0, 4 and 8 add into the first chain, 1, 5 and 9 into the second, and so on. The
            // chains are joined at the end, which fixes the order in which the twelve products are
            // summed.
            double* chain = chains[k % 4];
            // First where every read falls, then the reads: the loads then wait on no
            // arithmetic, only on the positions stored a moment before.
            for (int j = 0; j < length; j += 4)
            {
                const __m256d scaled = _mm256_mul_pd (unscaled, _mm256_loadu_pd (scales + j));
                // The limits apply before the extra sample is added, so the delay really used lies
                // between shortest + 1 and longest + 1. The maximum takes the limit as its second
                // operand, which is what it returns if the scaled delay is not a number.
                const __m256d delay = _mm256_add_pd (_mm256_min_pd (_mm256_max_pd (scaled, shortest), longest), one);
                const __m256d position = addWhereNegative (_mm256_sub_pd (_mm256_loadu_pd (writtenAt + j), delay), ringSize);
                // Cutting off the decimals equals rounding down only because the position was made
                // non-negative first; that keeps the fraction from 0 up to 1.
                const __m128i wholePart = _mm256_cvttpd_epi32 (position);
                _mm256_store_pd (fractions + j, _mm256_sub_pd (position, _mm256_cvtepi32_pd (wholePart)));
                // The cubic starts one sample before the whole part. At position 0.25 in a ring of
                // 1024 the start is -1, which the mask turns into 1023; the load then runs on into
                // the guard.
                _mm_store_si128 (reinterpret_cast<__m128i*> (firsts + j), _mm_and_si128 (_mm_add_epi32 (wholePart, minusOne), mask));
            }
            auto addToChain = [&] (int j, __m256d read) noexcept {
                const __m256d product = _mm256_mul_pd (gain, read);
                // The first four taps start their chains from zero, because the scratch array
                // still holds the last stretch's sums or nothing defined.
                const __m256d sum = k < 4 ? _mm256_add_pd (_mm256_setzero_pd(), product) : _mm256_add_pd (_mm256_load_pd (chain + j), product);
                _mm256_store_pd (chain + j, sum);
            };

            // The reads move on by about a sample per sample, so the stretch's reads cover one
            // run of the memory, unless they cross the ring's end (and then, in a ring of at
            // least twice the longest run, the last read lies before the first). That run is
            // widened to doubles once; each read then takes its neighbours from it.
            const int lowest = firsts[0], highest = firsts[length - 1];
            // The first and last reads stand for the lowest and highest. That holds while the
            // delay grows by no more than one sample per sample, so that the reads do not run
            // backwards. The four extra cover the last read's neighbours.
            const int runLength = highest + 4 - lowest;
            if (highest >= lowest && runLength <= maxRun && taps.mask >= 2 * maxRun)
            {
                // The copy goes in fours and may load up to three floats more than the run needs.
                // With the last start on the ring's end, that can reach six floats past it.
                for (int i = 0; i < runLength; i += 4)
                    _mm256_store_pd (run + i, widen (_mm_loadu_ps (buffer + lowest + i)));
                for (int j = 0; j < length; j += 4)
                {
                    const double* at0 = run + (firsts[j] - lowest);
                    const double* at1 = run + (firsts[j + 1] - lowest);
                    const double* at2 = run + (firsts[j + 2] - lowest);
                    const double* at3 = run + (firsts[j + 3] - lowest);
                    const __m256d a = _mm256_loadu_pd (at0), b = _mm256_loadu_pd (at1);
                    const __m256d c = _mm256_loadu_pd (at2), d = _mm256_loadu_pd (at3);
                    // Turns four reads of four neighbours into four registers of one neighbour
                    // each. The low unpack gives (a0 b0 a2 b2), the high one (a1 b1 a3 b3);
                    // joining their lower halves with those of c and d gives neighbours 0 and 1,
                    // the upper halves 2 and 3.
                    const __m256d ab0 = _mm256_unpacklo_pd (a, b), ab1 = _mm256_unpackhi_pd (a, b);
                    const __m256d cd0 = _mm256_unpacklo_pd (c, d), cd1 = _mm256_unpackhi_pd (c, d);
                    const __m256d xm1 = _mm256_permute2f128_pd (ab0, cd0, 0x20), x1 = _mm256_permute2f128_pd (ab0, cd0, 0x31);
                    const __m256d x0 = _mm256_permute2f128_pd (ab1, cd1, 0x20), x2 = _mm256_permute2f128_pd (ab1, cd1, 0x31);
                    addToChain (j, cubic (xm1, x0, x1, x2, _mm256_load_pd (fractions + j)));
                }
                continue;
            }

            // Runs that cross the ring's end, are too long or lie in a small ring are loaded
            // straight from the ring. The same cubic is used, so the choice of path is about speed
            // and not about the interpolation.
            for (int j = 0; j < length; j += 4)
                addToChain (j, cubicFromFour (buffer + firsts[j], buffer + firsts[j + 1], buffer + firsts[j + 2], buffer + firsts[j + 3],
                                              _mm256_load_pd (fractions + j)));
        }

        for (int j = 0; j < length; j += 4)
        {
            // Joined as (0 + 2) + (1 + 3), and only then rounded to float.
            const __m256d even = _mm256_add_pd (_mm256_load_pd (chains[0] + j), _mm256_load_pd (chains[2] + j));
            const __m256d odd = _mm256_add_pd (_mm256_load_pd (chains[1] + j), _mm256_load_pd (chains[3] + j));
            _mm_storeu_ps (out + from + j, _mm256_cvtpd_ps (_mm256_add_pd (even, odd)));
        }
    }
    return whole;
}

// Where a read of the four lines at delay centre + s * depth falls: the fraction and the first
// of the two neighbours.
inline void placeReads (__m256d centre, __m256d s, __m256d depth, __m256d writeAt, __m256d one, __m256d longest, __m256d ringSize,
                        __m128i ringMask, double* fraction, int* first) noexcept
{
    // The delay swings around its centre and is held between one sample and `longest`, so one wrap
    // is enough to bring the position back into the ring.
    const __m256d delay = _mm256_min_pd (_mm256_max_pd (_mm256_add_pd (_mm256_mul_pd (s, depth), centre), one), longest);
    const __m256d position = addWhereNegative (_mm256_sub_pd (writeAt, delay), ringSize);
    const __m128i whole = _mm256_cvttpd_epi32 (position);
    _mm256_store_pd (fraction, _mm256_sub_pd (position, _mm256_cvtepi32_pd (whole)));
    // The mask also catches a wrap that rounds up to the full length: 1 - 1.0000000000000002 is
    // about -2.2e-16, and adding 1024 gives exactly 1024, which must become 0.
    _mm_store_si128 (reinterpret_cast<__m128i*> (first), _mm_and_si128 (whole, ringMask));
}

// The four lines' reads between two neighbours (the second in the guard after the end).
inline __m256d readFour (const float* const* buffers, const int* first, __m256d t) noexcept
{
    // Each line's two neighbours, then the four lines' first and second neighbours.
    const __m128 x0 = loadTwo (buffers[0] + first[0]), x1 = loadTwo (buffers[1] + first[1]);
    const __m128 x2 = loadTwo (buffers[2] + first[2]), x3 = loadTwo (buffers[3] + first[3]);
    const __m128 low = _mm_unpacklo_ps (x0, x1), high = _mm_unpacklo_ps (x2, x3); // (a0 a1 b0 b1), (a2 a3 b2 b3)
    const __m256d a = widen (_mm_movelh_ps (low, high));
    // This instruction puts its second operand's upper half first, so the arguments are swapped
    // compared with the line before. The result is (b0 b1 b2 b3).
    const __m256d b = widen (_mm_movehl_ps (high, low));
    return _mm256_add_pd (a, _mm256_mul_pd (_mm256_sub_pd (b, a), t));
}

// Reads four delay lines whose delays are moved by a sine from a table. Each sample yields four
// neighbouring doubles, and samples lie outStride doubles apart, so the stride must be at least 4
// or they would overwrite each other. The crossfaded version also reads at a second centre delay
// and blends the two.
template <bool crossfaded>
void readLines (ModulatedLines& lines, int n, double* out, int outStride) noexcept
{
    const float* table = lines.sineTable;
    // Size minus one serves as a mask, so the table's length must be a power of two. The same
    // holds for the ring.
    const int tableMask = lines.sineTableSize - 1;
    const int mask = lines.mask;
    const __m256d tableSize = _mm256_set1_pd (static_cast<double> (lines.sineTableSize)), one = _mm256_set1_pd (1.0);
    const __m256d longest = _mm256_set1_pd (lines.ringSize - 2.0), ringSize = _mm256_set1_pd (lines.ringSize);
    const __m256d depth = _mm256_loadu_pd (lines.depth), standing = _mm256_loadu_pd (lines.standing);
    const __m256d rate = _mm256_loadu_pd (lines.rate), fadingOut = _mm256_loadu_pd (lines.fadingOut);
    const __m128i ringMask = _mm_set1_epi32 (mask);

    constexpr int stretch = 64;
    alignas (32) double fractions[stretch][4], oldFractions[stretch][4];
    alignas (32) int firsts[stretch][4], oldFirsts[stretch][4];
    __m256d phase = _mm256_loadu_pd (lines.phase);
    // The phase is not negative, so no real segment equals -1 and the first sample is sure to look
    // up the table before t0 and slope are used.
    __m128i segment = _mm_set1_epi32 (-1);
    __m256d t0 = _mm256_setzero_pd(), slope = _mm256_setzero_pd();
    for (int from = 0; from < n; from += stretch)
    {
        const int length = n - from < stretch ? n - from : stretch;

        // First where every read of the stretch falls, then the reads: the loads then wait on
        // no arithmetic, only on the positions stored a moment before.
        for (int j = 0; j < length; ++j)
        {
            // The phase stays in [0, 1), so it is its own fractional part; the table segment
            // is looked up again only when it changes.
            const __m256d p = _mm256_mul_pd (phase, tableSize);
            const __m128i i = _mm256_cvttpd_epi32 (p);
            if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (i, segment)) != 0xFFFF)
            {
                segment = i;
                alignas (16) int at[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (at), i);
                // The segment's start and its rise to the next entry are kept for as long as all
                // four lanes stay in their segments. The mask lets the last entry lead back to the
                // first.
                t0 = _mm256_setr_pd (table[at[0] & tableMask], table[at[1] & tableMask], table[at[2] & tableMask], table[at[3] & tableMask]);
                slope = _mm256_sub_pd (_mm256_setr_pd (table[(at[0] + 1) & tableMask], table[(at[1] + 1) & tableMask],
                                                       table[(at[2] + 1) & tableMask], table[(at[3] + 1) & tableMask]),
                                       t0);
            }
            // Going through float rounds the sine to single precision before it sets the delay.
            // The read positions depend on this rounding, so leaving it out would shift them
            // slightly.
            const __m256d s = widen (_mm256_cvtpd_ps (_mm256_add_pd (t0, _mm256_mul_pd (slope, _mm256_sub_pd (p, _mm256_cvtepi32_pd (i))))));
            const __m256d writeAt = _mm256_set1_pd (static_cast<double> ((lines.writeStart + from + j) & mask));
            placeReads (standing, s, depth, writeAt, one, longest, ringSize, ringMask, fractions[j], firsts[j]);
            if constexpr (crossfaded)
                placeReads (fadingOut, s, depth, writeAt, one, longest, ringSize, ringMask, oldFractions[j], oldFirsts[j]);

            // A branch rather than a select: a line wraps once in several seconds.
            phase = _mm256_add_pd (phase, rate);
            // One is taken off once, and only in the lanes that reached it. This keeps the phase
            // in range as long as each rate lies from 0 up to 1.
            const __m256d wrapped = _mm256_cmp_pd (phase, one, _CMP_GE_OQ);
            if (_mm256_movemask_pd (wrapped) != 0)
                phase = _mm256_sub_pd (phase, _mm256_and_pd (wrapped, one));
        }

        for (int j = 0; j < length; ++j)
        {
            const __m256d read = readFour (lines.buffers, firsts[j], _mm256_load_pd (fractions[j]));
            double* to = out + (from + j) * outStride;
            if constexpr (crossfaded)
            {
                const __m256d old = readFour (lines.buffers, oldFirsts[j], _mm256_load_pd (oldFractions[j]));
                // A fade of 0 gives the old delay's read and a fade of 1 the new one's.
                _mm256_storeu_pd (to, _mm256_add_pd (old, _mm256_mul_pd (_mm256_sub_pd (read, old), _mm256_set1_pd (lines.fadeAt[from + j]))));
            }
            else
            {
                _mm256_storeu_pd (to, read);
            }
        }
    }
    // The next call carries on from this phase, so consecutive blocks join without a jump. The
    // write position is not advanced here.
    _mm256_storeu_pd (lines.phase, phase);
}

// The null test is made once per call, so the loops themselves are compiled with or without the
// second read.
void readModulatedLines (ModulatedLines& lines, int n, double* out, int outStride) noexcept
{
    if (lines.fadeAt != nullptr)
        readLines<true> (lines, n, out, outStride);
    else
        readLines<false> (lines, n, out, outStride);
}

namespace
{
// One sample goes from the eight line reads through damping and feedback gain to the output rows,
// then through the mixing matrix back into the lines. All n samples' reads are handed in
// ready-made, so a read that would need something written during this same call cannot see it.
template <bool gliding, bool fedPerLine>
void runNetwork (NetworkSpan& span, int n) noexcept
{
    __m256d damping = _mm256_set1_pd (span.damping);
    const __m256d floor = _mm256_set1_pd (span.stateFloor);
    // With this factor the matrix keeps the energy of the eight signals. A lone 1 becomes eight
    // values of about 0.354, whose squares add up to 8 x 0.125 = 1. Loss in the loop is thus left
    // to the damping and the feedback gains.
    const __m256d gain = _mm256_set1_pd (span.outputGain), scale = _mm256_set1_pd (0.35355339059327373); // 1/sqrt(8)
    const __m256d signBit = _mm256_set1_pd (-0.0);
    const __m128 memoryFloor = _mm_set1_ps (span.memoryFloor), floatSignBit = _mm_set1_ps (-0.0f);
    __m256d state[2] = { _mm256_loadu_pd (span.state), _mm256_loadu_pd (span.state + 4) };
    __m256d feedback[2] = { _mm256_loadu_pd (span.feedback), _mm256_loadu_pd (span.feedback + 4) };
    const __m256d sign[2] = { _mm256_loadu_pd (span.sign), _mm256_loadu_pd (span.sign + 4) };
    __m256d taps[8], upperTaps[8]; // line k's taps of rows 0-3 and of rows 4-7
    for (int k = 0; k < 8; ++k)
    {
        taps[k] = _mm256_loadu_pd (span.taps[0][k]);
        upperTaps[k] = _mm256_loadu_pd (span.taps[1][k]);
    }
    // Up to four rows need one pass of sums, five to eight need two. Both halves of the taps are
    // loaded either way, so both must be readable.
    const bool upperRows = span.count > 4;
    const double* tapShareAt = span.tapShareAt;
    // The rows' sums at taps + share * tapSteps.
    auto rowSum = [&] (const __m256d* rowTaps, const double (*steps)[4], const __m256d* spread, int j) {
        __m256d sum = _mm256_setzero_pd();
        for (int k = 0; k < 8; ++k)
            sum = _mm256_add_pd (sum, _mm256_mul_pd (rowTaps[k], spread[k]));
        // While the taps move, the steps are summed with the same line signals and then scaled by
        // the sample's share. At share 0.5 this equals using taps half a step further on.
        if (tapShareAt != nullptr)
        {
            __m256d stepSum = _mm256_setzero_pd();
            for (int k = 0; k < 8; ++k)
                stepSum = _mm256_add_pd (stepSum, _mm256_mul_pd (_mm256_loadu_pd (steps[k]), spread[k]));
            sum = _mm256_add_pd (sum, _mm256_mul_pd (stepSum, _mm256_set1_pd (tapShareAt[j])));
        }
        return sum;
    };

    for (int j = 0; j < n; ++j)
    {
        // Damping and the reverb-time gains, which move sample by sample while they glide.
        if constexpr (gliding)
            damping = _mm256_set1_pd (span.dampingAt[j]);
        __m256d g[2];
        for (int h = 0; h < 2; ++h)
        {
            if constexpr (gliding)
                feedback[h] = _mm256_loadu_pd (span.feedbackAt + 8 * j + 4 * h);
            const __m256d read = _mm256_loadu_pd (span.reads + 8 * j + 4 * h);
            // A one-pole low-pass: the state moves towards the read by the share `damping`. At 1
            // it follows the read fully, at 0 it stands still.
            const __m256d next = _mm256_add_pd (state[h], _mm256_mul_pd (_mm256_sub_pd (read, state[h]), damping));
            // Clearing the sign bit gives the magnitude, and a state below the floor becomes
            // exactly zero, so a fading tail comes to an end instead of shrinking on and on.
            const __m256d small = _mm256_cmp_pd (_mm256_andnot_pd (signBit, next), floor, _CMP_LT_OQ);
            state[h] = _mm256_andnot_pd (small, next);
            g[h] = _mm256_mul_pd (state[h], feedback[h]);
        }

        // Four rows at once, each summing its eight products in line order, from zero.
        __m256d spread[8];
        // Each line's value is copied to all four lanes, because taps[k] holds line k's gains for
        // four different rows.
        spread[0] = _mm256_permute4x64_pd (g[0], 0x00);
        spread[1] = _mm256_permute4x64_pd (g[0], 0x55);
        spread[2] = _mm256_permute4x64_pd (g[0], 0xAA);
        spread[3] = _mm256_permute4x64_pd (g[0], 0xFF);
        spread[4] = _mm256_permute4x64_pd (g[1], 0x00);
        spread[5] = _mm256_permute4x64_pd (g[1], 0x55);
        spread[6] = _mm256_permute4x64_pd (g[1], 0xAA);
        spread[7] = _mm256_permute4x64_pd (g[1], 0xFF);
        alignas (16) float rows[8];
        _mm_store_ps (rows, _mm256_cvtpd_ps (_mm256_mul_pd (rowSum (taps, span.tapSteps[0], spread, j), gain)));
        if (upperRows)
            _mm_store_ps (rows + 4, _mm256_cvtpd_ps (_mm256_mul_pd (rowSum (upperTaps, span.tapSteps[1], spread, j), gain)));
        // The upper half of `rows` is filled only when there are more than four rows, and this
        // loop stops at `count` before reaching an unset value.
        for (int r = 0; r < span.count; ++r)
            span.outputs[r][j] = rows[r];

        // The Hadamard matrix: butterflies of stride 1, 2 and 4, scaled.
        __m256d b[2];
        for (int h = 0; h < 2; ++h)
        {
            // For (a b c d) this step gives (a+b, a-b, c+d, c-d). The next pairs those halves into
            // (a+b+c+d, a-b+c-d, a+b-c-d, a-b-c+d), and the final sum and difference of the two
            // registers complete the eight lines.
            const __m256d lower = _mm256_movedup_pd (g[h]), upper = _mm256_permute_pd (g[h], 0xF);
            const __m256d a = _mm256_blend_pd (_mm256_add_pd (lower, upper), _mm256_sub_pd (lower, upper), 0xA);
            const __m256d first = _mm256_permute2f128_pd (a, a, 0x00), second = _mm256_permute2f128_pd (a, a, 0x11);
            b[h] = _mm256_blend_pd (_mm256_add_pd (first, second), _mm256_sub_pd (first, second), 0xC);
        }
        const __m256d mixed[2] = { _mm256_mul_pd (_mm256_add_pd (b[0], b[1]), scale), _mm256_mul_pd (_mm256_sub_pd (b[0], b[1]), scale) };

        // The writes, the input added with each line's sign; tiny values are not stored.
        const int at = (span.writeStart + j) & span.mask;
        // The per-line input has four values per sample, laid out as patternSums writes them.
        // Lines k and k + 4 get the same value and can differ only by their signs.
        const __m256d x = fedPerLine ? _mm256_loadu_pd (span.patternSums + 4 * j) : _mm256_set1_pd (static_cast<double> (span.input[j]));
        for (int h = 0; h < 2; ++h)
        {
            const __m256d in = _mm256_mul_pd (sign[h], x);
            const __m128 f = _mm256_cvtpd_ps (_mm256_add_pd (in, mixed[h]));
            // Values whose magnitude is below the floor are stored as zero, so the ring does not
            // fill up with ever smaller remains.
            const __m128 kept = _mm_andnot_ps (_mm_cmplt_ps (_mm_andnot_ps (floatSignBit, f), memoryFloor), f);
            // Each lane goes to a different line's buffer, so it is moved to the lowest place and
            // stored alone. These stores stay within the ring and do not touch a guard behind its
            // end.
            _mm_store_ss (span.buffers[4 * h] + at, kept);
            _mm_store_ss (span.buffers[4 * h + 1] + at, _mm_shuffle_ps (kept, kept, 1));
            _mm_store_ss (span.buffers[4 * h + 2] + at, _mm_shuffle_ps (kept, kept, 2));
            _mm_store_ss (span.buffers[4 * h + 3] + at, _mm_shuffle_ps (kept, kept, 3));
        }
    }
    // The damping states are all that lasts from one call to the next; gliding gains and damping
    // are read from the caller's arrays each time.
    _mm256_storeu_pd (span.state, state[0]);
    _mm256_storeu_pd (span.state + 4, state[1]);
}
} // namespace

void runNetwork (NetworkSpan& span, int n) noexcept
{
    // dampingAt alone decides whether the values glide, so feedbackAt must be filled whenever it
    // is set.
    const bool gliding = span.dampingAt != nullptr;
    if (span.patternSums != nullptr)
        gliding ? runNetwork<true, true> (span, n) : runNetwork<false, true> (span, n);
    else
        gliding ? runNetwork<true, false> (span, n) : runNetwork<false, false> (span, n);
}

namespace
{
// Passes eight signals through allpass filters with slowly swinging delays, replacing `reads` in
// place. With g = 0.5, an input of 1 into empty memory gives -0.5 at once, then 0.75 and 0.375 one
// delay and two delays later: the echoes are spread out while the total energy stays 1.
template <bool moving>
void diffuse (DiffuserStretch& s, int n) noexcept
{
    const __m128 memoryFloor = _mm_set1_ps (s.memoryFloor), floatSignBit = _mm_set1_ps (-0.0f);
    const __m256d one = _mm256_set1_pd (1.0), fullCoefficient = _mm256_set1_pd (s.fullCoefficient), fullSwing = _mm256_set1_pd (s.fullSwing);
    __m256d ahead[2] = { _mm256_loadu_pd (s.ahead), _mm256_loadu_pd (s.ahead + 4) };
    __m256d sine[2] = { _mm256_loadu_pd (s.sine), _mm256_loadu_pd (s.sine + 4) };
    const __m256d slope[2] = { _mm256_loadu_pd (s.slope), _mm256_loadu_pd (s.slope + 4) };
    const __m128i mask[2] = { _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s.mask)),
                              _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s.mask + 4)) };
    __m256d g = _mm256_set1_pd (s.coefficient), swing = _mm256_set1_pd (s.swing);
    // Local copies, which no store to the memories can change: the loop keeps them at hand.
    const float* memories[8];
    float* writes[8];
    for (int k = 0; k < 8; ++k)
    {
        memories[k] = s.memory[k];
        writes[k] = s.written[k];
    }
    double* const reads = s.reads;
    const double* const amountAt = s.amountAt;
    for (int j = 0; j < n; ++j)
    {
        // One amount scales the coefficient and the swing together. At 0 both vanish and the
        // filter is a plain delay.
        if constexpr (moving)
        {
            const __m256d amount = _mm256_set1_pd (amountAt[j]);
            g = _mm256_mul_pd (amount, fullCoefficient);
            swing = _mm256_mul_pd (fullSwing, amount);
        }
        for (int h = 0; h < 2; ++h)
        {
            // The swing follows a straight line through the stretch, from `sine` by `slope` per
            // sample, instead of computing a sine each time. Positions must stay non-negative, or
            // the truncation below would give a wrong fraction.
            const __m256d position = _mm256_sub_pd (ahead[h], _mm256_mul_pd (sine[h], swing));
            sine[h] = _mm256_add_pd (sine[h], slope[h]);
            ahead[h] = _mm256_add_pd (ahead[h], one);
            const __m128i whole = _mm256_cvttpd_epi32 (position);
            alignas (16) uint32_t at[4]; // masked, so never negative
            // Each memory has its own mask, so the eight may differ in length, provided each is a
            // power of two.
            _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_and_si128 (whole, mask[h]));
            const float* const* memory = memories + 4 * h;
            const __m128 x0 = loadTwo (memory[0] + at[0]), x1 = loadTwo (memory[1] + at[1]);
            const __m128 x2 = loadTwo (memory[2] + at[2]), x3 = loadTwo (memory[3] + at[3]);
            const __m128 low = _mm_unpacklo_ps (x0, x1), high = _mm_unpacklo_ps (x2, x3);
            const __m256d a = widen (_mm_movelh_ps (low, high)), b = widen (_mm_movehl_ps (high, low));
            const __m256d delayed = _mm256_add_pd (a, _mm256_mul_pd (_mm256_sub_pd (b, a), _mm256_sub_pd (position, _mm256_cvtepi32_pd (whole))));

            double* read = reads + 8 * j + 4 * h;
            // `w` is what enters the memory, and the output is built from it. The input is loaded
            // before the store because both use the same place.
            const __m256d w = _mm256_add_pd (_mm256_loadu_pd (read), _mm256_mul_pd (g, delayed));
            _mm256_storeu_pd (read, _mm256_sub_pd (delayed, _mm256_mul_pd (g, w)));
            const __m128 f = _mm256_cvtpd_ps (w);
            const __m128 kept = _mm_andnot_ps (_mm_cmplt_ps (_mm_andnot_ps (floatSignBit, f), memoryFloor), f);
            // Writes run straight on from the given pointers without a mask, so each must have
            // room for n floats.
            float* const* written = writes + 4 * h;
            _mm_store_ss (written[0] + j, kept);
            _mm_store_ss (written[1] + j, _mm_shuffle_ps (kept, kept, 1));
            _mm_store_ss (written[2] + j, _mm_shuffle_ps (kept, kept, 2));
            _mm_store_ss (written[3] + j, _mm_shuffle_ps (kept, kept, 3));
        }
    }
    // The swing is carried over to the next call. `ahead` is not stored, so the caller has to set
    // it for each stretch.
    _mm256_storeu_pd (s.sine, sine[0]);
    _mm256_storeu_pd (s.sine + 4, sine[1]);
}
} // namespace

void diffuseStretch (DiffuserStretch& stretch, int n) noexcept
{
    if (stretch.amountAt != nullptr)
        diffuse<true> (stretch, n);
    else
        diffuse<false> (stretch, n);
}

// Makes four mixtures per sample: the own input times its share, plus each other feed with the
// sign that the mixture gives it. They are stored together per sample, as the network reads them.
// With no other feeds, all four are equal.
int patternSums (const PatternSums& feed, int n, double* out) noexcept
{
    // There is room for three other feeds, so `count` must not exceed 3.
    __m256d signs[3][4];
    for (int f = 0; f < feed.count; ++f)
        for (int q = 0; q < 4; ++q)
            signs[f][q] = _mm256_set1_pd (feed.signs[f][q]);
    const int whole = n - n % 4;
    for (int j = 0; j < whole; j += 4)
    {
        const __m256d share = feed.ownShareAt != nullptr ? _mm256_loadu_pd (feed.ownShareAt + j) : _mm256_set1_pd (feed.ownShare);
        const __m256d own = _mm256_mul_pd (share, widen (_mm_loadu_ps (feed.input + j)));
        __m256d sum[4] = { own, own, own, own };
        for (int f = 0; f < feed.count; ++f)
        {
            const __m256d other = _mm256_loadu_pd (feed.others[f] + j);
            for (int q = 0; q < 4; ++q)
                sum[q] = _mm256_add_pd (sum[q], _mm256_mul_pd (signs[f][q], other));
        }
        // Turned so that each sample's four sums sit together.
        const __m256d t0 = _mm256_unpacklo_pd (sum[0], sum[1]), t1 = _mm256_unpackhi_pd (sum[0], sum[1]);
        const __m256d t2 = _mm256_unpacklo_pd (sum[2], sum[3]), t3 = _mm256_unpackhi_pd (sum[2], sum[3]);
        double* to = out + 4 * j;
        _mm256_storeu_pd (to, _mm256_permute2f128_pd (t0, t2, 0x20));
        _mm256_storeu_pd (to + 4, _mm256_permute2f128_pd (t1, t3, 0x20));
        _mm256_storeu_pd (to + 8, _mm256_permute2f128_pd (t0, t2, 0x31));
        _mm256_storeu_pd (to + 12, _mm256_permute2f128_pd (t1, t3, 0x31));
    }
    return whole;
}

// Adds one input into two sums with separate weights. A sum that has not started counts as zero
// whatever its memory holds, so the first input overwrites it and no clearing is needed. The
// caller has to treat samples from the returned count on in the same way.
int addShares (const float* in, int n, double zoneWeight, double roomWeight, bool zoneStarted, bool roomStarted, double* zone,
               double* room) noexcept
{
    const __m256d zw = _mm256_set1_pd (zoneWeight), rw = _mm256_set1_pd (roomWeight);
    const __m256d zero = _mm256_setzero_pd();
    const int whole = n - n % 4;
    for (int j = 0; j < whole; j += 4)
    {
        const __m256d x = widen (_mm_loadu_ps (in + j));
        const __m256d zoneBefore = zoneStarted ? _mm256_loadu_pd (zone + j) : zero;
        const __m256d roomBefore = roomStarted ? _mm256_loadu_pd (room + j) : zero;
        _mm256_storeu_pd (zone + j, _mm256_add_pd (zoneBefore, _mm256_mul_pd (zw, x)));
        _mm256_storeu_pd (room + j, _mm256_add_pd (roomBefore, _mm256_mul_pd (rw, x)));
    }
    return whole;
}

// Moves from the dry input towards `heard` by the share: 0 gives the input, 1 gives `heard`, and
// 0.25 between 2 and 6 gives 3. Without per-sample shares the settled one is used throughout.
int blendShares (const float* in, const double* heard, const double* shareAt, double share, int n, float* out) noexcept
{
    const __m256d settled = _mm256_set1_pd (share);
    const int whole = n - n % 4;
    for (int j = 0; j < whole; j += 4)
    {
        const __m256d x = widen (_mm_loadu_ps (in + j));
        const __m256d s = shareAt != nullptr ? _mm256_loadu_pd (shareAt + j) : settled;
        _mm_storeu_ps (out + j, _mm256_cvtpd_ps (_mm256_add_pd (x, _mm256_mul_pd (_mm256_sub_pd (_mm256_loadu_pd (heard + j), x), s))));
    }
    return whole;
}

// Reads one ring at a delay given for every sample. While the delay is on its way the read is
// cubic; once it equals the target, or when it is below three samples, it is linear. Groups of
// four that are wholly on the cubic path are read together, and everything else goes through
// readOne.
void readMovingDelay (const MovingDelay& line, const double* delays, int n, double* out) noexcept
{
    const float* buffer = line.buffer;
    const int mask = line.mask;
    const double size = line.ringSize;
    const __m256d low = _mm256_set1_pd (1.0), high = _mm256_set1_pd (size - 2.0), ringSize = _mm256_set1_pd (size);
    const __m256d target = _mm256_set1_pd (line.target), three = _mm256_set1_pd (3.0);
    const __m256d steps = _mm256_setr_pd (0.0, 1.0, 2.0, 3.0);
    const __m128i ringMask = _mm_set1_epi32 (mask), minusOne = _mm_set1_epi32 (-1);

    // One sample on its own, for the few that land on the target or sit below three samples.
    auto readOne = [&] (int j) noexcept {
        const double delay = delays[j];
        // Written as a negated comparison so that a delay that is not a number becomes 1 rather
        // than passing through. The wide path gets the same result from the operand order of its
        // maximum.
        const double d = ! (delay >= 1.0) ? 1.0 : (delay > size - 2.0 ? size - 2.0 : delay);
        // Counting starts one past sample j's own position, so a delay of 1 lands exactly on that
        // sample.
        double p = static_cast<double> ((line.writeStart + j + 1) & mask) - d;
        if (p < 0.0)
            p += size;
        const int i = static_cast<int> (p);
        const double t = p - static_cast<double> (i);
        // At a delay of 3 the cubic's latest neighbour is sample j's own position. At 2 it would
        // be the one after it, which is why short delays use the linear read.
        if (! exactlyEqual (delay, line.target) && d >= 3.0)
        {
            const double xm1 = buffer[(i - 1) & mask], x0 = buffer[i & mask], x1 = buffer[(i + 1) & mask], x2 = buffer[(i + 2) & mask];
            const double c1 = x1 - xm1 * (1.0 / 3.0) - x0 * 0.5 - x2 * (1.0 / 6.0);
            const double c2 = (xm1 + x1) * 0.5 - x0;
            const double c3 = (x2 - xm1) * (1.0 / 6.0) + (x0 - x1) * 0.5;
            out[j] = ((c3 * t + c2) * t + c1) * t + x0;
        }
        else
        {
            const double a = buffer[i & mask];
            const double b = buffer[(i + 1) & mask];
            out[j] = a + (b - a) * t;
        }
    };

    // First where every read falls, then the reads (so no load waits on the arithmetic), a
    // stretch at a time; a four whose delays do not all move takes its samples one by one.
    constexpr int stretch = 256;
    alignas (32) double fractions[stretch];
    alignas (32) int firsts[stretch];
    bool wide[stretch / 4];
    const int whole = n - n % 4;
    for (int from = 0; from < whole; from += stretch)
    {
        const int length = whole - from < stretch ? whole - from : stretch;
        for (int j = 0; j < length; j += 4)
        {
            const int at = from + j;
            const __m256d delay = _mm256_loadu_pd (delays + at);
            const __m256d d = _mm256_min_pd (_mm256_max_pd (delay, low), high);
            // The comparison counts a value that is not a number as different from the target,
            // just as readOne does, so both paths sort samples alike.
            const __m256d moving = _mm256_and_pd (_mm256_cmp_pd (delay, target, _CMP_NEQ_UQ), _mm256_cmp_pd (d, three, _CMP_GE_OQ));
            wide[j / 4] = _mm256_movemask_pd (moving) == 0xF;
            // The four samples' write positions (whole numbers, exact in doubles).
            __m256d w = _mm256_add_pd (_mm256_set1_pd (static_cast<double> ((line.writeStart + at + 1) & mask)), steps);
            // Only the first of the four positions was masked, so the others may run past the end.
            // In a ring of 1024, a start of 1022 gives 1022, 1023, 1024, 1025, and the last two
            // become 0 and 1.
            w = _mm256_sub_pd (w, _mm256_and_pd (_mm256_cmp_pd (w, ringSize, _CMP_GE_OQ), ringSize));
            const __m256d position = addWhereNegative (_mm256_sub_pd (w, d), ringSize);
            const __m128i wholePart = _mm256_cvttpd_epi32 (position);
            _mm256_store_pd (fractions + j, _mm256_sub_pd (position, _mm256_cvtepi32_pd (wholePart)));
            _mm_store_si128 (reinterpret_cast<__m128i*> (firsts + j), _mm_and_si128 (_mm_add_epi32 (wholePart, minusOne), ringMask));
        }
        for (int j = 0; j < length; j += 4)
        {
            // One lane that needs the linear read sends the whole group to readOne, and the
            // positions stored for it go unused.
            if (! wide[j / 4])
            {
                for (int k = from + j; k < from + j + 4; ++k)
                    readOne (k);
                continue;
            }
            _mm256_storeu_pd (out + from + j, cubicFromFour (buffer + firsts[j], buffer + firsts[j + 1], buffer + firsts[j + 2],
                                                             buffer + firsts[j + 3], _mm256_load_pd (fractions + j)));
        }
    }
    // The last one to three samples are finished here, so the caller has no remainder to deal
    // with.
    for (int j = whole; j < n; ++j)
        readOne (j);
}

// Moves each value to its target in two stages: `eased` follows the target, and `value` follows
// `eased`, each step being a share of the distance but no more than maxStep. With coefficient 0.1,
// maxStep 0.5 and a way of 0 to 10, the first step of 1 is cut to 0.5, and the value then moves by
// 0.05. This softens the start as well as the end.
void stepGlides (GlideSet& glides, int n, double* const* out) noexcept
{
    const __m256d signBit = _mm256_set1_pd (-0.0);

    // Groups of four lanes (the missing lanes of the last stand still at zero), all stepped in
    // the same loop: each group's steps wait on its previous ones, so the groups overlap.
    constexpr int maxGroups = maxGlides / 4;
    // Glides beyond maxGlides are left untouched, outputs included. Five glides need (5 + 3) / 4 =
    // 2 groups. The arrays hold whole groups, so maxGlides must be a multiple of four.
    const int count = glides.count < maxGlides ? glides.count : maxGlides;
    const int groups = (count + 3) / 4;
    alignas (32) double lanes[6][4 * maxGroups] = {};
    for (int k = 0; k < count; ++k)
    {
        lanes[0][k] = glides.eased[k];
        lanes[1][k] = glides.value[k];
        lanes[2][k] = glides.target[k];
        lanes[3][k] = glides.maxStep[k];
        lanes[4][k] = glides.snapDistance[k];
        lanes[5][k] = glides.coefficient[k];
    }
    __m256d e[maxGroups], v[maxGroups], t[maxGroups], highest[maxGroups], lowest[maxGroups], snap[maxGroups], coefficient[maxGroups];
    for (int g = 0; g < maxGroups; ++g)
    {
        e[g] = _mm256_load_pd (lanes[0] + 4 * g);
        v[g] = _mm256_load_pd (lanes[1] + 4 * g);
        t[g] = _mm256_load_pd (lanes[2] + 4 * g);
        highest[g] = _mm256_load_pd (lanes[3] + 4 * g);
        // Flipping the sign bit makes the lower limit from the upper one, which requires maxStep
        // not to be negative.
        lowest[g] = _mm256_xor_pd (highest[g], signBit);
        snap[g] = _mm256_load_pd (lanes[4] + 4 * g);
        coefficient[g] = _mm256_load_pd (lanes[5] + 4 * g);
    }

    alignas (32) double values[4 * maxGroups];
    for (int j = 0; j < n; ++j)
    {
        for (int g = 0; g < groups; ++g)
        {
            e[g] = _mm256_add_pd (e[g], _mm256_min_pd (_mm256_max_pd (_mm256_mul_pd (_mm256_sub_pd (t[g], e[g]), coefficient[g]), lowest[g]), highest[g]));
            // Once within the snap distance, the lane takes the target itself. Steps that are a
            // share of the remaining distance would otherwise come ever closer without a definite
            // arrival.
            e[g] = _mm256_blendv_pd (e[g], t[g], _mm256_cmp_pd (_mm256_andnot_pd (signBit, _mm256_sub_pd (t[g], e[g])), snap[g], _CMP_LE_OQ));
            const __m256d step = _mm256_min_pd (_mm256_max_pd (_mm256_mul_pd (_mm256_sub_pd (e[g], v[g]), coefficient[g]), lowest[g]), highest[g]);
            v[g] = _mm256_add_pd (v[g], step);
            const __m256d eased = _mm256_cmp_pd (e[g], t[g], _CMP_EQ_OQ);
            // The value may land only after `eased` has arrived. Otherwise it could jump to the
            // target while the first stage was still moving.
            const __m256d landed = _mm256_and_pd (eased, _mm256_cmp_pd (_mm256_andnot_pd (signBit, _mm256_sub_pd (t[g], v[g])), snap[g], _CMP_LE_OQ));
            v[g] = _mm256_blendv_pd (v[g], t[g], landed);
            _mm256_store_pd (values + 4 * g, v[g]);
        }
        for (int k = 0; k < count; ++k)
            out[k][j] = values[k];
    }
    for (int g = 0; g < maxGroups; ++g)
    {
        // Unused groups were loaded too, so storing all of them is well defined, and the loop
        // below copies back only the glides in use. Targets and limits are left as the caller set
        // them.
        _mm256_store_pd (lanes[0] + 4 * g, e[g]);
        _mm256_store_pd (lanes[1] + 4 * g, v[g]);
    }
    for (int k = 0; k < count; ++k)
    {
        glides.eased[k] = lanes[0][k];
        glides.value[k] = lanes[1][k];
    }
}

#else

// Without AVX2 these keep the same interface but do no work. The counting ones report 0 samples
// done, while the void ones leave their outputs as they were, so nothing may be expected of them.
int fixedTaps (const float* const*, const double*, const double*, int, int, float*) noexcept { return 0; }
int glidingTaps (const GlidingTaps&, const double*, const double*, int, float*) noexcept { return 0; }
void readModulatedLines (ModulatedLines&, int, double*, int) noexcept {}
void runNetwork (NetworkSpan&, int) noexcept {}
void readMovingDelay (const MovingDelay&, const double*, int, double*) noexcept {}
void diffuseStretch (DiffuserStretch&, int) noexcept {}
int patternSums (const PatternSums&, int, double*) noexcept { return 0; }
int addShares (const float*, int, double, double, bool, bool, double*, double*) noexcept { return 0; }
int blendShares (const float*, const double*, const double*, double, int, float*) noexcept { return 0; }
void stepGlides (GlideSet&, int, double* const*) noexcept {}

#endif
} // namespace avx
