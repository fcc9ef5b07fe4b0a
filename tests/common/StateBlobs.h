#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <string>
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

// The framework's VST3 wrapper appends its own private data to the plug-in's blob: an 8-byte
// zero, the private data, its 8-byte size and the text "JUCEPrivateData".
inline constexpr const char* privateDataTrailerId = "JUCEPrivateData";

inline bool hasPrivateDataTrailer (const juce::MemoryBlock& component)
{
    const auto idLength = std::strlen (privateDataTrailerId);
    return component.getSize() >= idLength + 16
        && std::memcmp (juce::addBytesToPointer (component.getData(), component.getSize() - idLength), privateDataTrailerId, idLength) == 0;
}

// Offset of the trailer's private-data size field; only for blobs with the trailer.
inline size_t privateDataSizeOffset (const juce::MemoryBlock& component)
{
    return component.getSize() - std::strlen (privateDataTrailerId) - sizeof (juce::uint64);
}

inline juce::uint64 privateDataSize (const juce::MemoryBlock& component)
{
    juce::uint64 size = 0;
    std::memcpy (&size, juce::addBytesToPointer (component.getData(), privateDataSizeOffset (component)), sizeof (size));
    return juce::ByteOrder::swapIfBigEndian (size);
}

inline juce::MemoryBlock withPrivateDataSize (const juce::MemoryBlock& component, juce::uint64 size)
{
    auto damaged = component;
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
    std::memcpy (juce::addBytesToPointer (damaged.getData(), privateDataSizeOffset (damaged)), &littleEndian, sizeof (littleEndian));
    return damaged;
}

// Texts a damaged or hand-edited project may hold where a number belongs.
inline const char* const hostileTexts[] = {
    "nan", "NaN", "-nan", "inf", "-inf", "1e309", "-1e309", "1e-400", "", " ", "0x7f", "1,5", "--1",
    "99999999999999999999999", "-0", "3.4e38", "-3.4e38", "true", "\xc3\xa9", "&amp;", "<", "\"",
    "\xef\xbf\xbd\xef\xbf\xbd",
};

// One random damage to a saved component state (the plug-in's blob with the wrapper's trailer):
// byte flips, a truncation, inserted bytes, an attribute value replaced by a hostile text, or a
// length or size field overwritten.
inline std::pair<std::string, juce::MemoryBlock> mutated (const juce::MemoryBlock& component, juce::Random& random)
{
    auto blob = component;
    auto* bytes = static_cast<juce::uint8*> (blob.getData());
    const auto size = (int) blob.getSize();

    switch (random.nextInt (5))
    {
        case 0:
        {
            const int flips = 1 + random.nextInt (8);
            for (int i = 0; i < flips; ++i)
                bytes[random.nextInt (size)] ^= (juce::uint8) (1 + random.nextInt (255));
            return { "flipped " + std::to_string (flips) + " bytes", blob };
        }
        case 1:
        {
            const int keep = random.nextInt (size);
            blob.setSize ((size_t) keep);
            return { "truncated to " + std::to_string (keep), blob };
        }
        case 2:
        {
            const int at = random.nextInt (size + 1);
            juce::MemoryBlock inserted ((size_t) (1 + random.nextInt (16)));
            random.fillBitsRandomly (inserted.getData(), inserted.getSize());
            blob.insert (inserted.getData(), inserted.getSize(), (size_t) at);
            return { "inserted " + std::to_string (inserted.getSize()) + " bytes at " + std::to_string (at), blob };
        }
        case 3:
        {
            const auto xmlLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4));
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (component.getData()) + 8, xmlLength);
            std::vector<int> valueStarts;
            for (int i = text.indexOf ("=\""); i >= 0; i = text.indexOf (i + 1, "=\""))
                valueStarts.push_back (i + 2);
            const int start = valueStarts[(size_t) random.nextInt ((int) valueStarts.size())];
            const int end = text.indexOf (start, "\"");
            const char* hostile = hostileTexts[random.nextInt ((int) std::size (hostileTexts))];
            const auto damagedText = text.replaceSection (start, end - start, juce::CharPointer_UTF8 (hostile));

            auto rebuilt = fromText (damagedText, (int) damagedText.getNumBytesAsUTF8());
            const auto trailerStart = (size_t) xmlLength + 9;
            rebuilt.append (juce::addBytesToPointer (component.getData(), trailerStart), component.getSize() - trailerStart);
            return { "attribute value at " + std::to_string (start) + " replaced by \"" + hostile + "\"", rebuilt };
        }
        default:
        {
            const juce::uint64 values[] = { 0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0x10000000,
                                            0xffffffffffffffffull, (juce::uint64) random.nextInt64() };
            const auto value = values[random.nextInt ((int) std::size (values))];
            if (random.nextBool() && hasPrivateDataTrailer (blob))
                return { "private data size " + std::to_string (value), withPrivateDataSize (blob, value) };
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) value);
            std::memcpy (bytes + 4, &length, sizeof (length));
            return { "xml length " + std::to_string ((juce::uint32) value), blob };
        }
    }
}
} // namespace stateblobs
