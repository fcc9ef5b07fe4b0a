/*
 * Pins down the processor's parameter set: order, ids, names, defaults, texts and ranges. A
 * fixture creates a fresh processor for every test, and the tests compare it with the table of
 * expected rows, the zone table and the first factory preset. Two views of a value are checked
 * against each other: the normalised 0 to 1 position a host sees and the real value that the
 * processor turns into engine settings.
 */
#include "ExpectedParameters.h"
#include "FactoryPresets.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
class ParameterSet : public ::testing::Test
{
protected:
    HalvornOrielVaultProcessor processor;

    // Reports an unknown id with EXPECT because the ASSERT macros need a function returning void.
    // The id must be one the layout has, since a reference is returned either way.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
};
} // namespace

TEST_F (ParameterSet, LayoutHasEveryParameterInOrderWithNamesDefaultsAndTexts)
{
    const auto& all = processor.getParameters();
    // With Surround as one of the four zones the sum is 19 + 3 x 6 + 8 + 2 = 47. Both sizes are
    // asserted before the loop, which indexes the two lists in step.
    ASSERT_EQ (all.size(), 47); // 19 global, 6 per zone, 8 for Surround, then Spread and Diffusion
    ASSERT_EQ (std::size (expectedParameters), 47u);

    for (size_t i = 0; i < std::size (expectedParameters); ++i)
    {
        const auto& row = expectedParameters[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id) << i;
        EXPECT_EQ (p->getName (100), row.name) << row.id;
        // getDefaultValue is normalised and has to be converted back, while the raw value below is
        // already in real units.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-4f) << row.id;
        EXPECT_NEAR (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue, 1e-4f) << row.id;
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText) << row.id;
        // JUCE's Audio Unit wrapper sorts parameters by this hint, so a changed hint could move a
        // parameter in a host's list.
        EXPECT_EQ (p->getVersionHint(), 1) << row.id;
    }
}

TEST_F (ParameterSet, ZoneTableMatchesTheLayout)
{
    for (int zone = 0; zone < 4; ++zone)
        for (int slot = 0; slot < numZoneSlots; ++slot)
        {
            const auto* id = zoneParameterIds[zone][slot];
            // Zone 1 is Surround, the one zone with a right pre-delay and its link; the other
            // zones mark these two slots with an empty id.
            const bool surroundOnly = slot == (int) ZoneSlot::preDelayR || slot == (int) ZoneSlot::preDelayLink;
            EXPECT_EQ (id[0] != '\0', ! surroundOnly || zone == 1) << zone << "/" << slot;
            if (id[0] != '\0')
            {
                EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
            }
        }
}

TEST_F (ParameterSet, ValueTextsFormatDecimalsAndUnits)
{
    struct Case { const char* id; float value; const char* text; };
    // Crossfeed, Spread and Diffusion drop a zero decimal (30 %, but 35.5 %), while dryWet keeps
    // it (100.0 %).
    const Case cases[] = {
        { "frontHighCut", 14000.0f, "14000 Hz" }, { "erCrossfeed", 30.0f, "30 %" },
        { "erCrossfeed", 35.5f, "35.5 %" },       { "frontLowCut", 120.0f, "120 Hz" },
        { "masterReverbTime", 2.4f, "2.40 s" },   { "roomSize", 1.0f, "1.00" },
        { "clarityThreshold", 4.0f, "4.0 dB C80" }, { "outputTrim", -6.0f, "-6.0 dB" },
        { "duckerRelease", 250.0f, "250 ms" },    { "dryWet", 100.0f, "100.0 %" },
        { "spread", 0.0f, "0 %" },                { "diffusion", 37.5f, "37.5 %" },
    };
    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 2), c.text) << c.id << " " << c.value; // length limit ignored
    }
}

TEST_F (ParameterSet, SkewedRangesPutTheirCentreMidTravel)
{
    // The typed text may come with or without its unit; "2.5" and "5000" are the bare forms.
    struct Case { const char* id; const char* typed; float value; };
    const Case cases[] = {
        { "duckerRelease", "250 ms", 250.0f }, { "frontDecay", "2.5", 2.5f }, { "masterReverbTime", "2.5 s", 2.5f },
        { "heightLowCut", "120 Hz", 120.0f },  { "rearHighCut", "5000", 5000.0f },
    };
    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        const float normalised = p.getValueForText (c.typed);
        EXPECT_NEAR (p.convertFrom0to1 (normalised), c.value, 1e-3f) << c.id;
        // The skew puts these values at half travel; an unskewed range would put its arithmetic
        // middle there.
        EXPECT_NEAR (normalised, 0.5f, 1e-4f) << c.id;
    }
    EXPECT_NEAR (param ("dryWet").convertTo0to1 (50.0f), 0.5f, 1e-6f); // linear ranges stay linear
}

TEST_F (ParameterSet, DefaultsAreFactoryPresetZero)
{
    // Compares two separate sources of the same numbers: parameter defaults and the preset table.
    // Changing one without the other would make a new instance differ from the preset it names.
    const auto fromParameters = processor.buildEngineSettings();
    const auto& preset = factoryPresets()[0].settings;

    for (int zone = 0; zone < numZones; ++zone)
    {
        const auto& a = fromParameters.zones[zone];
        const auto& b = preset.zones[zone];
        EXPECT_FLOAT_EQ (a.erLevel, b.erLevel);
        EXPECT_FLOAT_EQ (a.lateLevel, b.lateLevel);
        EXPECT_FLOAT_EQ (a.preDelayL, b.preDelayL);
        EXPECT_FLOAT_EQ (a.preDelayR, b.preDelayR);
        EXPECT_FLOAT_EQ (a.decay, b.decay);
        EXPECT_FLOAT_EQ (a.highCut, b.highCut);
        EXPECT_FLOAT_EQ (a.lowCut, b.lowCut);
    }
    EXPECT_FLOAT_EQ (fromParameters.dryWet, preset.dryWet);
    EXPECT_FLOAT_EQ (fromParameters.roomSize, preset.roomSize);
    EXPECT_NEAR (fromParameters.erCrossfeed, preset.erCrossfeed, 1e-6f);
    EXPECT_NEAR (fromParameters.lateCrossfeed, preset.lateCrossfeed, 1e-6f);
    EXPECT_EQ (fromParameters.lfeMode, preset.lfeMode);
    EXPECT_EQ (fromParameters.duckerOn, preset.duckerOn);
}

// Spread and Diffusion are no factory preset's: a new instance fills the room, and its preset
// still reads Classic Concert Hall.
TEST_F (ParameterSet, ANewInstanceHandsTheEngineSpreadAndDiffusionAtFull)
{
    // Runs one tick by hand first, so the preset is read after the rules have had a chance to turn
    // it to Custom.
    processor.timerCallback();
    const auto s = processor.buildEngineSettings();
    EXPECT_EQ (s.spread, 1.0f);
    EXPECT_EQ (s.diffusion, 1.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("preset")->load(), 0.0f);
}
