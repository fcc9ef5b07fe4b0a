#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>
#include <optional>

// The one way the plug-in parses XML that comes from outside (saved states, stored A/B slots,
// settings files). The framework's parser trusts its text: invalid UTF-8 makes it step
// backwards or past the end of the text and loop forever, a document type declaration with a
// self-referencing entity makes it recurse until the stack overflows, and every nested
// element costs it a level of recursion, a processing instruction followed by text inside an
// element makes it loop forever, and an '&' that starts no well-formed reference can make it step
// over the end of the text (or take what follows for markup and parse that). So the text is checked first and parsed only when it
// passes; otherwise the reader returns nothing.
namespace guardedxml
{
// Far above any document the plug-in writes (its saved state is about 5 KB with 50 elements),
// far below what would make the parser slow or exhaust a host thread's stack.
inline constexpr size_t maxTextBytes = 64 * 1024;
inline constexpr int maxMarkupOpenings = 512;

enum class TextCheck
{
    passed,
    empty,
    tooLarge,
    notUtf8,
    documentType,
    tooManyElements,
    processingInstruction,
    malformedReference,
};

// Strict UTF-8: no stray continuation bytes, no sequences cut short (at the end or by another
// byte), no overlong forms, no surrogates, nothing above U+10FFFF, and no zero bytes.
bool isStrictUtf8 (const void* bytes, size_t size) noexcept;

// Everything the text must pass before it is handed to the parser.
TextCheck checkText (const void* bytes, size_t size) noexcept;

// An attribute's text when the whole of it is one finite number, read with the "C" locale
// whatever the host has set, as the framework writes them; nothing otherwise.
std::optional<double> finiteNumber (const juce::String& text);

// The parsed document, or nullptr when the text fails the check, does not parse, or names an
// attribute twice in one element (not well-formed XML: the framework's parser keeps both, and
// which one a reader sees would depend on how it asks).
std::unique_ptr<juce::XmlElement> readXml (const void* bytes, size_t size);
std::unique_ptr<juce::XmlElement> readXml (const juce::String& text);

// The whole text of a plain file of at most maxBytes (and maxTextBytes) that passes checkText;
// nothing when it is missing, not a plain file, larger, unreadable or fails the check.
std::optional<juce::String> readTextFile (const juce::File& file, size_t maxBytes = maxTextBytes);

// The framework's binary wrapper (juce::AudioProcessor::copyXmlToBinary): the magic number,
// a 4-byte text length that must fit inside the given size, then the text. Reads nothing
// beyond sizeInBytes.
std::unique_ptr<juce::XmlElement> readXmlFromBinary (const void* data, int sizeInBytes);
} // namespace guardedxml
