/*
 * Weights each channel's wet power, sums it by zone and smooths the sums into percentages for the
 * meters. The layout tables and weights come from prepare, which must run before update.
 */
#include "ContributionMeter.h"

#include "BinauralPreview.h"

#include <algorithm>

double ContributionMeter::listenerWeight (double azimuthDegrees) noexcept
{
    const double l = BinauralPreview::leftEarGain (azimuthDegrees);
    const double r = BinauralPreview::rightEarGain (azimuthDegrees);
    // A speaker at the side weighs (1 + 0.09) / 2 = 0.545, one straight ahead 0.4225.
    return (l * l + r * r) / 2.0;
}

void ContributionMeter::prepare (OutputLayout layout)
{
    for (int c = 0; c < maxEngineChannels; ++c)
    {
        const auto info = speakerInfo (layout, c);
        const auto i = static_cast<size_t> (c);
        zone[i] = info.zone;
        active[i] = info.active;
        weight[i] = info.active ? static_cast<float> (listenerWeight (info.azimuth)) : 0.0f;
    }
    smoothedTotal = 0.0;
    smoothedZoneTotal.fill (0.0);
}

void ContributionMeter::update (const double* wetPowers, int numChannels, double coefficient, EngineMeters& meters) noexcept
{
    double chunkTotal = 0.0;
    double chunkZoneTotal[numZones] = {};
    const int count = std::min (numChannels, maxEngineChannels);
    for (int c = 0; c < count; ++c)
    {
        const auto i = static_cast<size_t> (c);
        // Skipped channels are left out of the overall total as well, so they don't dilute the
        // percentages.
        if (! active[i] || zone[i] < 0 || zone[i] >= numZones)
            continue;
        const double weighted = wetPowers[c] * static_cast<double> (weight[i]);
        chunkZoneTotal[zone[i]] += weighted;
        chunkTotal += weighted;
    }

    const double f = std::clamp (static_cast<double> (static_cast<float> (coefficient)), 0.001, 1.0);
    // The total and the zones share one coefficient and start at zero together, so the zones keep
    // adding up to the total and the percentages to 100, apart from rounding.
    smoothedTotal += (chunkTotal - smoothedTotal) * f;
    for (int z = 0; z < numZones; ++z)
    {
        auto& total = smoothedZoneTotal[static_cast<size_t> (z)];
        total += (chunkZoneTotal[z] - total) * f;
        // Near silence this reports 0 instead of dividing by almost nothing.
        meters.zoneWetPercent[z] = smoothedTotal > 1e-20 ? static_cast<float> (100.0 * total / smoothedTotal) : 0.0f;
    }
}

void ContributionMeter::reset (EngineMeters& meters) noexcept
{
    smoothedTotal = 0.0;
    smoothedZoneTotal.fill (0.0);
    for (auto& p : meters.zoneWetPercent)
        p = 0.0f;
}
