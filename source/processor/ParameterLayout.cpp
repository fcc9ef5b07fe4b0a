#include "ParameterLayout.h"

#include "FactoryPresets.h"

#include <cmath>

const char* const zoneParameterIds[4][numZoneSlots] = {
    { "frontEr", "frontLate", "frontPreDelay", "", "frontDecay", "frontLowCut", "frontHighCut", "" },
    { "surroundEr", "surroundLate", "surroundPreDelayL", "surroundPreDelayR", "surroundDecay", "surroundLowCut",
      "surroundHighCut", "surroundPreDelayLink" },
    { "rearEr", "rearLate", "rearPreDelay", "", "rearDecay", "rearLowCut", "rearHighCut", "" },
    { "heightEr", "heightLate", "heightPreDelay", "", "heightDecay", "heightLowCut", "heightHighCut", "" },
};

const char* const zoneDisplayNames[4] = { "Front", "Surround", "Rear", "Height" };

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
constexpr FloatShape reverbTimeS { 0.1f, 12.0f, 0.01f, 2.5f, "s", 2 };
constexpr FloatShape lowCutHz { 20.0f, 500.0f, 1.0f, 120.0f, "Hz", 0 };
constexpr FloatShape highCutHz { 500.0f, 20000.0f, 1.0f, 5000.0f, "Hz", 0 };
constexpr FloatShape percent1 { 0.0f, 100.0f, 0.1f, 0.0f, "%", 1 };
constexpr FloatShape percent0 { 0.0f, 100.0f, 0.1f, 0.0f, "%", 0 };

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
    juce::NormalisableRange<float> range (shape.start, shape.end, shape.step);
    if (shape.centre > 0.0f)
        range.setSkewForCentre (shape.centre);

    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (shape.unit)
                          .withStringFromValueFunction ([shape] (float v, int) { return valueText (v, shape); });

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                        attributes);
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto defaults = factoryPresets()[0].settings;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "preset", 1 }, "Preset",
                                                              presetChoiceNames(), 0));
    layout.add (makeFloat ("masterPreDelay", "Master Pre-Delay", preDelayMs, defaults.masterPreDelay));
    layout.add (makeFloat ("masterReverbTime", "Master Reverb Time", reverbTimeS, defaults.masterReverbTime));
    layout.add (makeBool ("zoneLink", "Zone Link", defaults.zoneLink));
    layout.add (makeFloat ("dryWet", "Dry/Wet", percent1, defaults.dryWet));
    layout.add (makeFloat ("roomSize", "Room Size", { 0.5f, 1.5f, 0.01f, 0.0f, "", 2 }, defaults.roomSize));
    layout.add (makeFloat ("erCrossfeed", "ER Crossfeed", percent0, defaults.erCrossfeed * 100.0f));
    layout.add (makeFloat ("lateCrossfeed", "Late Crossfeed", percent0, defaults.lateCrossfeed * 100.0f));
    layout.add (makeFloat ("outputTrim", "Output", levelDb (-24.0f, 24.0f), defaults.outputTrim));
    layout.add (makeBool ("duckerOn", "Ducker", defaults.duckerOn));
    layout.add (makeFloat ("duckerThreshold", "Ducker Threshold", levelDb (-80.0f, -6.0f), defaults.duckerThreshold));
    layout.add (makeFloat ("duckerDepth", "Ducker Depth", levelDb (0.0f, 24.0f), defaults.duckerDepth));
    layout.add (makeFloat ("duckerRelease", "Ducker Release", { 20.0f, 2000.0f, 1.0f, 250.0f, "ms", 0 },
                           defaults.duckerRelease));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "lfeMode", 1 }, "LFE",
                                                              juce::StringArray { "Mute", "Bypass" },
                                                              defaults.lfeMode == 1 ? 1 : 0));
    layout.add (makeBool ("binauralPreview", "Binaural Preview", false));
    layout.add (makeBool ("clarityGuard", "Clarity Guard", false));
    layout.add (makeFloat ("clarityThreshold", "Clarity Threshold", { 0.0f, 12.0f, 0.1f, 0.0f, "dB C80", 1 }, 4.0f));
    layout.add (makeFloat ("clarityDuck", "Clarity Duck", levelDb (0.0f, 12.0f), 6.0f));
    layout.add (makeBool ("bypass", "Bypass", false));

    for (int zone = 0; zone < 4; ++zone)
    {
        const juce::String prefix = zoneDisplayNames[zone];
        const auto& z = defaults.zones[zone];
        const bool hasSecondPreDelay = zoneHasSlot (zone, ZoneSlot::preDelayR);

        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::er), prefix + " ER Level", levelDb (-36.0f, 12.0f), z.erLevel));
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::late), prefix + " Late Level", levelDb (-48.0f, 12.0f), z.lateLevel));
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::preDelay),
                               prefix + (hasSecondPreDelay ? " Pre-Delay L" : " Pre-Delay"), preDelayMs, z.preDelayL));
        if (hasSecondPreDelay)
        {
            layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::preDelayR), prefix + " Pre-Delay R", preDelayMs, z.preDelayR));
            layout.add (makeBool (zoneParameterId (zone, ZoneSlot::preDelayLink), prefix + " Pre-Delay L/R Link", false));
        }
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::decay), prefix + " Reverb Time", reverbTimeS, z.decay));
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::lowCut), prefix + " Low-Cut", lowCutHz, z.lowCut));
        layout.add (makeFloat (zoneParameterId (zone, ZoneSlot::highCut), prefix + " High-Cut", highCutHz, z.highCut));
    }

    return layout;
}
