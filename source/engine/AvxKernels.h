#pragma once

#include <cstdint>

// Inner loops written a second time for 256-bit AVX2 registers: four doubles side by side
// instead of two. Every lane goes through exactly the IEEE operations of the SSE2 loops (no
// fused multiply-adds), so both paths give the same bits; which one runs is chosen once, from
// what the processor offers.
namespace avx
{
// Whether the AVX2 loops run: the processor (and its operating system) offers AVX2 and nothing
// has switched them off.
bool enabled() noexcept;
// Tests switch them off to hear the SSE2 loops on a machine that has AVX2.
void setAllowed (bool allowed) noexcept;

// Reflections at fixed delays: out[j] = the sum over taps k, in tap order and from zero, of
// gain[k] * (a + (b - a) * fraction[k]) with a = base[k][j], b = base[k][j + 1].
// Returns how many samples from the start it did (a multiple of four); the rest is left.
int fixedTaps (const float* const* base, const double* gain, const double* fraction, int numTaps, int n, float* out) noexcept;

// Twelve reflections gliding with the room scale, read between four neighbours: for each
// sample j the taps' sums in four chains (taps k, k + 4, k + 8 in chain k % 4), as the
// two-lane loop keeps them, then out[j] = (chain0 + chain2) + (chain1 + chain3).
struct GlidingTaps
{
    const float* buffer;        // the ring, with a wrap guard of at least three samples
    int mask;
    double ringSize;
    const double* unscaled;     // twelve tap times before the room scale, in samples
    const double* gain;         // twelve gains
    double shortest, longest;   // the tap time's limits, in samples
};
int glidingTaps (const GlidingTaps& taps, const double* written, const double* scaleAt, int n, float* out) noexcept;

// Four delay lines of equal ring size, each modulated by its sine (from a table, between
// neighbouring entries, rounded to float), read between two neighbours at their standing
// lengths, or, with fadeAt, at both their faded-out and standing lengths, the two reads mixed by
// fadeAt[j] at sample j. The lines' phases advance and are handed back; for sample j the four
// reads go to out[j * outStride + line].
struct ModulatedLines
{
    const float* buffers[4];    // rings with a wrap guard of at least one sample
    int mask;
    double ringSize;
    int writeStart;             // the ring position written at the first sample
    double phase[4];            // cycles, 0 <= phase < 1
    double rate[4], depth[4], standing[4], fadingOut[4];
    const double* fadeAt;       // per sample while the lengths crossfade, else null
    const float* sineTable;
    int sineTableSize;          // a power of two
};
void readModulatedLines (ModulatedLines& lines, int n, double* out, int outStride) noexcept;

// Eight allpasses, one per late line, each read at a swinging delay between two neighbours, for a
// stretch of samples in which no read reaches a sample the stretch writes and no line's writes
// wrap. For sample j and line k: position = (ahead[k] + j) - sine[k] * swing (sine[k] then steps
// by slope[k]), delayed = a + (b - a) * (position - floor), w = reads[8j + k] + g * delayed,
// written[k][j] = w as a float (0 below memoryFloor), reads[8j + k] = delayed - g * w. The
// coefficient g and the swing are settled, or, with amountAt, amountAt[j] times fullCoefficient
// and fullSwing.
struct DiffuserStretch
{
    const float* memory[8];     // the rings, each with a wrap guard of at least one sample
    float* written[8];          // where each line writes the stretch's first sample
    int mask[8];
    double ahead[8];            // each line's read position at the first sample, before the swing
    double sine[8], slope[8];   // the swing's sine at the first sample and its step; handed back advanced
    double coefficient, swing;
    const double* amountAt;     // per sample while the amount glides, else null
    double fullCoefficient, fullSwing;
    double* reads;              // per sample the eight lines' reads, replaced by the allpasses' outputs
    float memoryFloor;
};
void diffuseStretch (DiffuserStretch& stretch, int n) noexcept;

// The four sums of a late network's inputs while the room spreads, four samples at a time: for
// sample j, own = ownShare * input[j] (ownShareAt[j] with it), then sum q = own plus, zone by
// zone in order, signs[f][q] * others[f][j]; out[4j + q] receives sum q. Returns how many
// samples from the start it did (a multiple of four); the rest is left.
struct PatternSums
{
    const float* input;
    const double* ownShareAt;   // per sample while the shares glide, else null
    double ownShare;
    const double* others[3];    // the other zones' scaled inputs
    double signs[3][4];
    int count;                  // other zones
};
int patternSums (const PatternSums& feed, int n, double* out) noexcept;

// The reflections' shares of the room while it spreads, four samples at a time: zone[j] and
// room[j] gain zoneWeight * in[j] and roomWeight * in[j], or start from zero with them. Returns
// how many samples from the start it did (a multiple of four).
int addShares (const float* in, int n, double zoneWeight, double roomWeight, bool zoneStarted, bool roomStarted, double* zone,
               double* room) noexcept;
// out[j] = in[j] + (heard[j] - in[j]) * share (shareAt[j] where given), as a float; returns
// how many samples from the start it did (a multiple of four).
int blendShares (const float* in, const double* heard, const double* shareAt, double share, int n, float* out) noexcept;

// Eight lines' damping, up to six output rows, the Hadamard matrix and the writes, sample by
// sample: at settled gains and damping, or, with dampingAt, with the damping of each sample
// and the gains of each sample from feedbackAt.
struct NetworkSpan
{
    const double* reads;        // per sample, the eight lines' reads
    const float* input;         // per sample, added to every line with its sign
    float* buffers[8];          // the lines' rings
    int writeStart, mask;
    double state[8];            // the damping states, handed back
    double feedback[8], sign[8];
    const double* feedbackAt;     // per sample, the eight lines' gains while they glide
    const double* dampingAt;      // per sample while the gains and damping glide, else null
    double taps[2][8][4];       // line k's taps of rows 0-3, then of rows 4-7 (zero for missing rows)
    // While the taps move: sample j's taps are taps + tapShareAt[j] * tapSteps, each row summed
    // as (sum of taps * line) + (sum of tapSteps * line) * share. Null while they stand.
    const double* tapShareAt;
    double tapSteps[2][8][4];
    // Per sample, four sums in place of input: line k takes sign[k] times sum k % 4. Null while
    // every line takes the one input.
    const double* patternSums;
    float* outputs[6];          // rows 0 to count - 1, per sample
    int count;
    double damping, stateFloor, outputGain;
    float memoryFloor;
};
void runNetwork (NetworkSpan& span, int n) noexcept;

// A delay memory read at a moving delay, per sample: at w - d for the sample's write position w
// (writeStart + j + 1) and its delay limited to 1 .. ringSize - 2; between four neighbours while
// the delay differs from target and is at least three samples, else between two.
struct MovingDelay
{
    const float* buffer;        // the ring, with a wrap guard of at least three samples
    int mask;
    double ringSize;
    int writeStart;
    double target;
};
void readMovingDelay (const MovingDelay& line, const double* delays, int n, double* out) noexcept;

// Up to sixteen delay glides stepped side by side over n samples (the steps of DelayGlide, lane
// by lane): eased[k] and value[k] move towards target[k] with coefficient[k], at most
// maxStep[k] per sample, and out[k][j] receives value[k] after sample j.
struct GlideSet
{
    double* eased;
    double* value;
    const double* target;
    const double* coefficient;
    const double* maxStep;
    const double* snapDistance;
    int count;
};
constexpr int maxGlides = 16;
void stepGlides (GlideSet& glides, int n, double* const* out) noexcept;
} // namespace avx
