// The preset library against what it states: every preset, rendered in 7.1.4 at 48 kHz and
// measured as the renderer's report measures it, must sound like the room it names (front
// reverb time and C80, and the zones in their intended proportions); and its records must be
// what the processor can hold, so that the host plays exactly what was measured.

#include "EngineImpulse.h"
#include "FactoryPresets.h"
#include "ParameterLayout.h"
#include "PluginProcessor.h"
#include "PresetLibrary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

namespace
{
constexpr double reverbTimeTolerance = 0.10; // of the stated time
constexpr double c80ToleranceDb = 1.5;
constexpr double zoneRatioTolerance = 0.10;  // of the intended ratio

const char* const categories[] = { "Small Rooms", "Chambers", "Studios and Stages", "Halls",
                                   "Churches", "Post-Production", "Immersive" };

std::string testNameOf (const ::testing::TestParamInfo<size_t>& info)
{
    std::string name;
    for (const char* c = libraryPresets()[info.param].name; *c != '\0'; ++c)
        if (std::isalnum ((unsigned char) *c))
            name += *c;
    return name;
}

class LibraryPresetSound : public ::testing::TestWithParam<size_t>
{
};
} // namespace

TEST_P (LibraryPresetSound, MeasuresAsItsRoomStates)
{
    const auto& preset = libraryPresets()[GetParam()];
    const auto report = engineImpulseReport (preset.settings, 48000.0, ImpulseReport::Figures::decayAndClarity);
    ASSERT_EQ (report.zones.size(), 4u);

    double t30Mid[4] {};
    for (const auto& zone : report.zones)
        t30Mid[zone.zone] = zone.t30Mid;
    const auto& front = report.zones[0];
    ASSERT_EQ (front.zone, 0);

    EXPECT_NEAR (front.t30Mid, preset.targetReverbTime, reverbTimeTolerance * preset.targetReverbTime) << "front T30 mid";
    EXPECT_NEAR (front.c80, preset.targetC80, c80ToleranceDb) << "front C80";
    for (int zone = 1; zone < numZones; ++zone)
    {
        const double intended = preset.zoneReverbTimeRatios[(size_t) zone - 1];
        EXPECT_NEAR (t30Mid[zone] / t30Mid[0], intended, zoneRatioTolerance * intended)
            << zoneName (zone) << " T30 mid against the front's";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryPreset, LibraryPresetSound,
                          ::testing::Range ((size_t) 0, libraryPresets().size()), testNameOf);

TEST (PresetLibrary, NamesAreDistinctAndCategoriesKnownAndFilled)
{
    EXPECT_GE (libraryPresets().size(), 40u);

    std::set<std::string> names;
    for (const auto& factory : factoryPresets())
        names.insert (factory.name);
    std::map<std::string, int> perCategory;
    for (const auto& preset : libraryPresets())
    {
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name << " repeats a factory or library name";
        ++perCategory[preset.category];
    }
    for (const auto* category : categories)
        EXPECT_GE (perCategory[category], 3) << category;
    EXPECT_EQ (perCategory.size(), std::size (categories)) << "a preset outside the known categories";
}

// A preset keeps the switches as the record has them, keeps the master controls on the front
// zone as the zone link expects, and gives Front, Rear and Height one pre-delay.
TEST (PresetLibrary, RecordsFollowTheFactoryPresetConventions)
{
    const EngineSettings defaults;
    for (const auto& preset : libraryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto& s = preset.settings;
        EXPECT_EQ (s.masterPreDelay, s.zones[0].preDelayL);
        EXPECT_EQ (s.masterReverbTime, s.zones[0].decay);
        for (int zone : { 0, 2, 3 })
            EXPECT_EQ (s.zones[zone].preDelayR, s.zones[zone].preDelayL) << zoneName (zone);

        EXPECT_EQ (s.zoneLink, defaults.zoneLink);
        EXPECT_EQ (s.duckerOn, defaults.duckerOn);
        EXPECT_EQ (s.lfeMode, defaults.lfeMode);
        EXPECT_EQ (s.bypass, defaults.bypass);
        EXPECT_EQ (s.binauralPreview, defaults.binauralPreview);
        EXPECT_EQ (s.clarityGuard, defaults.clarityGuard);
        EXPECT_EQ (s.clarityThreshold, defaults.clarityThreshold);
        EXPECT_EQ (s.clarityDuck, defaults.clarityDuck);
    }
}

// Written into the parameters, each value must come back as it is: a value off a parameter's
// step or outside its range would be snapped or clamped, and the host would play another sound
// than the one measured above.
TEST (PresetLibrary, EveryValueIsOneTheParametersHold)
{
    HalvornOrielVaultProcessor processor;
    struct ZoneField
    {
        ZoneSlot slot;
        float ZoneSettings::*value;
    };
    const ZoneField zoneFields[] = { { ZoneSlot::er, &ZoneSettings::erLevel },     { ZoneSlot::late, &ZoneSettings::lateLevel },
                                     { ZoneSlot::preDelay, &ZoneSettings::preDelayL }, { ZoneSlot::preDelayR, &ZoneSettings::preDelayR },
                                     { ZoneSlot::decay, &ZoneSettings::decay },     { ZoneSlot::lowCut, &ZoneSettings::lowCut },
                                     { ZoneSlot::highCut, &ZoneSettings::highCut } };

    for (const auto& preset : libraryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto& s = preset.settings;
        std::vector<std::pair<juce::String, float>> values {
            { "masterPreDelay", s.masterPreDelay }, { "masterReverbTime", s.masterReverbTime },
            { "dryWet", s.dryWet }, { "roomSize", s.roomSize },
            { "erCrossfeed", s.erCrossfeed * 100.0f }, { "lateCrossfeed", s.lateCrossfeed * 100.0f },
            { "spread", s.spread * 100.0f }, { "diffusion", s.diffusion * 100.0f },
            { "outputTrim", s.outputTrim }, { "duckerThreshold", s.duckerThreshold },
            { "duckerDepth", s.duckerDepth }, { "duckerRelease", s.duckerRelease },
        };
        for (int zone = 0; zone < numZones; ++zone)
            for (const auto& field : zoneFields)
                if (zoneHasSlot (zone, field.slot))
                    values.emplace_back (zoneParameterId (zone, field.slot), s.zones[zone].*field.value);

        for (const auto& [id, value] : values)
        {
            processor.setParameterValue (id, value);
            const float held = processor.parameters.getRawParameterValue (id)->load();
            EXPECT_NEAR (held, value, 1e-3f + 1e-6f * std::abs (value)) << id;
        }
    }
}
