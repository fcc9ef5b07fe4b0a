// The preset library against its stated rooms, each preset rendered in 7.1.4 at 48 kHz by the
// engine in-process and measured as `oriel-render --report` measures it.
//   preset-library --table  prints the stated and measured figures as the user guide's Markdown
//                           tables, one per category;
//   preset-library --fit    fits every preset's zone reverb times, Mix and (where the reflections
//                           alone are already too clear) ER levels to its targets, and prints the
//                           library's rows in the form PresetLibrary.cpp holds them, for when a
//                           change of the engine moves the measured figures.

#include "EngineImpulse.h"
#include "PresetLibrary.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
struct Figures
{
    double t30Mid[numZones] {}; // s, 500 Hz to 2 kHz
    double frontC80 = 0.0;      // dB
};

Figures measure (const EngineSettings& settings)
{
    Figures figures;
    for (const auto& zone : engineImpulseReport (settings, 48000.0, ImpulseReport::Figures::decayAndClarity).zones)
    {
        figures.t30Mid[zone.zone] = zone.t30Mid;
        if (zone.zone == 0)
            figures.frontC80 = zone.c80;
    }
    return figures;
}

double measuredRatio (const Figures& f, int zone) { return f.t30Mid[zone] / f.t30Mid[0]; }

//==============================================================================
juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }

juce::String signedDb (double value)
{
    const auto text = juce::String (value, 1);
    return value >= 0.05 ? "+" + text : (text == "-0.0" ? juce::String ("0.0") : text);
}

juce::String tableRow (const LibraryPreset& preset)
{
    const auto f = measure (preset.settings);
    const auto& intended = preset.zoneReverbTimeRatios;
    return "| " + juce::String (preset.name) + " | " + fixed (preset.targetReverbTime, 2) + " | " + fixed (f.t30Mid[0], 2)
           + " | " + signedDb (preset.targetC80) + " | " + signedDb (f.frontC80) + " | " + fixed (intended[0], 2) + " / "
           + fixed (intended[1], 2) + " / " + fixed (intended[2], 2) + " | " + fixed (measuredRatio (f, 1), 2) + " / "
           + fixed (measuredRatio (f, 2), 2) + " / " + fixed (measuredRatio (f, 3), 2) + " |";
}

void printTables()
{
    juce::StringArray categories;
    for (const auto& preset : libraryPresets())
        categories.addIfNotAlreadyThere (preset.category);

    for (const auto& category : categories)
    {
        if (category != categories[0])
            std::cout << "\n";
        std::cout << "#### " << category << "\n\n"
                  << "| Preset | Reverb time, target (s) | Reverb time, measured (s) | C80, target (dB) | C80, measured (dB) "
                     "| Surround / Rear / Height, intended | Surround / Rear / Height, measured |\n"
                  << "|---|---|---|---|---|---|---|\n";
        for (const auto& preset : libraryPresets())
            if (category == preset.category)
                std::cout << tableRow (preset) << "\n";
    }
}

//==============================================================================
// Values on the steps of their parameters, so the host holds exactly what was fitted.
float onStep (double value, double step, double low, double high)
{
    return (float) (std::round (std::clamp (value, low, high) / step) * step);
}

double wantedReverbTime (const LibraryPreset& preset, int zone)
{
    return preset.targetReverbTime * (zone == 0 ? 1.0 : preset.zoneReverbTimeRatios[(size_t) zone - 1]);
}

// Well inside the library test's tolerances; short times only to about a step of the setting.
bool closeEnough (const LibraryPreset& preset, const Figures& f)
{
    bool close = std::abs (f.frontC80 - preset.targetC80) < 0.25;
    for (int zone = 0; zone < numZones; ++zone)
    {
        const double wanted = wantedReverbTime (preset, zone);
        close = close && std::abs (f.t30Mid[zone] - wanted) < std::max (0.015 * wanted, 0.006);
    }
    return close;
}

// Reverb times scale with their settings; C80 follows the Mix m through the dry share: the
// early-to-late energy ratio is about ((1 - m) / m)^2 a + b, with b that of the wet signal alone
// (m = 1) and a fitted from the current measure. Where b alone is above the target, no Mix
// reaches it, and the early reflections of every zone come down instead.
EngineSettings fitted (const LibraryPreset& preset)
{
    auto s = preset.settings;
    const double targetRatio = std::pow (10.0, preset.targetC80 / 10.0);

    for (int round = 0; round < 14; ++round)
    {
        const auto f = measure (s);
        if (closeEnough (preset, f))
            break;

        for (int zone = 0; zone < numZones; ++zone)
            s.zones[zone].decay = onStep (s.zones[zone].decay * wantedReverbTime (preset, zone) / f.t30Mid[zone], 0.01, 0.1, 12.0);
        s.masterReverbTime = s.zones[0].decay;

        auto wetOnly = s;
        wetOnly.dryWet = 100.0f;
        const double wetC80 = measure (wetOnly).frontC80;
        const double wetRatio = std::pow (10.0, wetC80 / 10.0);
        const double m = s.dryWet / 100.0;
        const double dryShare = (std::pow (10.0, f.frontC80 / 10.0) - wetRatio) / std::pow ((1.0 - m) / m, 2.0);
        if (targetRatio > 1.05 * wetRatio && dryShare > 0.0)
        {
            s.dryWet = onStep (100.0 / (1.0 + std::sqrt ((targetRatio - wetRatio) / dryShare)), 0.1, 1.0, 100.0);
        }
        else
        {
            s.dryWet = onStep (s.dryWet * 1.15, 0.1, 1.0, 100.0);
            const double lower = wetC80 - preset.targetC80 + 0.5;
            for (auto& zone : s.zones)
                zone.erLevel = onStep (zone.erLevel - lower, 0.1, -36.0, 12.0);
        }
    }
    return s;
}

juce::String number (double value, int decimals) { return juce::String (value, decimals) + "f"; }

juce::String zoneRow (const ZoneSettings& z)
{
    return "{ " + number (z.erLevel, 1) + ", " + number (z.lateLevel, 1) + ", " + number (z.preDelayL, 1) + ", "
           + number (z.preDelayR, 1) + ", " + number (z.decay, 2) + ", " + number (z.highCut, 1) + ", " + number (z.lowCut, 1) + " }";
}

void printFittedRows()
{
    for (const auto& preset : libraryPresets())
    {
        const auto s = fitted (preset);
        const auto& r = preset.zoneReverbTimeRatios;
        std::cout << "    { \"" << preset.category << "\", \"" << preset.name << "\", " << number (preset.targetReverbTime, 2)
                  << ", " << number (preset.targetC80, 1) << ", { " << number (r[0], 2) << ", " << number (r[1], 2) << ", "
                  << number (r[2], 2) << " },\n"
                  << "      " << number (s.dryWet, 1) << ", " << number (s.roomSize, 2) << ", " << number (s.erCrossfeed * 100.0, 1)
                  << ", " << number (s.lateCrossfeed * 100.0, 1) << ", " << number (s.spread * 100.0, 1) << ", "
                  << number (s.diffusion * 100.0, 1) << ",\n";
        for (int zone = 0; zone < numZones; ++zone)
            std::cout << "      " << zoneRow (s.zones[zone]) << (zone + 1 < numZones ? ",\n" : " },\n");
        std::cout << std::flush;
    }
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::String mode = argc == 2 ? argv[1] : "";
    if (mode == "--table")
        printTables();
    else if (mode == "--fit")
        printFittedRows();
    else
    {
        std::cerr << "usage: preset-library --table | --fit\n";
        return 2;
    }
    return 0;
}
