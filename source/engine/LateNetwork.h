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

// What a zone's network hears of the whole room while the room spreads, for one chunk. Each
// line takes the zone's own input with the line's sign, as without spread, scaled by the own
// share, plus every other zone's input through a sign pattern of that zone's own, scaled by the
// other share and a moment later (otherZoneDelaySeconds times 1, 2 or 3). The patterns are
// orthogonal across the lines, so the energy a network takes in is the sum of the zones'
// energies; the delays keep a sound that every zone plays alike from adding up in some lines and
// cancelling in others, and are short enough not to hold back the tail's onset. The output taps move by the tap share from the zone's own
// rows towards mutually orthogonal ones.
struct RoomFeed
{
    // Every zone's own input so far (silence where the layout has none); the chunk's first
    // sample is at historyStart.
    const FloatRing* zoneHistory[numZones] = {};
    int historyStart = 0;
    // Per sample of the chunk while the spread or the crossfeed moves, else null.
    const double* ownShareAt = nullptr;
    const double* otherShareAt = nullptr;
    const double* tapShareAt = nullptr;
    // Settled values.
    double ownShare = 1.0, otherShare = 0.0, tapShare = 0.0;

    // Whether a network hears anything but its own zone through its own rows.
    bool spreads() const noexcept
    {
        return ownShareAt != nullptr || ! exactlyEqual (ownShare, 1.0) || ! exactlyEqual (otherShare, 0.0)
               || ! exactlyEqual (tapShare, 0.0);
    }
};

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
    // With a feed that spreads, samples offset .. offset + numSamples - 1 of its arrays are
    // the ones of these samples.
    void process (const float* input, int numSamples, float* const* outputs, int count,
                  const RoomFeed* feed = nullptr, int feedOffset = 0) noexcept;

    // Allpass diffusion in every line, 0 (none: the lines as they are) to 1; a glide over
    // `samples`, 0 jumps (for a start from silence only). Each line then reads through an allpass of its own (its length cut by
    // the allpass's delay, so the loop keeps its length), which smears every pass of the tail
    // into a dense wash and scatters the network's resonances.
    void setDiffusion (double amount, int samples) noexcept;
    static constexpr double fullDiffusionCoefficient = 0.62;
    static constexpr double otherZoneDelaySeconds = 0.001;
    // The late crossfeed whose rows set the sizes of the orthogonal rows' weights.
    static constexpr double spreadRowCrossfeed = 0.4;
    static constexpr double diffusionLengthening = 0.015; // s, at full diffusion
    // At full diffusion the lines' own modulation runs this many times as fast.
    static constexpr double fullDiffusionLfoSpeedUp = 4.0;
    static constexpr double fullDiffuserSwingSeconds = 0.0012; // each way, at full diffusion
    bool isDiffusing() const noexcept { return diffusing; }
    int getDiffuserDelay (int line) const noexcept { return lines[idx (line)].diffuserDelay; }
    double getDiffusion() const noexcept { return diffusionGlide.current(); }

    // Which other zones feed this network while the room spreads (the zones present besides
    // its own), and how many outputs it drives: its orthogonal rows are worked out for them.
    void prepareSpread (const bool* zonePresent, int outputCount);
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
    double getSpreadTap (int row, int line) const noexcept { return spreadTaps[idx (row)][idx (line)]; }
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
        double lfoRate = 0.0;  // cycles per sample, quickened while the lines diffuse
        double baseLfoRate = 0.0;
        double lfoDepth = 0.0; // samples
        float inputSign = 1.0f;
        FloatRing diffuser;    // the allpass's memory
        int diffuserDelay = 0; // samples, the middle of the allpass's swing
        double diffuserPhase = 0.0, diffuserRate = 0.0; // its modulation: cycles, cycles per sample
    };

    // The longest stretch that can read every line before writing any: no read within it may
    // reach a sample the stretch itself writes.
    int independentSpan() const noexcept;
    // A span's share of the room's feed: the lines' inputs, and the taps' share per sample while
    // they move (null while every line takes the zone's input and the taps stand).
    struct SpanFeed
    {
        const double* patternSums = nullptr; // per sample four: line k takes its sign times sum k % 4
        const double* tapShareAt = nullptr;
    };
    template <bool gliding>
    void processSpan (const float* input, int n, float* const* outputs, int count, int offset, const SpanFeed& feed) noexcept;
    // The lines' modulated reads: at their lengths, or, with fadeAt, crossfaded from their
    // faded-out lengths by fadeAt[j] at sample j.
    // Where a stretch of reads starts: the write position of its first sample, and each line's
    // lengths and modulation phase (handed back advanced).
    struct ReadPlan
    {
        int writeStart = 0;
        double standing[numLines] = {}, fadingOut[numLines] = {}, phase[numLines] = {};
    };
    template <bool crossfaded>
    void readLinePair (int pair, int n, const DoublePair* writeAt, const double* fadeAt, ReadPlan& plan) noexcept;
    void readLines (int n, const double* fadeAt) noexcept;
    void readPlanned (int n, const double* fadeAt, ReadPlan& plan) noexcept;
    // Step 2 of a span, eight lines at a time, where the processor has AVX2.
    void prepareWideLoops() noexcept;
    void runNetworkWide (const float* input, int n, float* const* outputs, int count, int offset, int start,
                         bool withGlides, const SpanFeed& feed) noexcept;
    // The reads of a span while anything glides, and the gains and damping of its samples.
    void readGliding (int n) noexcept;
    void finishGlidingSpan() noexcept;
    void startRoomFade() noexcept; // to the lengths of the latest room size, if they differ
    // Fills the diffusers as if they had run all along with a coefficient of 0, which delays
    // exactly by their length: what they put out next is what the lines would have read.
    void primeDiffusers() noexcept;
    // The span's reads through the lines' allpasses.
    void diffuseReads (int n) noexcept;
    void setLfoSpeed (double diffusion) noexcept;
    // The allpasses ring on a little after each pass, which lengthens the tail by about the same
    // time however long it is: the gains are set for a reverb time that much shorter (at most
    // half of it), so the decay stays what is set.
    static double diffusedDecayRate (double decayRate, double diffusion) noexcept
    {
        const double shortened = 1.0 - diffusionLengthening * diffusion * decayRate; // of the reverb time
        return decayRate / std::max (shortened, 0.5);
    }
    double feedbackGainFor (double length, double decay, double diffusion) const noexcept;
    // The four sums of the lines' inputs for the span's samples, from the feed, into patternSums.
    void feedLines (const float* input, const RoomFeed& feed, int from, int n) noexcept;
    // The taps heard at a settled tap share (the zone's own rows at 0).
    void setHeardTaps (double share) noexcept;

    static constexpr int maxSpan = 256;
    static constexpr int swingKnotSpacing = 32; // samples between the diffusers' swing values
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
    // Mutually orthogonal rows near the zone's own, their weights sized as a late crossfeed of
    // spreadRowCrossfeed sizes them: speakers fed from them share no part of the tail.
    double spreadTaps[maxOutputs][numLines] = {};
    double heardTaps[maxOutputs][numLines] = {}; // at heardTapShare
    double heardTapShare = 0.0;
    double patternSums[maxSpan][4] = {};
    double otherInputAt[numZones - 1][maxSpan] = {}; // each other zone's scaled input, while feeding
    // The other zones that feed the network while the room spreads, each with its pattern of
    // signs across the lines (the line's own sign included).
    int otherZones[numZones - 1] = {};
    int otherDelays[numZones - 1] = {}; // samples
    double otherSigns[numZones - 1][numLines] = {};
    int otherCount = 0;
    avx::NetworkSpan wideNetwork {};
    bool wideTapsHeard = false; // wideNetwork holds heardTaps
    avx::ModulatedLines wideLines[2] {};
    double sampleRate = 48000.0;
    double dampingCoefficient = 0.5;
    double outputGain = 1.55;
    int zoneIndex = 0;
    float cachedRoomScale = -1.0f;
    float cachedHighCut = -1.0f;
    float cachedDecay = -1.0f;

    // diffusion
    GlideRamp diffusionGlide; // the amount, 0 to 1: the allpasses' coefficient and swing follow it
    double diffuserSwing = 0.0; // samples each way at full diffusion
    int diffuserStretch = 1;    // the most samples the allpasses run before their wrap guards are kept
    bool diffusing = false;   // the lines read through their allpasses
    double diffusionAt[maxSpan] = {};

    // glides
    bool gliding = false;
    GlideRamp roomFade; // 0 to 1 while the room crossfades
    int roomFadeSamples = 2400;
    // The reverb time glides as its inverse, the rate of decay, so that a line's gain in
    // decibels moves along the glide's eased path.
    GlideRamp decayRateGlide, dampingGlide;
    int glideSamples = 960;
};
