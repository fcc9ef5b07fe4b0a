#include "PresetValues.h"

namespace
{
// Every carried value as a place in the record, with the factor between the record and the
// parameter (the crossfeeds, Spread and Diffusion are fractions in the record, percent as
// parameters). The LFE mode is an integer in the record and is handled on its own. The factory
// presets' values come first, so a factory preset's places are the first of them.
struct Place
{
    const char* id;
    float* field;
    float parameterPerRecord;
};

std::array<Place, numPresetValues> placesIn (EngineSettings& s)
{
    std::array<Place, numPresetValues> places {};
    const Place room[] = {
        { "masterPreDelay", &s.masterPreDelay, 1.0f },   { "masterReverbTime", &s.masterReverbTime, 1.0f },
        { "dryWet", &s.dryWet, 1.0f },                   { "roomSize", &s.roomSize, 1.0f },
        { "erCrossfeed", &s.erCrossfeed, 100.0f },       { "lateCrossfeed", &s.lateCrossfeed, 100.0f },
        { "outputTrim", &s.outputTrim, 1.0f },           { "duckerThreshold", &s.duckerThreshold, 1.0f },
        { "duckerDepth", &s.duckerDepth, 1.0f },         { "duckerRelease", &s.duckerRelease, 1.0f },
        { "lfeMode", nullptr, 1.0f },
    };
    size_t next = 0;
    for (const auto& place : room)
        places[next++] = place;
    for (int zone = 0; zone < numZones; ++zone)
        for (auto slot : presetZoneSlots)
            if (zoneHasSlot (zone, slot))
                places[next++] = { zoneParameterId (zone, slot), zoneField (s.zones[zone], slot), 1.0f };
    places[next++] = { "spread", &s.spread, 100.0f };
    places[next++] = { "diffusion", &s.diffusion, 100.0f };
    return places;
}
} // namespace

PresetValues presetValuesOf (const EngineSettings& settings, PresetKind kind)
{
    auto copy = settings;
    const auto places = placesIn (copy);
    PresetValues values;
    values.count = kind == PresetKind::factory ? numFactoryPresetValues : numPresetValues;
    for (size_t i = 0; i < values.count; ++i)
        values.values[i] = { places[i].id, places[i].field != nullptr ? *places[i].field * places[i].parameterPerRecord
                                                                      : (copy.lfeMode == 1 ? 1.0f : 0.0f) };
    return values;
}

EngineSettings settingsWithPresetValues (const EngineSettings& base, const PresetValues& values)
{
    auto result = base;
    const auto places = placesIn (result);
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (places[i].field != nullptr)
            *places[i].field = values[i].value / places[i].parameterPerRecord;
        else
            result.lfeMode = values[i].value > 0.5f ? 1 : 0;
    }
    // The two pre-delay fields of a zone with one pre-delay hold the same value.
    for (int zone = 0; zone < numZones; ++zone)
        if (! zoneHasSlot (zone, ZoneSlot::preDelayR))
            result.zones[zone].preDelayR = result.zones[zone].preDelayL;
    return result;
}
