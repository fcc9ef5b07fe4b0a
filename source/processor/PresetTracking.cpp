/*
 * Keeps the preset choice and the parameter values in step. When the choice changes, trackPreset
 * writes that factory preset's values; when it does not, the values are compared with the chosen
 * preset and an edit beyond tolerance sets the choice to custom. Library and user presets take
 * another path: loadPreset writes their values, sets the choice to custom and remembers the
 * preset, so that later calls can name it and tell whether it was changed. Both paths compare
 * through valuesMatch, in the parameters' units.
 */
#include "FactoryPresets.h"
#include "LinkedChanges.h"
#include "PluginProcessor.h"
#include "PresetValues.h"

#include <cmath>

namespace
{
// How far a compared parameter may sit from the preset before the preset reads "Custom".
float zoneTolerance (ZoneSlot slot, float presetValue)
{
    // Filter cutoffs get a tolerance that grows with the frequency: a low cut of 200 may be off by
    // 2.5 and a high cut of 5000 by 52. Levels and pre-delays get a flat 0.2.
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
} // namespace

int32_t LinkedChanges::truncatedPresetIndex (float rawPreset)
{
    // Converting a NaN or an infinity to an integer is undefined in C++, so those become 0.
    // Fractions are cut off, not rounded: 2.9 gives 2.
    return std::isfinite (rawPreset) ? static_cast<int32_t> (rawPreset) : 0;
}

bool HalvornOrielVaultProcessor::presetMatchesParameters (int index) const { return linkedChanges.presetMatches (index); }

void HalvornOrielVaultProcessor::loadPreset (const LoadedPreset& preset)
{
    linkedChanges.replaceAll ([&]
    {
        for (const auto& v : presetValuesOf (preset.settings, PresetKind::libraryOrUser))
            setParameterValue (v.id, v.value);
        // currentLoadedPreset returns the loaded preset only while the choice is custom, so
        // without this write the preset would not show as loaded.
        setParameterValue ("preset", (float) customPresetIndex);
    });
    loadedPreset = preset;
}

std::optional<HalvornOrielVaultProcessor::LoadedPreset> HalvornOrielVaultProcessor::currentLoadedPreset() const
{
    // A factory preset chosen since (by the window or by automation) replaces it.
    if (LinkedChanges::truncatedPresetIndex (linkedChanges.current ("preset")) != customPresetIndex)
        return std::nullopt;
    return loadedPreset;
}

std::optional<HalvornOrielVaultProcessor::LoadedPreset> HalvornOrielVaultProcessor::loadedUserPreset() const
{
    auto loaded = currentLoadedPreset();
    return loaded.has_value() && loaded->isUsers() ? loaded : std::nullopt;
}

bool HalvornOrielVaultProcessor::loadedPresetChanged() const
{
    const auto loaded = currentLoadedPreset();
    // With nothing loaded there is nothing to differ from, so the answer is false.
    return loaded.has_value() && ! linkedChanges.valuesMatch (loaded->settings, PresetKind::libraryOrUser);
}

void HalvornOrielVaultProcessor::renameLoadedPreset (const juce::String& newName)
{
    // Changes the remembered name only; the file is renamed by presetfiles::rename.
    if (loadedPreset.has_value())
        loadedPreset->name = newName;
}

void HalvornOrielVaultProcessor::setParameterValue (const juce::String& id, float value)
{
    // An unknown ID or a value that is not finite is ignored, leaving the parameter as it was.
    auto* p = parameters.getParameter (id);
    if (p == nullptr || ! std::isfinite (value))
        return;

    const auto& range = p->getNormalisableRange();
    // Takes a value in the parameter's units, limits it, snaps it to a legal step and only then
    // maps it to 0 to 1, the scale that getValue and setValueNotifyingHost use.
    const float limited = juce::jlimit (range.start, range.end, value);
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (limited));

    // A parameter already in place is not set again, which spares the host a change notice without
    // a change.
    if (std::abs (p->getValue() - normalised) > 1.0e-6f)
        p->setValueNotifyingHost (normalised);
}

void LinkedChanges::applyFactoryPreset (int index)
{
    // The custom choice ends here, so selecting it writes nothing and keeps the current sound.
    if (! isFactoryPreset (index))
        return;

    const auto preset = factoryPresets()[(size_t) index].settings;

    for (const auto& v : presetValuesOf (preset, PresetKind::factory))
        write (v.id, v.value);

    // The links must see no move caused by the preset. A master or surround pre-delay that the
    // host moved itself in the same block keeps that move, which is then no link move either.
    auto presetOrOwn = [this] (const char* id, float presetValue) { return movedOnItsOwn (id) ? current (id) : presetValue; };
    // With a preset reverb time of 2.0 and no move by the host, 2.0 is stored as the last value;
    // if the host moved the control itself, the current value is stored instead.
    lastMasterReverbTime = presetOrOwn ("masterReverbTime", preset.masterReverbTime);
    lastSurroundPreDelayL = presetOrOwn ("surroundPreDelayL", preset.zones[1].preDelayL);
    lastMasterPreDelay = presetOrOwn ("masterPreDelay", preset.masterPreDelay);
}

bool LinkedChanges::presetMatches (int index) const
{
    // An index outside the factory presets counts as matching, so the custom choice never reads as
    // edited.
    return ! isFactoryPreset (index) || valuesMatch (factoryPresets()[(size_t) index].settings, PresetKind::factory);
}

bool LinkedChanges::valuesMatch (const EngineSettings& preset, PresetKind kind) const
{
    // Written so that a NaN on either side fails the comparison.
    auto within = [this] (const char* id, float presetValue, float tolerance)
    { return std::abs (current (id) - presetValue) <= tolerance; };

    // Crossfeeds are fractions in the record and percent as parameters: 0.25 is compared as 25, so
    // 24.6 matches and 24.4 does not. Output, the ducker's settings and the LFE mode are written
    // by a preset but not compared, so moving them does not count as an edit.
    if (! (within ("masterPreDelay", preset.masterPreDelay, 0.2f)
           && within ("masterReverbTime", preset.masterReverbTime, 0.02f)
           && within ("dryWet", preset.dryWet, 0.2f)
           && within ("roomSize", preset.roomSize, 0.02f)
           && within ("erCrossfeed", preset.erCrossfeed * 100.0f, 0.5f)
           && within ("lateCrossfeed", preset.lateCrossfeed * 100.0f, 0.5f)))
        return false;

    // Skipped for factory presets, which do not carry these two; comparing them would turn the
    // choice custom over a control the preset never set.
    if (kind == PresetKind::libraryOrUser
        && ! (within ("spread", preset.spread * 100.0f, 0.5f) && within ("diffusion", preset.diffusion * 100.0f, 0.5f)))
        return false;

    for (int zone = 0; zone < numZones; ++zone)
        for (auto slot : presetZoneSlots)
        {
            // A zone with a single pre-delay has no right-hand parameter to look up.
            if (! zoneHasSlot (zone, slot))
                continue;
            // The pointer is never null here, because zoneField has a field for each slot in
            // presetZoneSlots.
            const float presetValue = *zoneField (preset.zones[zone], slot);
            if (! within (zoneParameterId (zone, slot), presetValue, zoneTolerance (slot, presetValue)))
                return false;
        }

    return true;
}

// A new choice writes its preset; an edit that leaves the chosen preset turns the choice "Custom".
void LinkedChanges::trackPreset()
{
    const int32_t selected = truncatedPresetIndex (current ("preset"));

    if (selected != lastPresetIndex)
    {
        // Recorded before the values are written, so the next call sees an unchanged choice and
        // goes on to compare instead of applying the preset again.
        lastPresetIndex = selected;
        applyFactoryPreset (selected);
    }
    else
    {
        leaveUnmatchedPreset();
    }
}

void LinkedChanges::leaveUnmatchedPreset()
{
    const int32_t selected = truncatedPresetIndex (current ("preset"));
    if (isFactoryPreset (selected) && ! presetMatches (selected))
    {
        write ("preset", (float) customPresetIndex);
        // Read back rather than assumed, so that the next trackPreset does not take this write for
        // a new choice and apply it.
        lastPresetIndex = truncatedPresetIndex (current ("preset"));
    }
}
