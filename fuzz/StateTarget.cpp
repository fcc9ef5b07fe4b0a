// The plug-in's saved state as a host hands it back: setStateInformation on a processor.
//
// Invariants beyond running cleanly under the sanitizers:
// - a state that is refused changes nothing;
// - a state that loads leaves every parameter, every A/B slot entry and the window scale inside
//   their ranges;
// - saving what loaded and loading that into another processor gives the same values, slots,
//   mode, scale and loaded preset.

#include "FuzzSupport.h"

#include "ExactlyEqual.h"
#include "PluginProcessor.h"
#include "PresetValues.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace
{
using fuzzsupport::require;

// Everything a saved state carries, as the processor holds it.
struct Restored
{
    std::vector<float> values; // each parameter's value in its units, in processor order
    std::array<std::vector<std::pair<juce::String, float>>, 2> slots;
    std::array<bool, 2> slotValid {};
    int activeSlot = 0;
    bool uiExpanded = false;
    std::optional<float> uiScale;
    juce::String loadedPreset; // name, category, source and values, as text; empty for none

    bool operator== (const Restored& other) const
    {
        return values == other.values && slots == other.slots && slotValid == other.slotValid && activeSlot == other.activeSlot
               && uiExpanded == other.uiExpanded && uiScale == other.uiScale && loadedPreset == other.loadedPreset;
    }
    bool operator!= (const Restored& other) const { return ! (*this == other); }

    // The first difference from another, for the report.
    juce::String differenceFrom (const Restored& other) const
    {
        for (size_t i = 0; i < values.size() && i < other.values.size(); ++i)
            if (! exactlyEqual (values[i], other.values[i]))
                return "parameter " + juce::String ((int) i) + ": " + juce::String (values[i], 9) + " against " + juce::String (other.values[i], 9);
        for (size_t i = 0; i < 2; ++i)
        {
            if (slotValid[i] != other.slotValid[i] || slots[i].size() != other.slots[i].size())
                return "slot " + juce::String ((int) i) + ": validity or size";
            for (size_t e = 0; e < slots[i].size(); ++e)
                if (slots[i][e].first != other.slots[i][e].first || ! exactlyEqual (slots[i][e].second, other.slots[i][e].second))
                    return "slot " + juce::String ((int) i) + " entry " + slots[i][e].first + "=" + juce::String (slots[i][e].second, 9)
                           + " against " + other.slots[i][e].first + "=" + juce::String (other.slots[i][e].second, 9);
        }
        if (activeSlot != other.activeSlot || uiExpanded != other.uiExpanded)
            return "active slot or mode";
        if (uiScale != other.uiScale)
            return "window scale " + juce::String (uiScale.value_or (-1.0f), 9) + " against " + juce::String (other.uiScale.value_or (-1.0f), 9);
        return "loaded preset \"" + loadedPreset + "\" against \"" + other.loadedPreset + "\"";
    }
};

Restored restoredFrom (HalvornOrielVaultProcessor& processor)
{
    Restored r;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            r.values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    for (size_t i = 0; i < 2; ++i)
        for (const auto& entry : processor.abSlots.slots[i])
            r.slots[i].push_back ({ entry.parameterId, entry.normalisedValue });
    r.slotValid = processor.abSlots.slotValid;
    r.activeSlot = processor.abSlots.activeSlot;
    r.uiExpanded = processor.uiExpanded;
    r.uiScale = processor.uiScale;
    if (const auto loaded = processor.currentLoadedPreset())
    {
        r.loadedPreset = loaded->name + "|" + loaded->category + "|" + loaded->source;
        for (const auto& v : presetValuesOf (loaded->settings, PresetKind::libraryOrUser))
            r.loadedPreset << "|" << v.id << "=" << juce::String (v.value, 9);
    }
    return r;
}

void requireInsideRanges (HalvornOrielVaultProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        require (ranged != nullptr, "a parameter without a range");
        const auto& range = ranged->getNormalisableRange();
        const auto raw = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        require (fuzzsupport::isWithin (ranged->getValue(), 0.0f, 1.0f), ranged->getParameterID() + ": normalised value outside 0..1");
        require (fuzzsupport::isWithin (raw, range.start, range.end),
                 ranged->getParameterID() + ": " + juce::String (raw) + " outside its range");
    }
    for (size_t i = 0; i < 2; ++i)
        for (const auto& entry : processor.abSlots.slots[i])
            require (fuzzsupport::isWithin (entry.normalisedValue, 0.0f, 1.0f), "slot entry " + entry.parameterId + " outside 0..1");
    require (processor.abSlots.activeSlot == 0 || processor.abSlots.activeSlot == 1, "active slot outside 0..1");
    if (processor.uiScale.has_value())
        require (std::isfinite (*processor.uiScale), "window scale not finite");
    if (const auto loaded = processor.currentLoadedPreset())
        for (const auto& v : presetValuesOf (loaded->settings, PresetKind::libraryOrUser))
        {
            const auto range = processor.parameters.getParameter (v.id)->getNormalisableRange();
            require (fuzzsupport::isWithin (v.value, range.start, range.end), juce::String ("loaded preset's ") + v.id + " outside its range");
        }
}

struct Processors
{
    Processors()
    {
        // A state with both slots in use, a loaded library preset and a window scale: every part
        // of the format is there to be compared.
        loading.abSlots.select (loading.parameters, 1);
        loading.uiExpanded = true;
        loading.uiScale = 1.25f;
        loading.getStateInformation (baseline);
        loading.setStateInformation (baseline.getData(), (int) baseline.getSize());
        baselineRestored = restoredFrom (loading);
    }

    HalvornOrielVaultProcessor loading, reloading;
    juce::MemoryBlock baseline;
    Restored baselineRestored;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processors = fuzzsupport::kept<Processors>();
    auto& loading = processors.loading;

    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;
    loading.setStateInformation (data, (int) size);
    requireInsideRanges (loading);

    const auto restored = restoredFrom (loading);
    if (restored == processors.baselineRestored)
        return 0; // refused (or the baseline itself): nothing changed

    juce::MemoryBlock saved;
    loading.getStateInformation (saved);
    processors.reloading.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto reloaded = restoredFrom (processors.reloading);
    require (reloaded == restored, "saving what loaded and loading it gives other values: " + reloaded.differenceFrom (restored));

    // The next input starts from the same processor state as this one did.
    loading.setStateInformation (processors.baseline.getData(), (int) processors.baseline.getSize());
    require (restoredFrom (loading) == processors.baselineRestored, "the baseline state does not load back");
    return 0;
}
