#pragma once

#include "AvxKernels.h"
#include "DelayGlide.h"
#include "DoublePair.h"
#include "DspPrimitives.h"
#include "EngineSettings.h"
#include "ExactlyEqual.h"
#include "GlideRamp.h"

#include <array>
#include <cstddef>

// One zone's late reverb: an 8-line feedback delay network with a Hadamard matrix, one-pole
// damping and a reverb-time gain per line, and slow sine modulation of every line length.
class ZoneLateNetwork
{
public:
    static constexpr int numLines = 8;
    static constexpr int maxOutputs = 6; // the most speakers a zone has (the six tops of 9.1.6)

    void prepare (double sampleRate, int zoneIndex);
    // The first update after prepare (or reset) takes effect at once; later ones glide.
    void update (const ZoneSettings& zone, float roomSize);
    void settle() noexcept; // ends every glide at its target
    void step (float input, float* outputs, int count) noexcept;

    // n samples at once: outputs[r] receives n samples for r < count. The same arithmetic as
    // n single steps, reordered so that each line's memory is read and written in one sweep.
    void process (const float* input, int numSamples, float* const* outputs, int count) noexcept;
    bool lengthsMoving() const noexcept { return roomFade.isGliding(); }
    void reset() noexcept;

    double getTargetDelay (int line) const noexcept { return lines[idx (line)].targetDelay; }
    double getCurrentDelay (int line) const noexcept { return lines[idx (line)].currentDelay; }
    double getFeedbackGain (int line) const noexcept { return lines[idx (line)].feedbackGain; }
    double getLfoPhase (int line) const noexcept { return lines[idx (line)].lfoPhase; }
    double getLfoRate (int line) const noexcept { return lines[idx (line)].lfoRate; }
    double getLfoDepth (int line) const noexcept { return lines[idx (line)].lfoDepth; }
    float getInputSign (int line) const noexcept { return lines[idx (line)].inputSign; }
    float getOutputTap (int row, int line) const noexcept { return outputTaps[idx (row)][idx (line)]; }
    double getDampingCoefficient() const noexcept { return dampingCoefficient; }
    bool isGliding() const noexcept { return gliding; }

    // A new room size does not slide the lines' lengths: a line whose length moves bends the
    // pitch of all it holds on every pass, so the tail of a shrinking room would climb by the
    // whole ratio of the sizes. Each line crossfades instead from a read at its old length to
    // one at its new length over this time; a size that arrives meanwhile is crossfaded to once
    // the crossfade under way is over.
    static constexpr double roomFadeSeconds = 0.05;
    int getLineSize() const noexcept { return lines[0].ring.size(); }

    static double zoneLengthScale (int zoneIndex) noexcept;

private:
    static size_t idx (int i) noexcept { return static_cast<size_t> (i); }

    struct Line
    {
        FloatRing ring;
        double targetDelay = 16.0;
        double currentDelay = 16.0;   // the length read (faded in, while the room crossfades)
        double fadingOutDelay = 16.0; // the length faded out while the room crossfades
        double feedbackGain = 0.0;
        double targetFeedbackGain = 0.0;
        double feedbackEnd = 0.0; // at the end of the span under way, while the gains glide
        double dampingState = 0.0;
        double lfoPhase = 0.0; // cycles, 0 <= phase < 1
        double lfoRate = 0.0;  // cycles per sample
        double lfoDepth = 0.0; // samples
        float inputSign = 1.0f;
    };

    // The longest stretch that can read every line before writing any: no read within it may
    // reach a sample the stretch itself writes.
    int independentSpan() const noexcept;
    template <bool gliding>
    void processSpan (const float* input, int n, float* const* outputs, int count, int offset) noexcept;
    // The lines' modulated reads: at their lengths, or, with fadeAt, crossfaded from their
    // faded-out lengths by fadeAt[j] at sample j.
    template <bool crossfaded>
    void readLinePair (int pair, int n, const DoublePair* writeAt, const double* fadeAt) noexcept;
    void readLines (int n, const double* fadeAt) noexcept;
    // Step 2 of a span, eight lines at a time, where the processor has AVX2.
    void prepareWideLoops() noexcept;
    void runNetworkWide (const float* input, int n, float* const* outputs, int count, int offset, int start, bool withGlides) noexcept;
    // The reads of a span while anything glides, and the gains and damping of its samples.
    void readGliding (int n) noexcept;
    void finishGlidingSpan() noexcept;
    void startRoomFade() noexcept; // to the lengths of the latest room size, if they differ

    static constexpr int maxSpan = 256;
    // While the gains glide they are worked out this many samples apart and move in a straight
    // line in between: a bend in their path every few hundred samples would be heard as
    // sidebands of the tail.
    static constexpr int feedbackKnotSpacing = 16;

    std::array<Line, numLines> lines;
    static constexpr int numPairs = numLines / 2; // lines 2q and 2q + 1 are computed side by side

    DoublePair lineReads[maxSpan][numPairs];   // sample-major, so a sample's eight reads sit together
    DoublePair writePositions[maxSpan];        // the span's write position, in both lanes
    DoublePair feedbackAt[maxSpan][numPairs];  // the gains of each sample while they glide
    double dampingAt[maxSpan] = {};            // per sample while the damping glides
    double roomFadeAt[maxSpan] = {};           // per sample while the room crossfades
    float outputTaps[maxOutputs][numLines] = {};
    avx::NetworkSpan wideNetwork {};
    avx::ModulatedLines wideLines[2] {};
    double sampleRate = 48000.0;
    double dampingCoefficient = 0.5;
    double outputGain = 1.55;
    int zoneIndex = 0;
    float cachedRoomScale = -1.0f;
    float cachedHighCut = -1.0f;
    float cachedDecay = -1.0f;

    // glides
    bool gliding = false;
    GlideRamp roomFade; // 0 to 1 while the room crossfades
    int roomFadeSamples = 2400;
    // The reverb time glides as its inverse, the rate of decay, so that a line's gain in
    // decibels moves along the glide's eased path.
    GlideRamp decayRateGlide, dampingGlide;
    int glideSamples = 960;
};
