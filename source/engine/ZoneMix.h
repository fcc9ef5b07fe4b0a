#pragma once

#include <limits>

#include "ClarityGuard.h"
#include "DspPrimitives.h"
#include "EngineSettings.h"
#include "Layout.h"
#include "GlideRamp.h"

#include <initializer_list>

// Per-zone levels and tone of the wet signal, recomputed only by the block update.
struct ZoneTone
{
    double erGain = 1.0;   // linear
    double lateGain = 1.0; // linear
    BiquadCoefficients lowPass;  // from highCut
    BiquadCoefficients highPass; // from lowCut, or a pass-through at 21 Hz and below
};

// Each active channel filters its early and late signals with its zone's tone.
struct ChannelToneStates
{
    BiquadState erLowPass, erHighPass, lateLowPass, lateHighPass;
};

ZoneTone makeZoneTone (const ZoneSettings& zone, double sampleRate);

// A zone's low and high cut on their way to new corners. The corners move on a musical scale
// over the glide time, easing in and out; the filters are designed for where the corners are
// every few samples (the knots) and their coefficients move in a straight line in between, so
// the filters neither step nor ring (both ends are stable, and so is every point between).
// Knots far apart would bend the path of the filters' gain at each one, and a bend every so
// many samples is heard as sidebands of whatever plays through them. Once over, the
// coefficients are exactly the zone's settled ones.
class ToneGlide
{
public:
    static constexpr int knotSpacing = 8;  // samples
    static constexpr int maxStretch = 64;   // the longest stretch advance takes
    static constexpr int maxKnots = maxStretch / knotSpacing + 1;

    void jumpTo (const ZoneTone& target) noexcept;
    void moveTo (const ZoneSettings& zone, const ZoneTone& target, int samples, double sampleRate) noexcept;
    bool isGliding() const noexcept { return gliding; }

    // On by n samples (at most maxStretch): knot 0 holds the coefficients so far, knot k those
    // where the corners are k * knotSpacing samples on (or n, for the last), the settled ones
    // once the glide is over.
    void advance (int n) noexcept;
    int lastKnot() const noexcept { return knotCount - 1; }
    const BiquadCoefficients& lowPassAt (int knot) const noexcept { return lowKnots[knot]; }
    const BiquadCoefficients& highPassAt (int knot) const noexcept { return highKnots[knot]; }
    const BiquadCoefficients& lowPassTo() const noexcept { return lowKnots[knotCount - 1]; }
    const BiquadCoefficients& highPassTo() const noexcept { return highKnots[knotCount - 1]; }

private:
    GlideRamp logHighCut, logLowCut;
    ZoneTone settled;
    double rate = 48000.0;
    BiquadCoefficients lowKnots[maxKnots], highKnots[maxKnots];
    int knotCount = 1;
    bool gliding = false;
};

// The pre-delay a channel hears, in ms limited to 0 .. 200: centre channels the mean of the
// zone's two pre-delays, right-side channels preDelayR, the others preDelayL.
double channelPreDelayMs (const ZoneSettings& zone, const SpeakerInfo& speaker);

// The mix's gain-type values on their way to the settings: dry/wet, trim, the two crossfeeds and
// every zone's ER and late gain. A host changes them once per block; they glide there over a
// fixed time instead of stepping. Their targets are exactly the values the mix uses while
// nothing moves, so a settled glide computes what an engine that never moved computes.
struct MixGlides
{
    GlideRamp mix, trimGain, erCrossfeed, lateCrossfeed, spread;
    GlideRamp erGain[numZones], lateGain[numZones];
    GlideRamp lfeGain; // 1 when the LFE passes dry, 0 when it is muted

    // Targets from the settings and the zones' levels, each zone's times its balance for the
    // spread (exactly 1 without spread); a glide over `samples`, 0 jumps.
    void moveTo (const EngineSettings& settings, const ZoneTone* zoneTones, const double* earlyBalance,
                 const double* lateBalance, int samples) noexcept;
    void advance (int n) noexcept;
    void settle() noexcept;

private:
    // The trim as a gain, worked out again only when the setting changes.
    float trimDecibels = std::numeric_limits<float>::quiet_NaN();
    double trimLinear = 1.0;

    template <typename Action>
    void forEach (Action action) noexcept
    {
        for (auto* ramp : { &mix, &trimGain, &erCrossfeed, &lateCrossfeed, &spread, &lfeGain })
            action (*ramp);
        for (int z = 0; z < numZones; ++z)
        {
            action (erGain[z]);
            action (lateGain[z]);
        }
    }
};

// Share of the zone mean and of the room mean in a fully crossfed channel.
constexpr double zoneShare = 0.65;
constexpr double roomShare = 0.35;
constexpr double wetScale = 2.0;

// The per-sample zone mix of all active channels for one chunk: levels and tone, crossfeed, the
// clarity taps and the guard's band duck.
// Channels sit in pairs of lanes, each pair within one zone, so that both lanes share the zone's
// levels, filters, crossfeed share and band duck. A zone with an odd channel count gives its
// last channel both lanes of a pair: the twin lane computes the very same values and is never
// counted twice. Sums over channels run in the order of the channel list, as a loop over the
// channels one at a time would add them.
class ZoneMixStrip
{
public:
    static constexpr int maxPairs = (maxEngineChannels + numZones) / 2;

    // One active channel for a chunk: its buffers and its filter states.
    struct Channel
    {
        int32_t zone = 0;
        const float* dry = nullptr;
        const float* early = nullptr;
        const float* late = nullptr;
        float* wet = nullptr;
        ChannelToneStates* tone = nullptr;
        ClarityGuard::BandStates* band = nullptr;
    };

    struct ChunkConstants
    {
        GlideRamp erCrossfeed, lateCrossfeed;
        GlideRamp spread; // the crossfeeds' share applied here is 1 - spread
        GlideRamp erGain[numZones], lateGain[numZones]; // the zones' levels as they glide
        double dryGain = 0.0, wetTap = 0.0;
        double zoneMeanScale[numZones] = {}; // a zone's fully crossfed share per active channel
        bool duckZone[numZones] = {};        // the guard ducks this zone's band
        double duckAmount = 0.0;
        GlideRamp guardFade; // the share of duckAmount applied, while the guard's switch fades
        BiquadCoefficients bandHighPass, bandLowPass;
        ToneGlide* toneGlides = nullptr; // per zone
    };

    void load (const Channel* channels, int count, const ZoneTone* zoneTones, const ChunkConstants& constants) noexcept;
    void store() const noexcept; // filter states back to the channels

    static constexpr int toneSpan = ToneGlide::maxStretch; // samples filtered ahead of the mix

    // Samples from .. from + count - 1 (count <= toneSpan): the levelled and filtered early and
    // late signals of every lane, a pair at a time through the whole stretch, so that its
    // filter states stay in registers.
    void filterTones (int from, int count) noexcept;

    // The dry power of sample j, summed over the channels.
    double dryPower (int j) const noexcept
    {
        double power = 0.0;
        for (int k = 0; k < count; ++k)
        {
            const double x = dryOf[k][j];
            power += x * x;
        }
        return power;
    }

    // The filtered stretch: zone and room shares, the ducked late signal, the wet output
    // (band-ducked where the guard acts) and the clarity taps summed over the channels, per
    // sample. Each of the three steps runs through the stretch before the next, so that the
    // samples overlap instead of each waiting on its own chain of sums.
    void mixTones (const double* duckGains, double* earlyTapSums, double* lateTapSums) noexcept;

private:
    struct Pair
    {
        int32_t zone = 0;
        bool ducks = false;
        const float* dry[2] = {};
        const float* early[2] = {};
        const float* late[2] = {};
        float* wet[2] = {};
        ChannelToneStates* tone[2] = {}; // the same channel's states twice for a twin lane
        ClarityGuard::BandStates* band[2] = {};
        DoublePair erGain, lateGain;
        GlideRamp erGlide, lateGlide; // the same gains while they glide
        BiquadPairCoefficients lowPass, highPass;
        BiquadPairState erLow, erHigh, lateLow, lateHigh;
        BiquadPairState bandHigh, bandLow;
    };

    template <bool gainsGlide, bool toneGlides>
    void filterPair (Pair& p, float (*tones)[4], int from, int length) noexcept;
    template <bool gliding>
    void mixStretch (const double* duckGains) noexcept;

    Pair pairs[maxPairs];
    int numPairs = 0;
    int count = 0;
    int laneOf[maxEngineChannels] = {}; // channel list position -> lane
    int32_t zoneOf[maxEngineChannels] = {};
    ChunkConstants constants;
    double erCrossfeed = 0.0, lateCrossfeed = 0.0; // settled values
    double erCrossfeedAt[toneSpan] = {}, lateCrossfeedAt[toneSpan] = {}; // per sample while they glide
    double duckAmountAt[toneSpan] = {}; // per sample while the guard's switch fades
    bool guardFading = false;
    DoublePair earlyKeep, lateKeep, wetScalePair, dryGain, wetTap, duckAmount;
    BiquadPairCoefficients bandHighPass, bandLowPass;

    // The filtered stretch: per pair and sample, early lane 0, early lane 1, late lane 0, late lane 1.
    float toneBuffer[maxPairs][toneSpan][4] = {};
    int toneFrom = 0;
    int toneLength = 0;
    int toneOffset[maxEngineChannels] = {}; // channel list position -> its early tone in a sample's row
    const float* dryOf[maxEngineChannels] = {};

    // per sample of the stretch: the zones' crossfed shares, and the clarity taps by lane
    double sharedEarly[toneSpan][numZones] = {};
    double sharedLate[toneSpan][numZones] = {};
    double earlyTaps[toneSpan][2 * maxPairs] = {};
    double lateTaps[toneSpan][2 * maxPairs] = {};
};
