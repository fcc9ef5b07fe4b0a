#include "GuardedXml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <locale>
#include <sstream>
#include <vector>

namespace guardedxml
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!", as the framework writes it

bool isAsciiCaseInsensitiveMatch (const juce::uint8* text, const char* word, size_t length) noexcept
{
    for (size_t i = 0; i < length; ++i)
        if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) text[i]) != (juce::juce_wchar) word[i])
            return false;
    return true;
}

// Whether the text from '&' on starts with a whole reference.
bool isWellFormedReference (const juce::uint8* text, size_t size) noexcept
{
    if (size < 2 || text[1] != '#')
    {
        for (const char* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            const auto length = std::strlen (named);
            if (size >= length && std::memcmp (text, named, length) == 0)
                return true;
        }
        return false;
    }

    size_t i = 2;
    const bool hexadecimal = i < size && (text[i] == 'x' || text[i] == 'X');
    if (hexadecimal)
        ++i;
    const auto firstDigit = i;
    while (i < size && (hexadecimal ? std::isxdigit (text[i]) != 0 : std::isdigit (text[i]) != 0))
        ++i;
    const auto digits = i - firstDigit;
    return digits > 0 && digits <= (hexadecimal ? 6u : 7u) && i < size && text[i] == ';';
}
} // namespace

bool isStrictUtf8 (const void* bytes, size_t size) noexcept
{
    const auto* p = static_cast<const juce::uint8*> (bytes);
    const auto* const end = p + size;

    while (p < end)
    {
        const auto lead = *p++;
        if (lead == 0)
            return false;
        if (lead < 0x80)
            continue;

        int continuations = 0;
        juce::uint32 smallest = 0, value = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            continuations = 1;
            smallest = 0x80;
            value = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuations = 2;
            smallest = 0x800;
            value = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuations = 3;
            smallest = 0x10000;
            value = lead & 0x07u;
        }
        else
        {
            return false; // a continuation byte out of place, an overlong lead (C0, C1) or beyond U+10FFFF
        }

        if (end - p < continuations)
            return false;
        for (int i = 0; i < continuations; ++i)
        {
            const auto next = *p++;
            if ((next & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3fu);
        }

        const bool surrogate = value >= 0xd800 && value <= 0xdfff;
        if (value < smallest || value > 0x10ffff || surrogate)
            return false;
    }
    return true;
}

TextCheck checkText (const void* bytes, size_t size) noexcept
{
    if (bytes == nullptr || size == 0)
        return TextCheck::empty;
    if (size > maxTextBytes)
        return TextCheck::tooLarge;
    if (! isStrictUtf8 (bytes, size))
        return TextCheck::notUtf8;

    // Each nested element costs the parser a level of recursion, and every element opens with
    // a '<', so their count bounds the depth. A document type declaration may define entities,
    // which the parser expands without limit; the plug-in's documents never carry one. Inside an
    // element the parser skips a processing instruction and then steps back before it to read
    // the text that follows, for ever; the plug-in's documents carry one only in front of their
    // element (the XML declaration).
    const auto* text = static_cast<const juce::uint8*> (bytes);
    int openings = 0;
    bool insideTheDocument = false;
    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] != '<')
            continue;
        if (++openings > maxMarkupOpenings)
            return TextCheck::tooManyElements;
        if (size - i >= 9 && isAsciiCaseInsensitiveMatch (text + i, "<!DOCTYPE", 9))
            return TextCheck::documentType;
        const auto next = i + 1 < size ? text[i + 1] : 0;
        if (next == '?' && insideTheDocument)
            return TextCheck::processingInstruction;
        if (next != '?' && next != '!')
            insideTheDocument = true; // an element's tag (or a stray '<', which the parser refuses)
    }

    // Every '&' starts a reference: one of XML's five named ones, or a character reference ("&#"
    // and up to seven decimal digits, or "&#x" and up to six hexadecimal ones, enough for any code
    // point), then a semicolon. The parser steps over whatever character ends a hexadecimal
    // reference's digits, the end of the text included, and reads on past it; it takes everything
    // up to the next semicolon after any other '&' for the name of an entity, and a name that
    // begins with '<' for markup to parse. The plug-in writes only well-formed references.
    for (size_t i = 0; i < size; ++i)
        if (text[i] == '&' && ! isWellFormedReference (text + i, size - i))
            return TextCheck::malformedReference;
    return TextCheck::passed;
}

namespace
{
// The framework's own number reader, which reads these texts again when the values are taken
// in, adds up an exponent's digits in an int: ten or more (after leading zeros) overflow it. A
// double's exponent needs three; five are plenty for any text written by hand.
constexpr int mostExponentDigits = 5;

bool exponentIsShort (const juce::String& text)
{
    const int e = text.indexOfAnyOf ("eE");
    if (e < 0)
        return true;
    auto digits = text.substring (e + 1).trimCharactersAtStart ("+-").trimCharactersAtStart ("0");
    return digits.length() <= mostExponentDigits;
}
} // namespace

std::optional<double> finiteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! exponentIsShort (trimmed))
        return std::nullopt;
    std::istringstream in (trimmed.toStdString());
    in.imbue (std::locale::classic());
    double value = 0.0;
    in >> value;
    if (in.fail() || ! in.eof() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

namespace
{
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    std::vector<juce::String> names;
    names.reserve ((size_t) element.getNumAttributes());
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));
    std::sort (names.begin(), names.end());
    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return true;

    // The text check bounds the depth of this recursion as it bounds the parser's.
    for (const auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child))
            return true;
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> readXml (const void* bytes, size_t size)
{
    if (checkText (bytes, size) != TextCheck::passed)
        return {};
    auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (bytes), (int) size));
    if (xml != nullptr && repeatsAnAttribute (*xml))
        return {};
    return xml;
}

std::unique_ptr<juce::XmlElement> readXml (const juce::String& text)
{
    // A string made from unchecked bytes holds them as they came, so they are checked too.
    const auto* raw = text.toRawUTF8();
    return readXml (raw, std::strlen (raw));
}

std::optional<juce::String> readTextFile (const juce::File& file, size_t maxBytes)
{
    // Only a plain file is opened: a device or a pipe in its place could block or never end.
    std::error_code error;
    const auto path = std::filesystem::u8path (file.getFullPathName().toStdString());
    if (! std::filesystem::is_regular_file (path, error) || error)
        return std::nullopt;

    const auto limit = std::min (maxBytes, maxTextBytes);
    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() > (juce::int64) limit)
        return std::nullopt;

    // One byte more than allowed is asked for, so a file that grew meanwhile is still refused.
    juce::MemoryBlock bytes;
    const auto read = in.readIntoMemoryBlock (bytes, (ssize_t) limit + 1);
    if (read > limit || checkText (bytes.getData(), bytes.getSize()) != TextCheck::passed)
        return std::nullopt;
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

std::unique_ptr<juce::XmlElement> readXmlFromBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    // A length that claims more bytes than exist means the blob is damaged (the framework's own
    // reader would clamp it to the data it has).
    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0 || length > sizeInBytes - 8)
        return {};

    return readXml (juce::addBytesToPointer (data, 8), (size_t) length);
}
} // namespace guardedxml
