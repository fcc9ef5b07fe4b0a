#include "AddedParameters.h"
#include "ExactlyEqual.h"
#include "GuardedXml.h"
#include "PluginProcessor.h"
#include "PresetFiles.h"

#include <algorithm>
#include <cmath>

// Saved state: the framework's binary XML wrapper around the parameter tree, with an "AB"
// child holding both compare slots and the root attributes "uiExpanded" and "uiScale".

namespace
{
const juce::Identifier abTag ("AB");
const juce::Identifier slotTag ("SLOT");
const juce::Identifier activeAttribute ("active");
const juce::Identifier indexAttribute ("index");
const juce::Identifier validAttribute ("valid");
const juce::Identifier uiExpandedAttribute ("uiExpanded");
const juce::Identifier uiScaleAttribute ("uiScale");
const juce::Identifier sourceAttribute ("source");
const juce::Identifier parameterTag ("PARAM"); // the parameter tree's own entries
const juce::Identifier parameterIdAttribute ("id");
const juce::Identifier parameterValueAttribute ("value");

bool isFiniteNumber (const juce::String& text) { return guardedxml::finiteNumber (text).has_value(); }

// The window scale a state names; a state without one (older versions) or with anything but a
// number shows the window at its designed size. The editor limits the value to its own range.
float savedWindowScale (const juce::XmlElement& root)
{
    const auto value = guardedxml::finiteNumber (root.getStringAttribute (uiScaleAttribute.toString()));
    return value.has_value() && std::abs (*value) < 1.0e3 ? (float) *value : 1.0f;
}

bool numericIfPresent (const juce::XmlElement& e, const juce::Identifier& attribute)
{
    return ! e.hasAttribute (attribute.toString()) || isFiniteNumber (e.getStringAttribute (attribute.toString()));
}

// A state is taken whole or not at all: every number in it must be a finite number.
bool isWellFormedState (const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
    {
        if (child->hasTagName (abTag.toString()))
        {
            if (! numericIfPresent (*child, activeAttribute))
                return false;
            for (auto* slot : child->getChildIterator())
                for (int i = 0; i < slot->getNumAttributes(); ++i)
                    if (! isFiniteNumber (slot->getAttributeValue (i)))
                        return false;
        }
        else if (child->hasTagName (parameterTag.toString()) && ! numericIfPresent (*child, parameterValueAttribute))
        {
            return false;
        }
    }
    return true;
}
} // namespace

void HalvornOrielVaultProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    linkedChanges.writeBack(); // the project keeps what is heard
    auto state = parameters.copyState();
    state.removeChild (state.getChildWithName (abTag), nullptr);

    // Each parameter's entry holds the value it has now. The parameter tree rewrites an entry
    // only when its parameter moves, so after a load that limited a value into its range to the
    // value the parameter already had, the entry would still hold the text it was loaded with.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            auto entry = state.getChildWithProperty (parameterIdAttribute, ranged->getParameterID());
            if (entry.isValid())
                entry.setProperty (parameterValueAttribute, (double) parameters.getRawParameterValue (ranged->getParameterID())->load(), nullptr);
        }

    abSlots.capture (parameters);

    juce::ValueTree ab (abTag);
    ab.setProperty (activeAttribute, abSlots.activeSlot, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        juce::ValueTree slot (slotTag);
        slot.setProperty (indexAttribute, i, nullptr);
        slot.setProperty (validAttribute, abSlots.slotValid[(size_t) i], nullptr);
        for (const auto& entry : abSlots.slots[(size_t) i])
            slot.setProperty (juce::Identifier (entry.parameterId), (double) entry.normalisedValue, nullptr);
        ab.appendChild (slot, nullptr);
    }

    state.appendChild (ab, nullptr);
    state.setProperty (uiExpandedAttribute, uiExpanded, nullptr);
    // Written only when it says something: a state without it opens at 100 %, so an instance at
    // 100 % (or never shown) saves exactly what older versions saved.
    if (uiScale.has_value() && ! exactlyEqual (*uiScale, 1.0f))
        state.setProperty (uiScaleAttribute, (double) *uiScale, nullptr);

    if (auto xml = state.createXml())
    {
        // The loaded library or user preset travels whole, so the reopened project shows its name
        // and knows its values without the file.
        if (const auto loaded = currentLoadedPreset())
        {
            auto element = presetfiles::toXml (loaded->name, loaded->category, loaded->settings);
            element->setAttribute (sourceAttribute.toString(), loaded->source);
            xml->addChildElement (element.release());
        }
        copyXmlToBinary (*xml, destData);
    }
}

namespace
{
// A project saved before a parameter was added holds no entry for it, and the framework would
// give the parameter its default, a new instance's sound; it takes the value that sounds as the
// project did instead.
void addValuesOfAbsentParameters (juce::ValueTree& tree)
{
    for (const auto& added : addedParameters)
        if (! tree.getChildWithProperty (parameterIdAttribute, added.id).isValid())
        {
            juce::ValueTree entry (parameterTag);
            entry.setProperty (parameterIdAttribute, added.id, nullptr);
            entry.setProperty (parameterValueAttribute, (double) added.valueWhenAbsent, nullptr);
            tree.appendChild (entry, nullptr);
        }
}

// The loaded preset a state names; none when it names none or one this version cannot read,
// which costs only the name shown.
std::optional<HalvornOrielVaultProcessor::LoadedPreset> loadedPresetIn (const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (presetfiles::isPresetElement (*child))
        {
            const auto reading = presetfiles::fromXml (*child);
            if (! reading.preset.has_value())
                return std::nullopt;
            const auto source = child->getStringAttribute (sourceAttribute.toString());
            return HalvornOrielVaultProcessor::LoadedPreset { reading.preset->name, reading.preset->category,
                                                              source == "user" ? "user" : "library", reading.preset->settings };
        }
    return std::nullopt;
}
} // namespace

void HalvornOrielVaultProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = guardedxml::readXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()) || ! isWellFormedState (*xml))
        return;

    // Only the parameters' entries and the first A/B element are taken into the tree: anything
    // else (the loaded preset, read here, or elements of no meaning to the plug-in) would be kept
    // by the parameter tree and written into the next save beside the plug-in's own A/B element,
    // where a later load could read it instead.
    const auto loaded = loadedPresetIn (*xml);
    bool abKept = false;
    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        const bool isAb = child->hasTagName (abTag.toString());
        const bool kept = child->hasTagName (parameterTag.toString()) || (isAb && ! abKept);
        if (! kept)
            xml->removeChildElement (child, true);
        abKept = abKept || isAb;
        child = next;
    }

    auto tree = juce::ValueTree::fromXml (*xml);
    const auto ab = tree.getChildWithName (abTag);
    uiExpanded = (bool) tree.getProperty (uiExpandedAttribute, false);
    uiScale = savedWindowScale (*xml);

    tree.removeChild (ab, nullptr);
    addValuesOfAbsentParameters (tree);
    linkedChanges.replaceAll ([&] { restoreParametersAndSlots (tree, ab); });
    abSlots.capture (parameters); // after the rules have settled: the active slot holds what is heard
    loadedPreset = loaded;
}

void HalvornOrielVaultProcessor::restoreParametersAndSlots (const juce::ValueTree& tree, const juce::ValueTree& ab)
{
    parameters.replaceState (tree);

    if (ab.isValid())
    {
        abSlots.activeSlot = juce::jlimit (0, 1, (int) ab.getProperty (activeAttribute, 0));
        for (const auto& slotTree : ab)
        {
            const auto i = (size_t) juce::jlimit (0, 1, (int) slotTree.getProperty (indexAttribute, 0));
            abSlots.slotValid[i] = (bool) slotTree.getProperty (validAttribute, false);
            auto& slot = abSlots.slots[i];
            slot.clear();
            for (int p = 0; p < slotTree.getNumProperties(); ++p)
            {
                const auto name = slotTree.getPropertyName (p);
                if (name != indexAttribute && name != validAttribute)
                    slot.push_back ({ name.toString(), juce::jlimit (0.0f, 1.0f, (float) slotTree.getProperty (name)) });
            }
        }
    }
    else
    {
        abSlots.slots = {};
        abSlots.slotValid = { false, false };
        abSlots.activeSlot = 0;
    }

    // A slot stored before a parameter was added recalls it as that version sounded.
    for (size_t i = 0; i < abSlots.slots.size(); ++i)
    {
        auto& slot = abSlots.slots[i];
        if (! abSlots.slotValid[i])
            continue;
        for (const auto& added : addedParameters)
        {
            const auto holds = [&] (const SlotEntry& e) { return e.parameterId == added.id; };
            if (auto* p = parameters.getParameter (added.id); p != nullptr && std::none_of (slot.begin(), slot.end(), holds))
                slot.push_back ({ added.id, p->convertTo0to1 (added.valueWhenAbsent) });
        }
    }
}

void HalvornOrielVaultProcessor::selectAbSlot (int index)
{
    linkedChanges.replaceAll ([&] { abSlots.select (parameters, index); });
}

void HalvornOrielVaultProcessor::copyAbSlotToOther()
{
    linkedChanges.writeBack();
    abSlots.copyToOther (parameters);
}
