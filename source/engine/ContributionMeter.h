#pragma once

#include "EngineMeters.h"
#include "EngineSettings.h"
#include "Layout.h"

#include <array>
#include <cstddef>

// Each zone's share of the wet sound as a listener would hear it: channel wet powers weighted
// by the mean squared ear gain of the binaural head model, smoothed per zone.
class ContributionMeter
{
public:
    void prepare (OutputLayout layout);
    void update (const double* wetPowers, int numChannels, double coefficient, EngineMeters& meters) noexcept;
    void reset (EngineMeters& meters) noexcept;

    float getWeight (int channel) const noexcept { return weight[static_cast<size_t> (channel)]; }

    static double listenerWeight (double azimuthDegrees) noexcept;

private:
    std::array<float, maxEngineChannels> weight {};
    std::array<int32_t, maxEngineChannels> zone {};
    std::array<bool, maxEngineChannels> active {};
    double smoothedTotal = 0.0;
    std::array<double, numZones> smoothedZoneTotal {};
};
