#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <optional>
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

// The text of a blob as raw bytes, which may be anything but UTF-8 once damaged.
inline std::string rawText (const juce::MemoryBlock& blob)
{
    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (blob.getData(), 4));
    return { static_cast<const char*> (blob.getData()) + 8, (size_t) length };
}

// The blob around another text, its length field consistent with it; whatever followed the
// text and its zero byte (the VST3 wrapper's trailer) follows it again.
inline juce::MemoryBlock withRawText (const juce::MemoryBlock& blob, const std::string& text)
{
    const auto trailerStart = rawText (blob).size() + 9;
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    if (blob.getSize() > trailerStart)
        out.write (juce::addBytesToPointer (blob.getData(), trailerStart), blob.getSize() - trailerStart);
    return out.getMemoryBlock();
}

// Bytes found inserted into a damaged project's state, after the first four characters of
// slot A's "rearHighCut" value: not UTF-8 (stray continuation bytes, sequences cut short), and
// among the stray bytes some the framework's UTF-8 reader takes for '&' and ';'. Its parser
// never returns from that text.
inline const std::string damagedProjectBytes {
    "\x8d\x6a\x12\xac\xc3\x0d\x1f\xc7\xbc\xb7\xd3\x11\x1e\xa1\xd8\xed\x7c\x46\x61\xd2\x88\xfe\x69\xed"
    "\xa2\x57\x74\xa6\xbb\xb4\x85\x21\xfe\x75\xb5\x5a\xb3\x6d\x65\x84\x6c\x22\x6b\x85\x85\x6f\xb4\x13"
};

inline juce::MemoryBlock withDamagedRearHighCut (const juce::MemoryBlock& good)
{
    auto text = rawText (good);
    const std::string slotValue = " rearHighCut=\"";
    text.insert (text.find (slotValue) + slotValue.size() + 4, damagedProjectBytes);
    return withRawText (good, text);
}

// A document type whose entity refers to itself: the framework's parser recurses on it until
// the stack overflows.
inline const std::string selfReferencingEntity { "<!DOCTYPE PARAMETERS [<!ENTITY x \"y\"> <!ENTITY a \"0123&a;\">]>" };

inline std::string repeated (const std::string& piece, size_t count)
{
    std::string result;
    result.reserve (piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        result += piece;
    return result;
}

inline std::string nestedElements (int depth)
{
    return repeated ("<a>", (size_t) depth) + repeated ("</a>", (size_t) depth);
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
    auto withText = [&] (const std::string& from, const std::string& to)
    {
        auto raw = rawText (good);
        raw.replace (raw.find (from), from.size(), to);
        return withRawText (good, raw);
    };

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
        // The framework's number reader overflows an int on an exponent this long.
        { "exponent of twelve digits", replaced (dryWet, "id=\"dryWet\" value=\"0.5e-400134651184\"") },
        { "slot entry with an exponent of twelve digits",
          replaced ("<SLOT index=\"0\" valid=\"1\"", "<SLOT index=\"0\" valid=\"1\" rearEr=\"0.64583331e-400134651184\"") },
        { "non-numeric slot entry", replaced ("<SLOT index=\"0\" valid=\"1\"", "<SLOT index=\"0\" valid=\"1\" dryWet=\"x\"") },
        { "non-numeric active slot", replaced ("<AB active=\"0\"", "<AB active=\"B\"") },
        { "attribute named twice", withText ("<SLOT index=\"0\" valid=\"1\"", "<SLOT index=\"0\" valid=\"1\" dryWet=\"0.1\" dryWet=\"0.9\"") },
        { "damaged project bytes in a value", withDamagedRearHighCut (good) },
        { "self-referencing entity", withText ("?>", std::string ("?>") + selfReferencingEntity) },
        { "deeply nested elements", withText ("<AB ", nestedElements (4000) + "<AB ") },
        { "oversized text", withText ("<AB ", std::string (70000, ' ') + "<AB ") },
        { "processing instruction before text", withText ("<AB ", "<?p?>x<AB ") },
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

// Runs of bytes that are not UTF-8: stray continuation bytes (among them those the
// framework's UTF-8 reader takes for '"', '&', '\'', '/', ';', '<' and '>'), lead bytes with
// nothing after them, overlong forms, surrogates, code points beyond U+10FFFF and plain random
// bytes.
inline std::string invalidUtf8Run (juce::Random& random)
{
    auto byte = [&] (int from, int to) { return (char) (from + random.nextInt (to - from + 1)); };
    const char readAsMarkup[] = { '\xa2', '\xa6', '\xa7', '\xaf', '\xbb', '\xbc', '\xbe' };
    std::string run;
    for (int pieces = 1 + random.nextInt (6); --pieces >= 0;)
    {
        switch (random.nextInt (8))
        {
            case 0: run += byte (0x80, 0xbf); break;
            case 1: run += byte (0xc2, 0xf4); break;
            case 2: run += { byte (0xc0, 0xc1), byte (0x80, 0xbf) }; break;
            case 3: run += { '\xe0', byte (0x80, 0x9f), byte (0x80, 0xbf) }; break;
            case 4: run += { '\xf0', byte (0x80, 0x8f), byte (0x80, 0xbf), byte (0x80, 0xbf) }; break;
            case 5: run += { '\xed', byte (0xa0, 0xbf), byte (0x80, 0xbf) }; break;
            case 6: run += readAsMarkup[random.nextInt ((int) std::size (readAsMarkup))]; break;
            default:
                run += random.nextBool() ? std::string { byte (0xf5, 0xff) } : std::string { '\xf4', byte (0x90, 0xbf), byte (0x80, 0xbf) };
                for (int i = random.nextInt (12); --i >= 0;)
                    run += byte (0, 255);
                break;
        }
    }
    return run;
}

// Where attribute values start (just after the opening quote) in a text.
inline std::vector<size_t> valueStarts (const std::string& text)
{
    std::vector<size_t> starts;
    for (auto i = text.find ("=\""); i != std::string::npos; i = text.find ("=\"", i + 1))
        starts.push_back (i + 2);
    return starts;
}

// One random damage to the text itself, of the kinds found in damaged projects and hostile
// files; the caller keeps the length field consistent with it.
inline std::pair<std::string, std::string> damagedText (std::string text, juce::Random& random)
{
    const auto values = valueStarts (text);
    const auto value = values[(size_t) random.nextInt ((int) values.size())];
    const auto valueEnd = text.find ('"', value);
    const auto inValue = value + (size_t) random.nextInt ((int) (valueEnd - value) + 1);
    auto pick = [&] (const auto& table) { return table[(size_t) random.nextInt ((int) std::size (table))]; };
    const auto at = " at " + std::to_string (inValue);

    switch (random.nextInt (7))
    {
        case 0:
        {
            const auto run = invalidUtf8Run (random);
            text.insert (inValue, run);
            return { "invalid UTF-8 (" + std::to_string (run.size()) + " bytes) in a value" + at, text };
        }
        case 1:
        {
            const std::string cutShort[] = { "\xc3", "\xe2", "\xe2\x82", "\xf0", "\xf0\x9f", "\xf0\x9f\x98", "\xfe", "\xff" };
            const auto back = (size_t) random.nextInt (4);
            text.insert (text.size() - back, pick (cutShort));
            return { "lead byte " + std::to_string (back) + " bytes before the end", text };
        }
        case 2:
        {
            const char* const markup[] = { "\"", "'", "&", "&amp;", "&quot;", "&lt;", "&gt;", "&apos;", "&#38;", "&#x26;",
                                           "&#0;", "&#99999999999;", "&#x110000;", "&#xD800;", "&unknown;", "&;", "&#;",
                                           "&#x;", "&&&", "&amp", "\"/>", "\" a=\"", "<", ">", "&#60;PARAM/&#62;" };
            std::string inserted;
            for (int i = 1 + random.nextInt (4); --i >= 0;)
                inserted += pick (markup);
            text.insert (inValue, inserted);
            return { "markup '" + inserted + "' in a value" + at, text };
        }
        case 3:
        {
            const char* const doctypes[] = {
                "<!DOCTYPE PARAMETERS [<!ENTITY x \"y\"> <!ENTITY a \"0123&a;\">]>",
                "<!DOCTYPE PARAMETERS [<!ENTITY a \"&a;&a;\">]>",
                "<!DOCTYPE PARAMETERS [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>",
                "<!DOCTYPE PARAMETERS [<!ENTITY a SYSTEM \"file:///etc/passwd\">]>",
                "<!DOCTYPE PARAMETERS [<!ENTITY % p \"<!ENTITY a '&a;'>\"> %p;]>",
                "<!doctype PARAMETERS [<!ENTITY a \"0.5\">]>",
            };
            const char* const references[] = { "&a;", "&b;", "&c;", "&x;", "&p;" };
            const auto reference = pick (references);
            text.insert (inValue, reference);
            const std::string doctype = pick (doctypes);
            text.insert (text.find ("?>") + 2, doctype);
            return { "document type " + doctype + " and " + reference + at, text };
        }
        case 4:
        {
            const int depths[] = { 10, 300, 511, 513, 3000, 30000 };
            const auto depth = pick (depths);
            const auto closed = random.nextBool();
            auto tags = closed ? nestedElements (depth) : repeated ("<a>", (size_t) depth);
            const auto before = text.find ("<", value);
            text.insert (before, tags);
            return { std::to_string (depth) + (closed ? " nested elements" : " unclosed elements") + " at " + std::to_string (before), text };
        }
        case 5:
        {
            const size_t lengths[] = { 1000, 20000, 60000, 70000 };
            const auto length = pick (lengths);
            if (random.nextBool())
            {
                const char* const fillers[] = { "9", "x", " ", "0.", "&amp;" };
                text.replace (value, valueEnd - value, repeated (pick (fillers), length));
                return { "value of " + std::to_string (length) + " repeats at " + std::to_string (value), text };
            }
            const auto tagEnd = text.find ('>', value);
            text.insert (tagEnd - (text[tagEnd - 1] == '/' ? 1 : 0), " " + std::string (length, 'n') + "=\"0.5\"");
            return { "attribute name of " + std::to_string (length) + " bytes at " + std::to_string (tagEnd), text };
        }
        default:
        {
            const auto nameStart = text.rfind (' ', value) + 1;
            const auto attribute = " " + text.substr (nameStart, valueEnd + 1 - nameStart);
            const auto copies = (size_t) (1 + random.nextInt (200));
            text.insert (valueEnd + 1, repeated (attribute, copies));
            return { "attribute " + attribute + " repeated " + std::to_string (copies) + " times", text };
        }
    }
}

// One damaged copy of a state: what was done, the bytes, and the text the plug-in reads from
// them when the damage left the framing around the text intact.
struct Mutation
{
    std::string what;
    juce::MemoryBlock blob;
    std::optional<std::string> text;
};

// One random damage to a saved component state (the plug-in's blob with the wrapper's trailer):
// byte flips, a truncation, inserted bytes, an attribute value replaced by a hostile text, a
// length or size field overwritten or a length larger than the text, or damage to the text
// itself with its length kept consistent (damagedText).
inline Mutation mutated (const juce::MemoryBlock& component, juce::Random& random)
{
    auto blob = component;
    auto* bytes = static_cast<juce::uint8*> (blob.getData());
    const auto size = (int) blob.getSize();

    switch (random.nextInt (16)) // cases 6 and up damage the text itself
    {
        case 0:
        {
            const int flips = 1 + random.nextInt (8);
            for (int i = 0; i < flips; ++i)
                bytes[random.nextInt (size)] ^= (juce::uint8) (1 + random.nextInt (255));
            return { "flipped " + std::to_string (flips) + " bytes", blob, {} };
        }
        case 1:
        {
            const int keep = random.nextInt (size);
            blob.setSize ((size_t) keep);
            return { "truncated to " + std::to_string (keep), blob, {} };
        }
        case 2:
        {
            const int at = random.nextInt (size + 1);
            juce::MemoryBlock inserted ((size_t) (1 + random.nextInt (16)));
            random.fillBitsRandomly (inserted.getData(), inserted.getSize());
            blob.insert (inserted.getData(), inserted.getSize(), (size_t) at);
            return { "inserted " + std::to_string (inserted.getSize()) + " bytes at " + std::to_string (at), blob, {} };
        }
        case 3:
        {
            const auto xmlLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4));
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (component.getData()) + 8, xmlLength);
            std::vector<int> starts;
            for (int i = text.indexOf ("=\""); i >= 0; i = text.indexOf (i + 1, "=\""))
                starts.push_back (i + 2);
            const int start = starts[(size_t) random.nextInt ((int) starts.size())];
            const int end = text.indexOf (start, "\"");
            const char* hostile = hostileTexts[random.nextInt ((int) std::size (hostileTexts))];
            const auto replacedText = text.replaceSection (start, end - start, juce::CharPointer_UTF8 (hostile));

            auto rebuilt = fromText (replacedText, (int) replacedText.getNumBytesAsUTF8());
            const auto trailerStart = (size_t) xmlLength + 9;
            rebuilt.append (juce::addBytesToPointer (component.getData(), trailerStart), component.getSize() - trailerStart);
            return { "attribute value at " + std::to_string (start) + " replaced by \"" + hostile + "\"", rebuilt,
                     replacedText.toStdString() };
        }
        case 4:
        {
            const juce::uint64 values[] = { 0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0x10000000,
                                            0xffffffffffffffffull, (juce::uint64) random.nextInt64() };
            const auto value = values[random.nextInt ((int) std::size (values))];
            if (random.nextBool() && hasPrivateDataTrailer (blob))
                return { "private data size " + std::to_string (value), withPrivateDataSize (blob, value), {} };
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) value);
            std::memcpy (bytes + 4, &length, sizeof (length));
            return { "xml length " + std::to_string ((juce::uint32) value), blob, {} };
        }
        case 5:
        {
            const auto length = (juce::uint32) rawText (component).size() + 1 + (juce::uint32) random.nextInt (4096);
            const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
            std::memcpy (bytes + 4, &littleEndian, sizeof (littleEndian));
            return { "xml length " + std::to_string (length) + ", beyond the text", blob, {} };
        }
        default:
        {
            auto [what, text] = damagedText (rawText (component), random);
            return { what, withRawText (component, text), text };
        }
    }
}
} // namespace stateblobs
