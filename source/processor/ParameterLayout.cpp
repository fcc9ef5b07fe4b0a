/*
 * Builds the host parameter list and holds the value shape of each continuous parameter. shapeOf
 * is the one lookup by ID: the short makeFloat builds a parameter from it, and
 * continuousParameterRange turns the same shape into a range through rangeOf, so both see
 * identical limits. createParameterLayout adds general controls first, then goes zone by zone
 * through zoneParameterIds. A new continuous parameter therefore needs its entry in shapeOf before
 * it can join the layout.
 */
#include "ParameterLayout.h"

#include "FactoryPresets.h"

#include <cmath>
#include <map>
#include <optional>

// Rows follow the zone index and columns the order of ZoneSlot, so a change to the enum has to be
// made in each row too. A slot the zone lacks holds an empty string and not a null pointer,
// because zoneHasSlot reads the first character.
const char* const zoneParameterIds[4][numZoneSlots] = {
    { "frontEr", "frontLate", "frontPreDelay", "", "frontDecay", "frontLowCut", "frontHighCut", "" },
    { "surroundEr", "surroundLate", "surroundPreDelayL", "surroundPreDelayR", "surroundDecay", "surroundLowCut",
      "surroundHighCut", "surroundPreDelayLink" },
    { "rearEr", "rearLate", "rearPreDelay", "", "rearDecay", "rearLowCut", "rearHighCut", "" },
    { "heightEr", "heightLate", "heightPreDelay", "", "heightDecay", "heightLowCut", "heightHighCut", "" },
};

const char* const zoneDisplayNames[4] = { "Front", "Surround", "Rear", "Height" };

// An entry's position is the value of the "preset" choice: index i is factory preset i, and Custom
// follows the last of them, at 5 with five factory presets.
juce::StringArray presetChoiceNames()
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets())
        names.add (preset.name);
    names.add ("Custom");
    return names;
}

namespace
{
struct FloatShape
{
    float start, end, step;
    float centre;    // 0: linear; otherwise the value that sits mid-travel
    const char* unit;
    int decimals;    // 0: the framework's plain number formatting
};

constexpr FloatShape levelDb (float start, float end) { return { start, end, 0.1f, 0.0f, "dB", 1 }; }
constexpr FloatShape preDelayMs { 0.0f, 200.0f, 0.1f, 0.0f, "ms", 1 };
// Half travel lands on 2.5 s instead of the linear middle of 6.05 s, which gives short times more
// of the movement.
constexpr FloatShape reverbTimeS { 0.1f, 12.0f, 0.01f, 2.5f, "s", 2 };
constexpr FloatShape lowCutHz { 20.0f, 500.0f, 1.0f, 120.0f, "Hz", 0 };
constexpr FloatShape highCutHz { 500.0f, 20000.0f, 1.0f, 5000.0f, "Hz", 0 };
constexpr FloatShape percent1 { 0.0f, 100.0f, 0.1f, 0.0f, "%", 1 };
// Same range and step as percent1; the last 0 picks the plain number text and does not round to
// whole percents.
constexpr FloatShape percent0 { 0.0f, 100.0f, 0.1f, 0.0f, "%", 0 };

juce::NormalisableRange<float> rangeOf (const FloatShape& shape);

// With reverbTimeS, 2.5 becomes "2.50 s"; with the room size shape, 1 becomes "1.00" and no unit
// follows.
juce::String valueText (float value, const FloatShape& shape)
{
    auto text = shape.decimals > 0 ? juce::String (value, shape.decimals) : juce::String (value);
    if (shape.unit[0] != '\0')
        text << " " << shape.unit;
    return text;
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                      const FloatShape& shape, float defaultValue)
{
    const auto range = rangeOf (shape);
    // The lambda copies the shape, because the parameter keeps the function after the reference
    // passed in here has ended.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (shape.unit)
                          .withStringFromValueFunction ([shape] (float v, int) { return valueText (v, shape); });

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                        attributes);
}

// Every continuous parameter's range, step, skew and unit, by ID; none for the switches and
// choices.
std::optional<FloatShape> shapeOf (const juce::String& id)
{
    // Built on the first call and only read afterwards; the language runs this initialisation once
    // even if two threads arrive together.
    static const std::map<juce::String, FloatShape> shapes = []
    {
        std::map<juce::String, FloatShape> m {
            { "masterPreDelay", preDelayMs },
            { "masterReverbTime", reverbTimeS },
            { "dryWet", percent1 },
            { "roomSize", { 0.5f, 1.5f, 0.01f, 0.0f, "", 2 } },
            { "erCrossfeed", percent0 },
            { "lateCrossfeed", percent0 },
            { "outputTrim", levelDb (-24.0f, 24.0f) },
            { "duckerThreshold", levelDb (-80.0f, -6.0f) },
            { "duckerDepth", levelDb (0.0f, 24.0f) },
            { "duckerRelease", { 20.0f, 2000.0f, 1.0f, 250.0f, "ms", 0 } },
            { "clarityThreshold", { 0.0f, 12.0f, 0.1f, 0.0f, "dB C80", 1 } },
            { "clarityDuck", levelDb (0.0f, 12.0f) },
            { "spread", percent0 },
            { "diffusion", percent0 },
        };
        for (int zone = 0; zone < 4; ++zone)
        {
            m.insert ({ zoneParameterId (zone, ZoneSlot::er), levelDb (-36.0f, 12.0f) });
            m.insert ({ zoneParameterId (zone, ZoneSlot::late), levelDb (-48.0f, 12.0f) });
            m.insert ({ zoneParameterId (zone, ZoneSlot::preDelay), preDelayMs });
            // Unchecked, the table's placeholder for a missing slot would itself become a key of
            // the map.
            if (zoneHasSlot (zone, ZoneSlot::preDelayR))
                m.insert ({ zoneParameterId (zone, ZoneSlot::preDelayR), preDelayMs });
            m.insert ({ zoneParameterId (zone, ZoneSlot::decay), reverbTimeS });
            m.insert ({ zoneParameterId (zone, ZoneSlot::lowCut), lowCutHz });
            m.insert ({ zoneParameterId (zone, ZoneSlot::highCut), highCutHz });
        }
        return m;
    }();
    const auto found = shapes.find (id);
    return found != shapes.end() ? std::optional<FloatShape> (found->second) : std::nullopt;
}

juce::NormalisableRange<float> rangeOf (const FloatShape& shape)
{
    juce::NormalisableRange<float> range (shape.start, shape.end, shape.step);
    // A centre has to lie strictly between start and end. For lowCutHz, 120 is (120 - 20) / 480 =
    // 0.208 of the way up, and a skew of log(0.5) / log(0.208), about 0.44, moves it to half
    // travel.
    if (shape.centre > 0.0f)
        range.setSkewForCentre (shape.centre);
    return range;
}

// A continuous parameter, shaped by its ID.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name, float defaultValue)
{
    // Dereferences without a check, so the ID must have an entry in shapeOf; without one the
    // behaviour is undefined.
    return makeFloat (id, name, *shapeOf (id), defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // Factory preset 0 supplies these defaults and is also the default index of the "preset"
    // choice, so the name shown and the values taken from it agree in a new instance.
    const auto defaults = factoryPresets()[0].settings;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "preset", 1 }, "Preset",
                                                              presetChoiceNames(), 0));
    layout.add (makeFloat ("masterPreDelay", "Master Pre-Delay", defaults.masterPreDelay));
    layout.add (makeFloat ("masterReverbTime", "Master Reverb Time", defaults.masterReverbTime));
    layout.add (makeBool ("zoneLink", "Zone Link", defaults.zoneLink));
    layout.add (makeFloat ("dryWet", "Dry/Wet", defaults.dryWet));
    layout.add (makeFloat ("roomSize", "Room Size", defaults.roomSize));
    // The settings record keeps crossfeeds as fractions while the parameter runs from 0 to 100, so
    // 0.25 there gives a default of 25 %.
    layout.add (makeFloat ("erCrossfeed", "ER Crossfeed", defaults.erCrossfeed * 100.0f));
    layout.add (makeFloat ("lateCrossfeed", "Late Crossfeed", defaults.lateCrossfeed * 100.0f));
    layout.add (makeFloat ("outputTrim", "Output", defaults.outputTrim));
    layout.add (makeBool ("duckerOn", "Ducker", defaults.duckerOn));
    layout.add (makeFloat ("duckerThreshold", "Ducker Threshold", defaults.duckerThreshold));
    layout.add (makeFloat ("duckerDepth", "Ducker Depth", defaults.duckerDepth));
    layout.add (makeFloat ("duckerRelease", "Ducker Release", defaults.duckerRelease));
    // Only 1 selects Bypass; any other stored mode falls back to index 0, Mute, so the default
    // stays a valid choice.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "lfeMode", 1 }, "LFE",
                                                              juce::StringArray { "Mute", "Bypass" },
                                                              defaults.lfeMode == 1 ? 1 : 0));
    layout.add (makeBool ("binauralPreview", "Binaural Preview", false));
    layout.add (makeBool ("clarityGuard", "Clarity Guard", false));
    layout.add (makeFloat ("clarityThreshold", "Clarity Threshold", 4.0f));
    layout.add (makeFloat ("clarityDuck", "Clarity Duck", 6.0f));
    layout.add (makeBool ("bypass", "Bypass", false));

    for (int zone = 0; zone < 4; ++zone)
    {
        const juce::String prefix = zoneDisplayNames[zone];
        const auto& z = defaults.zones[zone];
        const bool hasSecondPreDelay = zoneHasSlot (zone, ZoneSlot::preDelayR);

        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::er), prefix + " ER Level", z.erLevel));
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::late), prefix + " Late Level", z.lateLevel));
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::preDelay),
                               prefix + (hasSecondPreDelay ? " Pre-Delay L" : " Pre-Delay"), z.preDelayL));
        // The link is added on the strength of the right pre-delay alone, so a table row with a
        // preDelayR entry needs a preDelayLink entry as well.
        if (hasSecondPreDelay)
        {
            layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::preDelayR), prefix + " Pre-Delay R", z.preDelayR));
            layout.add (makeBool (zoneParameterId (zone, ZoneSlot::preDelayLink), prefix + " Pre-Delay L/R Link", false));
        }
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::decay), prefix + " Reverb Time", z.decay));
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::lowCut), prefix + " Low-Cut", z.lowCut));
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::highCut), prefix + " High-Cut", z.highCut));
    }

    // Added later, so after every older parameter: hosts that address parameters by their
    // position keep finding the older ones where they were. A new instance fills the room;
    // projects and presets saved without them load them at 0 % (AddedParameters.h).
    layout.add (makeFloat ("spread", "Spread", 100.0f));
    layout.add (makeFloat ("diffusion", "Diffusion", 100.0f));

    return layout;
}

std::optional<juce::NormalisableRange<float>> continuousParameterRange (const juce::String& id)
{
    if (const auto shape = shapeOf (id))
        return rangeOf (*shape);
    return std::nullopt;
}
