#pragma once

#include "DspPrimitives.h"
#include "EngineSettings.h"
#include "Layout.h"
#include "GlideRamp.h"

#include <array>
#include <cstddef>

// Running C80 estimate (direct-plus-early against late energy in the 500 Hz - 2 kHz band,
// averaged over the active channels) and the guard that ducks the 200 - 800 Hz band of the
// Surround and Height wet signal while the estimate is below the threshold.
// The measurement taps sit before the band duck, so the guard never measures itself.
class ClarityGuard
{
public:
    static constexpr double noEstimateDb = 36.0;

    void prepare (double sampleRate);
    void reset() noexcept;
    void restartEstimate() noexcept; // meter reset: history only, the guard gain stays

    // Per chunk: is the band duck applied at all, and the gain it pulls towards.
    // Switching the guard fades its band duck in or out over switchFadeSeconds; the first chunk
    // after a reset starts as switched.
    void beginChunk (const EngineSettings& settings) noexcept
    {
        guardOn = settings.clarityGuard;
        switchFade.moveTo (guardOn ? 1.0 : 0.0, fadeKnown ? switchFadeSamples : 0);
        fadeKnown = true;
        duckAmount = 1.0 - guardGain;
        duckApplies = (guardOn || switchFade.isGliding()) && guardGain < 0.9999;
        earlyChunkSum = lateChunkSum = 0.0;
    }

    static constexpr double switchFadeSeconds = 0.1;
    // The share of the band duck applied while the switch fades (1 once it is on).
    const GlideRamp& getSwitchFade() const noexcept { return switchFade; }

    bool ducksZone (int32_t zone) const noexcept
    {
        return duckApplies && (zone == static_cast<int32_t> (Zone::surround) || zone == static_cast<int32_t> (Zone::height));
    }

    // Removes part of the 200 - 800 Hz band; the channel's band filters advance only here.
    double duckBand (int channel, double wet) noexcept
    {
        auto& s = bandStates[static_cast<size_t> (channel)];
        const double band = s.lowPass.process (bandLowPass, s.highPass.process (bandHighPass, wet));
        return wet - duckAmount * band;
    }

    // The band duck's parts, for stages that run it on several channels side by side:
    // wet - duckAmount * lowPass (highPass (wet)), each channel with its own two states.
    struct BandStates
    {
        BiquadState highPass, lowPass;
    };
    const BiquadCoefficients& getBandHighPass() const noexcept { return bandHighPass; }
    const BiquadCoefficients& getBandLowPass() const noexcept { return bandLowPass; }
    double getDuckAmount() const noexcept { return duckAmount; }
    BandStates& bandStatesOf (int channel) noexcept { return bandStates[static_cast<size_t> (channel)]; }

    // Once per sample with the early and late taps averaged over the active channels.
    void measure (double early, double late) noexcept
    {
        const double e = earlyLowPassState.process (measureLowPass, earlyHighPassState.process (measureHighPass, early));
        const double l = lateLowPassState.process (measureLowPass, lateHighPassState.process (measureHighPass, late));
        earlyChunkSum += e * e;
        lateChunkSum += l * l;
    }

    // After a chunk of numSamples: smoothed energies, estimate, guard target and gain.
    void endChunk (const EngineSettings& settings, int numSamples, double sampleRate) noexcept;

    double getEstimate() const noexcept { return estimate; }
    double getGuardGain() const noexcept { return guardGain; }
    double getGuardTarget() const noexcept { return guardTarget; }
    bool isEstimateValid() const noexcept { return earlyEnergy > 1e-9 && lateEnergy > 1e-12; }
    float guardGainDb() const noexcept;
    bool isEngaged (const EngineSettings& settings) const noexcept { return settings.clarityGuard && guardGain < 0.995; }

    // The guard's reduction in dB for an estimate (positive, 0 when it would not act).
    static double reductionDb (const EngineSettings& settings, double estimateDb) noexcept;

private:
    BiquadCoefficients bandHighPass, bandLowPass, measureHighPass, measureLowPass;
    std::array<BandStates, maxEngineChannels> bandStates {};
    BiquadState earlyHighPassState, earlyLowPassState, lateHighPassState, lateLowPassState;

    double earlyEnergy = 0.0, lateEnergy = 0.0;
    double earlyChunkSum = 0.0, lateChunkSum = 0.0;
    double estimate = noEstimateDb;
    double guardGain = 1.0;
    // per chunk duration: the energy weight and the gain's attack and release
    double chunkSeconds = -1.0, chunkEnergyWeight = 0.0, chunkAttack = 0.0, chunkRelease = 0.0;
    double guardTarget = 1.0;

    // chunk constants
    bool guardOn = false;
    bool duckApplies = false;
    double duckAmount = 0.0;
    GlideRamp switchFade;
    int switchFadeSamples = 4800;
    bool fadeKnown = false;
};
