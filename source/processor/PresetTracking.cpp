#include "FactoryPresets.h"
#include "PluginProcessor.h"

#include <cmath>

namespace
{
// Zone fields in the order a preset writes and compares them.
constexpr ZoneSlot presetZoneSlots[] = { ZoneSlot::er,    ZoneSlot::late,   ZoneSlot::preDelay, ZoneSlot::preDelayR,
                                         ZoneSlot::decay, ZoneSlot::lowCut, ZoneSlot::highCut };

float zoneField (const ZoneSettings& z, ZoneSlot slot)
{
    switch (slot)
    {
        case ZoneSlot::er: return z.erLevel;
        case ZoneSlot::late: return z.lateLevel;
        case ZoneSlot::preDelay: return z.preDelayL;
        case ZoneSlot::preDelayR: return z.preDelayR;
        case ZoneSlot::decay: return z.decay;
        case ZoneSlot::lowCut: return z.lowCut;
        case ZoneSlot::highCut: return z.highCut;
        case ZoneSlot::preDelayLink:
        case ZoneSlot::count:
        default: return 0.0f;
    }
}

// How far a compared parameter may sit from the preset before the preset reads "Custom".
float zoneTolerance (ZoneSlot slot, float presetValue)
{
    switch (slot)
    {
        case ZoneSlot::decay: return 0.03f;
        case ZoneSlot::lowCut: return presetValue * 0.01f + 0.5f;
        case ZoneSlot::highCut: return presetValue * 0.01f + 2.0f;
        case ZoneSlot::er:
        case ZoneSlot::late:
        case ZoneSlot::preDelay:
        case ZoneSlot::preDelayR:
        case ZoneSlot::preDelayLink:
        case ZoneSlot::count:
        default: return 0.2f;
    }
}

bool isFactoryPreset (int index) { return index >= 0 && index < numFactoryPresets; }

int32_t truncatedPresetIndex (float rawPreset)
{
    return std::isfinite (rawPreset) ? static_cast<int32_t> (rawPreset) : 0;
}
} // namespace

// After construction, a restored state or an A/B recall: the next tick must see these values as
// unchanged, so it neither re-applies the preset nor carries a master move into the zones.
void HalvornOrielVaultProcessor::rememberLinkedValues()
{
    lastPresetIndex = truncatedPresetIndex (rawValue ("preset"));
    lastMasterPreDelay = rawValue ("masterPreDelay");
    lastMasterReverbTime = rawValue ("masterReverbTime");
    lastSurroundPreDelayL = rawValue ("surroundPreDelayL");
}

void HalvornOrielVaultProcessor::setParameterValue (const juce::String& id, float value)
{
    auto* p = parameters.getParameter (id);
    if (p == nullptr || ! std::isfinite (value))
        return;

    const auto& range = p->getNormalisableRange();
    const float limited = juce::jlimit (range.start, range.end, value);
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (limited));

    if (std::abs (p->getValue() - normalised) > 1.0e-6f)
        p->setValueNotifyingHost (normalised);
}

void HalvornOrielVaultProcessor::applyFactoryPreset (int index)
{
    if (! isFactoryPreset (index))
        return;

    const auto preset = factoryPresets()[(size_t) index].settings;
    applyingPreset.exchange (true);

    setParameterValue ("masterPreDelay", preset.masterPreDelay);
    setParameterValue ("masterReverbTime", preset.masterReverbTime);
    setParameterValue ("dryWet", preset.dryWet);
    setParameterValue ("roomSize", preset.roomSize);
    setParameterValue ("erCrossfeed", preset.erCrossfeed * 100.0f);
    setParameterValue ("lateCrossfeed", preset.lateCrossfeed * 100.0f);
    setParameterValue ("outputTrim", preset.outputTrim);
    setParameterValue ("duckerThreshold", preset.duckerThreshold);
    setParameterValue ("duckerDepth", preset.duckerDepth);
    setParameterValue ("duckerRelease", preset.duckerRelease);
    setParameterValue ("lfeMode", preset.lfeMode == 1 ? 1.0f : 0.0f);

    for (int zone = 0; zone < numZones; ++zone)
        for (auto slot : presetZoneSlots)
            if (zoneHasSlot (zone, slot))
                setParameterValue (zoneParameterId (zone, slot), zoneField (preset.zones[zone], slot));

    lastMasterReverbTime = preset.masterReverbTime;
    lastSurroundPreDelayL = preset.zones[1].preDelayL;
    lastMasterPreDelay = preset.masterPreDelay;

    applyingPreset.exchange (false);
}

bool HalvornOrielVaultProcessor::presetMatchesParameters (int index) const
{
    if (! isFactoryPreset (index))
        return true;

    const auto& preset = factoryPresets()[(size_t) index].settings;
    // Written so that a NaN on either side fails the comparison.
    auto within = [this] (const char* id, float presetValue, float tolerance)
    { return std::abs (rawValue (id) - presetValue) <= tolerance; };

    if (! (within ("masterPreDelay", preset.masterPreDelay, 0.2f)
           && within ("masterReverbTime", preset.masterReverbTime, 0.02f)
           && within ("dryWet", preset.dryWet, 0.2f)
           && within ("roomSize", preset.roomSize, 0.02f)
           && within ("erCrossfeed", preset.erCrossfeed * 100.0f, 0.5f)
           && within ("lateCrossfeed", preset.lateCrossfeed * 100.0f, 0.5f)))
        return false;

    for (int zone = 0; zone < numZones; ++zone)
        for (auto slot : presetZoneSlots)
        {
            if (! zoneHasSlot (zone, slot))
                continue;
            const float presetValue = zoneField (preset.zones[zone], slot);
            if (! within (zoneParameterId (zone, slot), presetValue, zoneTolerance (slot, presetValue)))
                return false;
        }

    return true;
}

// Returns false when a preset is being written and the rest of the tick must wait.
bool HalvornOrielVaultProcessor::trackPreset()
{
    if (applyingPreset.load())
        return false;

    const int32_t selected = truncatedPresetIndex (rawValue ("preset"));

    if (selected != lastPresetIndex)
    {
        lastPresetIndex = selected;
        applyFactoryPreset (selected);
    }
    else if (isFactoryPreset (selected) && ! presetMatchesParameters (selected))
    {
        setParameterValue ("preset", (float) customPresetIndex);
        lastPresetIndex = customPresetIndex;
    }

    return true;
}

void HalvornOrielVaultProcessor::timerCallback()
{
    if (! trackPreset())
        return;

    applyZoneLink();
    followSurroundPreDelayLink();
}
