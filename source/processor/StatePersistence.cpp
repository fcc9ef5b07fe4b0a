#include "PluginProcessor.h"

#include <cmath>
#include <locale>
#include <sstream>

// Saved state: the framework's binary XML wrapper around the parameter tree, with an "AB"
// child holding both compare slots and the root attribute "uiExpanded".

namespace
{
const juce::Identifier abTag ("AB");
const juce::Identifier slotTag ("SLOT");
const juce::Identifier activeAttribute ("active");
const juce::Identifier indexAttribute ("index");
const juce::Identifier validAttribute ("valid");
const juce::Identifier uiExpandedAttribute ("uiExpanded");

constexpr juce::uint32 xmlBlobMagic = 0x21324356;

// The wrapper's own reader clamps an oversized length field to the data it has; a length that
// claims more bytes than exist means the blob is damaged, so it is refused here first.
bool hasIntactBlobHeader (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return false;
    if (juce::ByteOrder::littleEndianInt (data) != xmlBlobMagic)
        return false;
    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    return length > 0 && length <= sizeInBytes - 8;
}

// The whole text is one finite number, read with the "C" locale whatever the host has set, as
// the framework writes them.
bool isFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    std::istringstream in (trimmed.toStdString());
    in.imbue (std::locale::classic());
    double value = 0.0;
    in >> value;
    return ! in.fail() && in.eof() && std::isfinite (value);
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
        else if (child->hasTagName ("PARAM") && ! numericIfPresent (*child, "value"))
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

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void HalvornOrielVaultProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! hasIntactBlobHeader (data, sizeInBytes))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()) || ! isWellFormedState (*xml))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    const auto ab = tree.getChildWithName (abTag);
    uiExpanded = (bool) tree.getProperty (uiExpandedAttribute, false);

    tree.removeChild (ab, nullptr);
    linkedChanges.replaceAll ([&] { restoreParametersAndSlots (tree, ab); });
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

    abSlots.capture (parameters);
}

void HalvornOrielVaultProcessor::selectAbSlot (int index)
{
    linkedChanges.replaceAll ([&] { abSlots.select (parameters, index); });
}
