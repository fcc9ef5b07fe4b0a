#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <utility>
#include <vector>

// Saved-state blobs for tests: damaged or foreign variants of a good blob, each of which the
// plug-in must ignore as a whole.
namespace stateblobs
{
inline juce::MemoryBlock fromXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    if (auto parsed = juce::parseXML (xml))
        juce::AudioProcessor::copyXmlToBinary (*parsed, block);
    return block;
}

inline juce::MemoryBlock fromText (const juce::String& text, int lengthField)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (lengthField);
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::String xmlText (const juce::MemoryBlock& blob)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml != nullptr ? xml->toString().fromFirstOccurrenceOf ("<PARAMETERS", true, false) : juce::String();
}

// `good` must hold "dryWet" at 35.0, slot A valid and slot A active.
inline std::vector<std::pair<const char*, juce::MemoryBlock>> garbageVariants (const juce::MemoryBlock& good)
{
    const auto text = xmlText (good);
    auto withMagic = [&] (juce::uint32 magic)
    {
        auto b = good;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (magic);
        std::memcpy (b.getData(), &littleEndian, 4);
        return b;
    };
    auto truncated = good;
    truncated.setSize (good.getSize() / 2);
    auto replaced = [&] (const char* from, const char* to) { return fromXml (text.replace (from, to)); };
    const char* dryWet = "id=\"dryWet\" value=\"35.0\"";

    return {
        { "wrong magic", withMagic (0x12345678) },
        { "zero length", fromText (text, 0) },
        { "negative length", fromText (text, -5) },
        { "oversized length", fromText (text, (int) text.getNumBytesAsUTF8() + 100) },
        { "truncated", truncated },
        { "too short", juce::MemoryBlock (good.getData(), 8) },
        { "other root", fromXml (text.replace ("PARAMETERS", "SETTINGS")) },
        { "malformed xml", fromText ("<PARAMETERS><PARAM id=\"dryWet\" value=\"1\"", 42) },
        { "non-numeric value", replaced (dryWet, "id=\"dryWet\" value=\"loud\"") },
        { "NaN value", replaced (dryWet, "id=\"dryWet\" value=\"nan\"") },
        { "infinite value", replaced (dryWet, "id=\"dryWet\" value=\"1e999\"") },
        { "non-numeric slot entry", replaced ("<SLOT index=\"0\" valid=\"1\"", "<SLOT index=\"0\" valid=\"1\" dryWet=\"x\"") },
        { "non-numeric active slot", replaced ("<AB active=\"0\"", "<AB active=\"B\"") },
    };
}
} // namespace stateblobs
