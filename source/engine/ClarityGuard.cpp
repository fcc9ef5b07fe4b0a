/*
 * Measures early and late energy over a chunk and turns their ratio into a smoothed gain for the
 * band duck. Each chunk runs beginChunk, then measure per sample, then endChunk; beginChunk clears
 * the sums and fixes the duck amount, so a gain worked out in endChunk is first heard in the
 * following chunk.
 */
#include "ClarityGuard.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>

void ClarityGuard::prepare (double sampleRate)
{
    bandHighPass = makeHighPass (sampleRate, 200.0, butterworthQ);
    bandLowPass = makeLowPass (sampleRate, 800.0, butterworthQ);
    measureHighPass = makeHighPass (sampleRate, 500.0, butterworthQ);
    measureLowPass = makeLowPass (sampleRate, 2000.0, butterworthQ);
    switchFadeSamples = std::max (1, static_cast<int> (std::lround (switchFadeSeconds * sampleRate)));
}

void ClarityGuard::reset() noexcept
{
    for (auto& s : bandStates)
        s = {};
    earlyHighPassState.reset();
    earlyLowPassState.reset();
    lateHighPassState.reset();
    lateLowPassState.reset();
    earlyChunkSum = lateChunkSum = 0.0;
    restartEstimate();
    guardGain = guardTarget = 1.0;
    switchFade.jumpTo (0.0);
    fadeKnown = false;
}

void ClarityGuard::restartEstimate() noexcept
{
    earlyEnergy = lateEnergy = 0.0;
    estimate = noEstimateDb;
}

double ClarityGuard::reductionDb (const EngineSettings& settings, double estimateDb) noexcept
{
    const double shortfall = static_cast<double> (settings.clarityThreshold) - estimateDb;
    // Written as a negation so that a NaN shortfall also gives no reduction.
    if (! (shortfall > 0.0))
        return 0.0;
    const double maximum = safeClamp (static_cast<double> (settings.clarityDuck), 0.0, 12.0);
    // A shortfall of 5 dB asks for 4 dB, unless clarityDuck allows less.
    return safeClamp (0.8 * shortfall, 0.0, maximum);
}

void ClarityGuard::endChunk (const EngineSettings& settings, int numSamples, double sampleRate) noexcept
{
    switchFade.advance (numSamples);
    // An empty chunk counts as 10 ms, so the smoothing below still has a valid duration.
    const double d = numSamples > 0 && sampleRate > 0.0 ? numSamples / sampleRate : 0.01;
    // The smoothing depends on the chunk's duration alone: worked out again when it changes.
    if (! exactlyEqual (d, chunkSeconds))
    {
        chunkSeconds = d;
        chunkEnergyWeight = 1.0 - std::exp (-4.0 * d);
        chunkAttack = 1.0 - std::exp (-d / 0.04);
        chunkRelease = 1.0 - std::exp (-d / 0.4);
    }
    const double k = chunkEnergyWeight;

    // Dividing by the length gives mean squares, so chunks of different lengths compare; 1 avoids
    // dividing by zero.
    const double n = numSamples > 0 ? static_cast<double> (numSamples) : 1.0;
    earlyEnergy += (earlyChunkSum / n - earlyEnergy) * k;
    lateEnergy += (lateChunkSum / n - lateEnergy) * k;

    // Also guards the logarithm: a valid estimate has both energies above zero.
    const bool valid = isEstimateValid();
    estimate = valid ? safeClamp (10.0 * std::log10 (earlyEnergy / lateEnergy), -24.0, 36.0) : noEstimateDb;

    // Switched off or without a valid estimate, the gain is released towards 1 rather than reset.
    guardTarget = 1.0;
    if (settings.clarityGuard && valid)
    {
        const double reduction = reductionDb (settings, estimate);
        if (reduction > 0.0)
            guardTarget = std::pow (10.0, -reduction / 20.0);
    }

    // Falls with a time constant of 40 ms and recovers with one of 400 ms.
    const double coefficient = guardGain > guardTarget ? chunkAttack : chunkRelease;
    guardGain = safeClamp (guardGain + (guardTarget - guardGain) * coefficient, 0.0, 1.0);
}

float ClarityGuard::guardGainDb() const noexcept
{
    if (exactlyEqual (guardGain, 1.0))
        return 0.0f; // what the logarithm gives, without it
    // The floor matches the limit: 20 * log10 (1e-12) is -240.
    return guardGain > 1e-12 ? static_cast<float> (20.0 * std::log10 (guardGain)) : -240.0f;
}
