/*
 * Turns each channel's early and late reverb signals into its wet output and keeps setting changes
 * free of steps on the way. Zone settings become gains and filter coefficients, and ToneGlide and
 * MixGlides carry the values from old to new over a number of samples. ZoneMixStrip then does the
 * audio work two channels at a time. Its load gathers a chunk's constants and filter states, and
 * each stretch runs filterTones first and mixTones second, because mixTones reads the tone buffer,
 * start and length that filterTones left behind. After the last stretch, store hands the filter
 * states back to the channels.
 */
#include "ZoneMix.h"

#include "ExactlyEqual.h"
#include "RoomSpread.h"

#include <algorithm>
#include <cmath>

namespace
{
// A low cut at 21 Hz or below is a pass-through. While a low cut glides to or from one, its
// corner travels to or from this one instead.
constexpr double passThroughCorner = 2.0; // Hz

// Below this corner, on the way to or from the pass-through, the high-pass hands over to a
// filter that passes everything (its numerator equals its denominator) with a double pole that
// moves from where the high-pass's poles are to zero, reached at the pass-through corner. What
// the high-pass still holds of its last moves then dies away smoothly as the pole moves in,
// instead of being swept through the band, as it would be on a straight line to the
// pass-through's coefficients, or cut off, as a swap would.
constexpr double handoverCorner = 4.0; // Hz

double lowCutCorner (float lowCut)
{
    // A cut of 80 Hz gives 80 and one of 900 Hz gives 500, while 20 Hz gives the pass-through
    // corner of 2. The result is never zero or negative, so its logarithm can be taken.
    return lowCut > 21.0f ? safeClamp (static_cast<double> (lowCut), 20.0, 500.0) : passThroughCorner;
}

BiquadCoefficients lowCutOnTheWay (double sampleRate, double corner)
{
    if (corner >= handoverCorner)
        return makeHighPass (sampleRate, corner, butterworthQ, passThroughCorner);
    // Share runs from 1 at the handover corner to 0 at the pass-through corner, evenly in log
    // frequency: 2.83 Hz, halfway between 2 and 4, gives 0.5. The outer max keeps a corner that
    // rounding puts just under 2 Hz from going negative.
    const double share = std::max (std::log (corner / passThroughCorner) / std::log (handoverCorner / passThroughCorner), 0.0);
    // For a conjugate pole pair a2 is the squared radius, so its root is how far the high-pass's
    // poles lie from zero. The cubic is flat at both ends, so the pole starts and stops moving
    // gently; a share of 0.25 becomes about 0.16.
    const double radius = std::sqrt (makeHighPass (sampleRate, handoverCorner, butterworthQ, passThroughCorner).a2)
                          * (share * share * (3.0 - 2.0 * share));
    BiquadCoefficients c;
    // A double pole at radius r has the denominator 1 - 2r/z + r²/z². Giving the numerator the
    // same terms cancels it, and at radius 0 nothing but the plain pass-through is left.
    c.b1 = c.a1 = -2.0 * radius;
    c.b2 = c.a2 = radius * radius;
    return c;
}
} // namespace

// The ranges here must agree with those in ToneGlide::moveTo and lowCutCorner. A glide ends by
// switching to these coefficients, so a different clamp would make its last knot jump.
ZoneTone makeZoneTone (const ZoneSettings& zone, double sampleRate)
{
    ZoneTone tone;
    tone.erGain = decibelsToGain (safeClamp (static_cast<double> (zone.erLevel), -60.0, 24.0));
    tone.lateGain = decibelsToGain (safeClamp (static_cast<double> (zone.lateLevel), -60.0, 24.0));
    tone.lowPass = makeLowPass (sampleRate, safeClamp (static_cast<double> (zone.highCut), 500.0, 20000.0), butterworthQ);
    // At 21 Hz or below the high-pass keeps the coefficients a new ZoneTone starts with. The
    // threshold is the same as in lowCutCorner.
    if (zone.lowCut > 21.0f)
        tone.highPass = makeHighPass (sampleRate, safeClamp (static_cast<double> (zone.lowCut), 20.0, 500.0), butterworthQ);
    return tone;
}

// With preDelayL at 20 and preDelayR at 40, a centre speaker gets 30 ms, one at a positive azimuth
// 40 ms and any other 20 ms. The centre test comes first, so the azimuth of a centre speaker has
// no say.
double channelPreDelayMs (const ZoneSettings& zone, const SpeakerInfo& speaker)
{
    double ms = static_cast<double> (zone.preDelayL);
    if (isCentreSpeaker (speaker))
        ms = (static_cast<double> (zone.preDelayL) + static_cast<double> (zone.preDelayR)) * 0.5;
    else if (speaker.azimuth > 0.0f)
        ms = zone.preDelayR;
    return safeClamp (ms, 0.0, 200.0);
}

// Leaves a single knot, which is also where the next advance starts from. The two corner ramps are
// not touched here; moveTo sets them before it calls this.
void ToneGlide::jumpTo (const ZoneTone& target) noexcept
{
    settled = target;
    lowKnots[0] = target.lowPass;
    highKnots[0] = target.highPass;
    knotCount = 1;
    gliding = false;
}

void ToneGlide::moveTo (const ZoneSettings& zone, const ZoneTone& target, int samples, double sampleRate) noexcept
{
    rate = sampleRate;
    settled = target;
    // The corners glide as logarithms so that equal steps are equal musical intervals: the value
    // midway between 1000 and 4000 Hz is 2000 Hz, not 2500.
    logHighCut.moveTo (std::log (safeClamp (static_cast<double> (zone.highCut), 500.0, 20000.0)), samples);
    logLowCut.moveTo (std::log (lowCutCorner (zone.lowCut)), samples);
    if (samples <= 0)
        jumpTo (target);
    else
        gliding = gliding || logHighCut.isGliding() || logLowCut.isGliding();
}

// Lays out the coefficients for the next n samples as knots, the first being the last knot of the
// previous call, so stretches join without a step. With a spacing of 32, 100 samples would take
// steps of 32, 32, 32 and 4 and fill five knots; the knot arrays must have room for that many.
void ToneGlide::advance (int n) noexcept
{
    lowKnots[0] = lowKnots[knotCount - 1];
    highKnots[0] = highKnots[knotCount - 1];
    knotCount = 1;
    for (int done = 0; done < n;)
    {
        const int step = std::min (knotSpacing, n - done);
        logHighCut.advance (step);
        logLowCut.advance (step);
        done += step;
        gliding = logHighCut.isGliding() || logLowCut.isGliding();
        if (gliding)
        {
            lowKnots[knotCount] = makeLowPass (rate, std::exp (logHighCut.current()), butterworthQ);
            highKnots[knotCount] = lowCutOnTheWay (rate, std::exp (logLowCut.current()));
        }
        else
        {
            // Once both ramps have arrived, the knot takes the exact target coefficients, not ones
            // recomputed from a logarithm and back. This also ends a low cut's way to the
            // pass-through on the settled filter.
            lowKnots[knotCount] = settled.lowPass;
            highKnots[knotCount] = settled.highPass;
        }
        ++knotCount;
    }
}

void MixGlides::moveTo (const EngineSettings& settings, const ZoneTone* zoneTones, const double* earlyBalance,
                        const double* lateBalance, int samples) noexcept
{
    // The setting is a percentage, so 35 becomes a mix of 0.35.
    mix.moveTo (safeClamp (static_cast<double> (settings.dryWet) * 0.01, 0.0, 1.0), samples);
    // The decibel conversion is repeated only when the trim setting changes. The ramp below is
    // still given its target on every call, so a new glide length applies to it as well.
    if (! exactlyEqual (settings.outputTrim, trimDecibels))
    {
        trimDecibels = settings.outputTrim;
        trimLinear = decibelsToGain (safeClamp (static_cast<double> (settings.outputTrim), -36.0, 36.0));
    }
    trimGain.moveTo (trimLinear, samples);
    erCrossfeed.moveTo (safeClamp (static_cast<double> (settings.erCrossfeed), 0.0, 1.0), samples);
    lateCrossfeed.moveTo (safeClamp (static_cast<double> (settings.lateCrossfeed), 0.0, 1.0), samples);
    spread.moveTo (safeClamp (static_cast<double> (settings.spread), 0.0, 1.0), samples);
    lfeGain.moveTo (settings.lfeMode == 1 ? 1.0 : 0.0, samples);
    for (int z = 0; z < numZones; ++z)
    {
        // The spread balance is multiplied into the zone's gain, so one ramp carries both and a
        // change of either glides. Both balance arrays and zoneTones need an entry for every zone.
        erGain[z].moveTo (zoneTones[z].erGain * earlyBalance[z], samples);
        lateGain[z].moveTo (zoneTones[z].lateGain * lateBalance[z], samples);
    }
}

void MixGlides::advance (int n) noexcept
{
    forEach ([n] (GlideRamp& ramp) { ramp.advance (n); });
}

void MixGlides::settle() noexcept
{
    forEach ([] (GlideRamp& ramp) { ramp.settle(); });
}

// Channels are grouped by zone into pairs, since the two lanes of a pair share gains and filter
// coefficients. Each channel's zone must lie in 0 to numZones - 1: any other would get no pair,
// and its lane and tone offset would be left over from an earlier load.
void ZoneMixStrip::load (const Channel* channels, int channelCount, const ZoneTone* zoneTones, const ChunkConstants& chunk) noexcept
{
    constants = chunk;
    count = channelCount;
    numPairs = 0;
    // These are the values at the ramps' targets, used when no crossfeed or spread is gliding.
    // While one moves, mixTones works the amounts out per sample instead.
    erCrossfeed = roomspread::outputCrossfeed (chunk.erCrossfeed.getTarget(), chunk.spread.getTarget());
    lateCrossfeed = roomspread::outputCrossfeed (chunk.lateCrossfeed.getTarget(), chunk.spread.getTarget());
    earlyKeep = DoublePair (1.0 - erCrossfeed);
    lateKeep = DoublePair (1.0 - lateCrossfeed);
    wetScalePair = DoublePair (wetScale);
    dryGain = DoublePair (chunk.dryGain);
    wetTap = DoublePair (chunk.wetTap);
    duckAmount = DoublePair (chunk.duckAmount);
    guardFading = chunk.guardFade.isGliding();
    bandHighPass = chunk.bandHighPass;
    bandLowPass = chunk.bandLowPass;

    for (int z = 0; z < numZones; ++z)
    {
        // The zone's channels in list order, two to a pair.
        int members[maxEngineChannels];
        int memberCount = 0;
        for (int k = 0; k < count; ++k)
            if (channels[k].zone == z)
                members[memberCount++] = k;

        for (int first = 0; first < memberCount; first += 2)
        {
            // Three channels in a zone make the pairs (0, 1) and (2, 2). The twin lane computes
            // the same samples and writes them to the same place, so the result does not change.
            const int second = first + 1 < memberCount ? first + 1 : first; // a twin lane
            auto& p = pairs[numPairs];
            const int lanes[2] = { members[first], members[second] };
            const auto& tone = zoneTones[z];
            p.zone = z;
            p.ducks = chunk.duckZone[z];
            p.erGain = DoublePair (chunk.erGain[z].getTarget());
            p.lateGain = DoublePair (chunk.lateGain[z].getTarget());
            // Each pair steps its own copy of the ramps. Two pairs of one zone sharing a ramp
            // would advance it twice per sample, and their channels would get different gains.
            p.erGlide = chunk.erGain[z];
            p.lateGlide = chunk.lateGain[z];
            p.lowPass = tone.lowPass;
            p.highPass = tone.highPass;
            for (int lane = 0; lane < 2; ++lane)
            {
                const auto& ch = channels[lanes[lane]];
                p.tone[lane] = ch.tone;
                p.band[lane] = ch.band;
                p.dry[lane] = ch.dry;
                p.early[lane] = ch.early;
                p.late[lane] = ch.late;
                p.wet[lane] = ch.wet;
            }
            p.erLow = { p.tone[0]->erLowPass, p.tone[1]->erLowPass };
            p.erHigh = { p.tone[0]->erHighPass, p.tone[1]->erHighPass };
            p.lateLow = { p.tone[0]->lateLowPass, p.tone[1]->lateLowPass };
            p.lateHigh = { p.tone[0]->lateHighPass, p.tone[1]->lateHighPass };
            p.bandHigh = { p.band[0]->highPass, p.band[1]->highPass };
            p.bandLow = { p.band[0]->lowPass, p.band[1]->lowPass };

            laneOf[lanes[0]] = 2 * numPairs;
            // A flat index into the tone buffer, which holds four floats per sample and pair:
            // early for both lanes, then late for both. A channel's late value therefore sits 2
            // after its early one.
            toneOffset[lanes[0]] = numPairs * toneSpan * 4;
            // A twin lane gets no entry of its own, so its channel is counted once in the zone
            // sums and the taps.
            if (second != first)
            {
                laneOf[lanes[1]] = 2 * numPairs + 1;
                toneOffset[lanes[1]] = numPairs * toneSpan * 4 + 1;
            }
            ++numPairs;
        }
    }

    for (int k = 0; k < count; ++k)
    {
        zoneOf[k] = channels[k].zone;
        dryOf[k] = channels[k].dry;
    }
}

// Stretches must follow one another in time, because filter states and ramps carry on from the
// previous call. The length may not exceed toneSpan, the room each pair has in the tone buffer.
void ZoneMixStrip::filterTones (int from, int length) noexcept
{
    toneFrom = from;
    toneLength = length;

    // A zone whose cuts glide moves its filters through this stretch.
    bool toneMoves[numZones] = {};
    for (int z = 0; z < numZones; ++z)
        if (constants.toneGlides != nullptr && constants.toneGlides[z].isGliding())
        {
            // The move is noted before advancing, since advance clears the gliding flag in the
            // stretch where the glide ends, and that stretch still has to follow its knots. The
            // glide is advanced once per zone and not per pair, as several pairs can read the same
            // knots.
            toneMoves[z] = true;
            constants.toneGlides[z].advance (length);
        }

    for (int q = 0; q < numPairs; ++q)
    {
        auto& p = pairs[q];
        const bool gainsGlide = p.erGlide.isGliding() || p.lateGlide.isGliding();
        if (toneMoves[p.zone])
            filterPair<true, true> (p, toneBuffer[q], from, length);
        else if (gainsGlide)
            filterPair<true, false> (p, toneBuffer[q], from, length);
        else
            filterPair<false, false> (p, toneBuffer[q], from, length);
    }
}

namespace
{
// Coefficients a straight line's share of the way from one set to another, per sample.
BiquadPairCoefficients stepBetween (const BiquadCoefficients& from, const BiquadCoefficients& to, int samples) noexcept
{
    // A biquad's stable feedback coefficients form a triangle, so each point on a straight line
    // between two stable sets is stable too. The sample count must be at least 1.
    const double k = 1.0 / samples;
    BiquadCoefficients c;
    c.b0 = (to.b0 - from.b0) * k;
    c.b1 = (to.b1 - from.b1) * k;
    c.b2 = (to.b2 - from.b2) * k;
    c.a1 = (to.a1 - from.a1) * k;
    c.a2 = (to.a2 - from.a2) * k;
    return c;
}

void moveBy (BiquadPairCoefficients& c, const BiquadPairCoefficients& step) noexcept
{
    c.b0 = c.b0 + step.b0;
    c.b1 = c.b1 + step.b1;
    c.b2 = c.b2 + step.b2;
    c.a1 = c.a1 + step.a1;
    c.a2 = c.a2 + step.a2;
}
} // namespace

template <bool gliding, bool toneGlides>
void ZoneMixStrip::filterPair (Pair& p, float (*tones)[4], int from, int length) noexcept
{
    // The pair's gains, filters and pointers in locals: the tone stores could otherwise alias
    // them and force a reload every sample.
    const float* early0 = p.early[0] + from;
    const float* early1 = p.early[1] + from;
    const float* late0 = p.late[0] + from;
    const float* late1 = p.late[1] + from;
    const DoublePair erGain = p.erGain, lateGain = p.lateGain;
    GlideRamp erGlide = p.erGlide, lateGlide = p.lateGlide;
    BiquadPairCoefficients lowPass = p.lowPass, highPass = p.highPass;
    BiquadPairCoefficients lowStep, highStep;
    const ToneGlide* glide = toneGlides ? &constants.toneGlides[p.zone] : nullptr;
    int knot = 0;
    BiquadPairState erLow = p.erLow, erHigh = p.erHigh, lateLow = p.lateLow, lateHigh = p.lateHigh;
    for (int j = 0; j < length; ++j)
    {
        if constexpr (toneGlides)
        {
            if (j % ToneGlide::knotSpacing == 0)
            {
                // from this knot to the next in a straight line
                const int samples = std::min (ToneGlide::knotSpacing, length - j);
                // Reloading the knot's own coefficients drops the rounding error that the repeated
                // additions built up since the last one.
                lowPass = glide->lowPassAt (knot);
                highPass = glide->highPassAt (knot);
                lowStep = stepBetween (glide->lowPassAt (knot), glide->lowPassAt (knot + 1), samples);
                highStep = stepBetween (glide->highPassAt (knot), glide->highPassAt (knot + 1), samples);
                ++knot;
            }
            // Moving before filtering means the first sample is already one step past its knot and
            // the last one lands on the next knot, so no sample is spent twice on the same
            // coefficients.
            moveBy (lowPass, lowStep);
            moveBy (highPass, highStep);
        }
        const DoublePair early = DoublePair (early0[j], early1[j]) * (gliding ? DoublePair (erGlide.next()) : erGain);
        const DoublePair late = DoublePair (late0[j], late1[j]) * (gliding ? DoublePair (lateGlide.next()) : lateGain);
        erHigh.process (highPass, erLow.process (lowPass, early)).storeFloats (&tones[j][0]);
        lateHigh.process (highPass, lateLow.process (lowPass, late)).storeFloats (&tones[j][2]);
    }
    p.erLow = erLow;
    p.erHigh = erHigh;
    p.lateLow = lateLow;
    p.lateHigh = lateHigh;
    // The ramps go back to the pair so that the next stretch continues the gain glide where this
    // one stopped.
    if constexpr (gliding)
    {
        p.erGlide = erGlide;
        p.lateGlide = lateGlide;
    }
}

// The duck gains and both tap sums are indexed from the start of the stretch, not of the chunk.
void ZoneMixStrip::mixTones (const double* duckGains, double* earlyTapSums, double* lateTapSums) noexcept
{
    // The fade is written out per sample first, because every ducking pair needs the same value
    // and a ramp can be stepped only once per sample.
    if (guardFading)
        for (int j = 0; j < toneLength; ++j)
            duckAmountAt[j] = constants.duckAmount * constants.guardFade.next();

    // If any of the three moves, all of them are stepped together, since both amounts depend on
    // the spread. It is drawn once per sample and used for both.
    if (constants.erCrossfeed.isGliding() || constants.lateCrossfeed.isGliding() || constants.spread.isGliding())
    {
        for (int j = 0; j < toneLength; ++j)
        {
            const double spread = constants.spread.next();
            erCrossfeedAt[j] = roomspread::outputCrossfeed (constants.erCrossfeed.next(), spread);
            lateCrossfeedAt[j] = roomspread::outputCrossfeed (constants.lateCrossfeed.next(), spread);
        }
        mixStretch<true> (duckGains);
    }
    else
    {
        mixStretch<false> (duckGains);
    }

    // 3. The taps summed in channel list order.
    for (int j = 0; j < toneLength; ++j)
    {
        double earlySum = 0.0, lateSum = 0.0;
        for (int k = 0; k < count; ++k)
        {
            earlySum += earlyTaps[j][laneOf[k]];
            lateSum += lateTaps[j][laneOf[k]];
        }
        earlyTapSums[j] = earlySum;
        lateTapSums[j] = lateSum;
    }
}

template <bool gliding>
void ZoneMixStrip::mixStretch (const double* duckGains) noexcept
{
    // 1. The zone and room sums (in single precision, in channel list order) and the shares.
    for (int j = 0; j < toneLength; ++j)
    {
        const float* tones = &toneBuffer[0][j][0];
        float zoneEarlySum[numZones] = {};
        float zoneLateSum[numZones] = {};
        float roomEarlySum = 0.0f, roomLateSum = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            const float early = tones[toneOffset[k]];
            const float late = tones[toneOffset[k] + 2];
            zoneEarlySum[zoneOf[k]] += early;
            zoneLateSum[zoneOf[k]] += late;
            roomEarlySum += early;
            roomLateSum += late;
        }
        // With no channels the means are zero instead of 0 / 0, which would be NaN.
        const float roomEarlyMean = count > 0 ? roomEarlySum / static_cast<float> (count) : 0.0f;
        const float roomLateMean = count > 0 ? roomLateSum / static_cast<float> (count) : 0.0f;

        const double erAmount = gliding ? erCrossfeedAt[j] : erCrossfeed;
        const double lateAmount = gliding ? lateCrossfeedAt[j] : lateCrossfeed;
        for (int z = 0; z < numZones; ++z)
        {
            // The part each channel of the zone receives in common. At a crossfeed of 0.25 it
            // enters at 0.25 and the channel's own tone at 0.75 in the second pass.
            sharedEarly[j][z] = (zoneEarlySum[z] * constants.zoneMeanScale[z] + roomShare * roomEarlyMean) * erAmount;
            sharedLate[j][z] = (zoneLateSum[z] * constants.zoneMeanScale[z] + roomShare * roomLateMean) * lateAmount;
        }
    }

    // 2. Per sample and pair: crossfeed, ducked late signal, wet output and the taps by lane.
    for (int j = 0; j < toneLength; ++j)
    {
        // The dry and wet buffers are addressed from the start of the chunk, while the tone buffer
        // and the taps start anew with each stretch.
        const int at = toneFrom + j;
        const DoublePair duck (duckGains[j]);
        const DoublePair keepEarly = gliding ? DoublePair (1.0 - erCrossfeedAt[j]) : earlyKeep;
        const DoublePair keepLate = gliding ? DoublePair (1.0 - lateCrossfeedAt[j]) : lateKeep;
        for (int q = 0; q < numPairs; ++q)
        {
            auto& p = pairs[q];
            const float* tone = &toneBuffer[q][j][0];
            const DoublePair earlyOut = DoublePair (sharedEarly[j][p.zone]) + keepEarly * DoublePair::fromFloats (tone);
            const DoublePair lateOut = (DoublePair (sharedLate[j][p.zone]) + keepLate * DoublePair::fromFloats (tone + 2)) * duck;
            DoublePair wet = wetScalePair * (earlyOut + lateOut);

            // The taps are taken before the wet scale and the band ducking, so neither affects
            // them. The dry signal counts towards the early tap, and the late tap carries the duck
            // gain.
            const DoublePair dry (p.dry[0][at], p.dry[1][at]);
            (dry * dryGain + wetTap * earlyOut).store (&earlyTaps[j][2 * q]);
            (wetTap * lateOut).store (&lateTaps[j][2 * q]);
            // Ducking subtracts a share of the wet signal's own band, high-passed and then
            // low-passed, so an amount of 0 leaves the signal as it was. The band filters keep
            // running even then, which keeps their states current for when the amount rises.
            if (p.ducks)
                wet = wet - (guardFading ? DoublePair (duckAmountAt[j]) : duckAmount) * p.bandLow.process (bandLowPass, p.bandHigh.process (bandHighPass, wet));
            wet.storeFloats (p.wet[0] + at, p.wet[1] + at);
        }
    }
}

// Call this after the last stretch and before the next load, which would otherwise start from the
// old filter states and click. Only filter states are handed back; the positions of the gain ramps
// stay in the pairs.
void ZoneMixStrip::store() const noexcept
{
    for (int q = 0; q < numPairs; ++q)
    {
        const auto& p = pairs[q];
        // A twin lane holds the same states as its first lane, so writing both is harmless.
        for (int lane = 0; lane < 2; ++lane)
        {
            auto& tone = *p.tone[lane];
            auto& band = *p.band[lane];
            tone.erLowPass = lane == 0 ? p.erLow.lane0() : p.erLow.lane1();
            tone.erHighPass = lane == 0 ? p.erHigh.lane0() : p.erHigh.lane1();
            tone.lateLowPass = lane == 0 ? p.lateLow.lane0() : p.lateLow.lane1();
            tone.lateHighPass = lane == 0 ? p.lateHigh.lane0() : p.lateHigh.lane1();
            band.highPass = lane == 0 ? p.bandHigh.lane0() : p.bandHigh.lane1();
            band.lowPass = lane == 0 ? p.bandLow.lane0() : p.bandLow.lane1();
        }
    }
}
