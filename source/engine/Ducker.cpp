#include "Ducker.h"

#include "DspPrimitives.h"
#include "ExactlyEqual.h"

#include <algorithm>

void Ducker::prepare (double sampleRate)
{
    attackCoefficient = 1.0 - std::exp (-1.0 / (0.005 * sampleRate));
    releaseCoefficient = 1.0 - std::exp (-1.0 / (0.2 * sampleRate));
}

void Ducker::setRelease (double sampleRate, float releaseMs)
{
    const double t = safeClamp (static_cast<double> (releaseMs) * 0.001, 0.005, 2.0);
    releaseCoefficient = sampleRate > 0.0 ? 1.0 - std::exp (-1.0 / (sampleRate * t)) : 1.0;
}

void Ducker::reset() noexcept
{
    envelope = 0.0;
    gain = 1.0;
}

void Ducker::beginChunk (const EngineSettings& settings, double sampleRate)
{
    on = settings.duckerOn;
    // The levels are worked out again only when the settings behind them change.
    if (exactlyEqual (settings.duckerThreshold, chunkThreshold) && exactlyEqual (settings.duckerDepth, chunkDepth)
        && exactlyEqual (sampleRate, chunkRate))
        return;
    chunkThreshold = settings.duckerThreshold;
    chunkDepth = settings.duckerDepth;
    chunkRate = sampleRate;
    thresholdDb = settings.duckerThreshold;
    // A negative or absurd depth would turn the ducker into an unbounded boost.
    depthDb = safeClamp (static_cast<double> (settings.duckerDepth), 0.0, maxDepthDb);
    thresholdLinear = std::pow (10.0, thresholdDb / 20.0);
    fullDepthLinear = std::pow (10.0, (thresholdDb + 12.0) / 20.0);
    fullDepthGain = std::pow (10.0, -depthDb / 20.0);
    smoothingCoefficient = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
}

double Ducker::targetGain() const noexcept
{
    // The level is compared in the linear domain so that only the 12 dB ramp needs a logarithm.
    if (! on || envelope <= 1e-7 || ! (envelope > thresholdLinear))
        return 1.0;
    if (envelope >= fullDepthLinear)
        return fullDepthGain;

    const double excessDb = 20.0 * std::log10 (envelope) - thresholdDb;
    if (! (excessDb > 0.0))
        return 1.0;
    return std::pow (10.0, -std::min (excessDb / 12.0, 1.0) * depthDb / 20.0);
}
