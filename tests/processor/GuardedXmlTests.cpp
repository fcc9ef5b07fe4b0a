/*
 * Feeds good and damaged documents to the guarded XML reader and checks what it accepts. checkText
 * judges the raw bytes and names the reason for a refusal; readXml gives a parsed element or null,
 * and also refuses documents that pass the text check but repeat an attribute. The entry points
 * for binary state, bytes, strings and files are held to the same answers. Valid states are
 * compared with what JUCE itself reads from them, so the guard may refuse text but not alter it.
 */
#include "GuardedXml.h"
#include "StateBlobs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using guardedxml::TextCheck;

// Passes the length along with the pointer, so a zero byte inside the text reaches the check
// instead of ending it.
TextCheck check (const std::string& text) { return guardedxml::checkText (text.data(), text.size()); }
// The wrapper itself is 9 bytes long, which the size limits below build on. The value is not
// escaped, so quotes and ampersands in it act as markup.
std::string valueDocument (const std::string& value) { return "<a v=\"" + value + "\"/>"; }
} // namespace

TEST (GuardedXml, TakesOnlyStrictUtf8)
{
    // The bytes are a std::string because one case holds a zero byte; built from a plain literal
    // it would stop there.
    struct Case { const char* name; std::string bytes; bool strict; };
    // The refused forms sit right beside accepted ones: ED 9F BF is U+D7FF and passes, ED A0 80
    // would be the surrogate U+D800. Overlong forms spell a small code point in too many bytes, as
    // C0 AF does for '/'. A6 keeps the low six bits 0x26, the code of '&'. Some literals are split
    // because a hex or octal escape would otherwise take in the next character.
    const Case cases[] = {
        { "ascii", "0.80", true },
        { "two bytes", "\xc3\xa9", true },
        { "three bytes", "\xe2\x82\xac", true },
        { "four bytes", "\xf0\x9f\x98\x80", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", true },
        { "last before the surrogates", "\xed\x9f\xbf", true },
        { "first after the surrogates", "\xee\x80\x80", true },
        { "byte order mark", "\xef\xbb\xbf", true },
        { "stray continuation byte", "\x80", false },
        { "stray continuation read as '&'", "0.80\xa6", false },
        { "lead byte at the end", "0.8\xc3", false },
        { "three-byte form cut at the end", "\xe2\x82", false },
        { "four-byte form cut at the end", "\xf0\x9f\x98", false },
        { "lead byte before ascii", "\xc3" "A", false },
        { "lead byte before a quote", "\xe2\"A", false },
        { "overlong two-byte form", "\xc0\xaf", false },
        { "overlong two-byte form with C1", "\xc1\xbf", false },
        { "overlong three-byte form", "\xe0\x80\xaf", false },
        { "largest overlong three-byte form", "\xe0\x9f\xbf", false },
        { "overlong four-byte form", "\xf0\x80\x80\xaf", false },
        { "largest overlong four-byte form", "\xf0\x8f\xbf\xbf", false },
        { "high surrogate", "\xed\xa0\x80", false },
        { "low surrogate", "\xed\xbf\xbf", false },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead byte F5", "\xf5\x80\x80\x80", false },
        { "five-byte form", "\xf8\x88\x80\x80\x80", false },
        { "byte FE", "\xfe", false },
        { "byte FF", "\xff", false },
        { "zero byte", std::string ("1\0" "2", 3), false },
    };

    for (const auto& c : cases)
    {
        // Checked on the bare bytes first, then inside a document, where a cut sequence is
        // followed by the closing quote instead of the end of the text.
        EXPECT_EQ (guardedxml::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.strict) << c.name;

        const auto document = valueDocument (c.bytes);
        auto xml = guardedxml::readXml (document.data(), document.size());
        // The null case is recorded without leaving the loop, so the remaining cases still run and
        // a missing element is not dereferenced.
        if (! c.strict)
        {
            EXPECT_EQ (check (document), TextCheck::notUtf8) << c.name;
            EXPECT_EQ (xml, nullptr) << c.name;
        }
        else if (xml == nullptr)
            ADD_FAILURE() << c.name;
        else
            EXPECT_EQ (xml->getStringAttribute ("v"), juce::String (juce::CharPointer_UTF8 (c.bytes.c_str()))) << c.name;
    }
}

TEST (GuardedXml, RefusesOversizedTextDeepMarkupAndDocumentTypes)
{
    // Subtracting the empty wrapper's 9 bytes makes the whole document exactly maxTextBytes long,
    // so one added space is one byte too many.
    const auto largest = valueDocument (std::string (guardedxml::maxTextBytes - valueDocument ("").size(), 'x'));
    // Builds text with `count` '<' characters, for counts from 2 up: count 5 gives three children
    // between <r> and </r>, hence 1 + 3 + 1.
    auto elements = [] (int count) // count openings: the root, its children and its closing tag
    {
        std::string text = "<r>";
        for (int i = 0; i < count - 2; ++i)
            text += "<a/>";
        return text + "</r>";
    };

    // The limits are tried on both sides. Processing instructions pass ahead of the root element
    // but not inside or after it. A numeric reference needs digits, a semicolon and a value up to
    // 0x10FFFF, which is 1114111 in decimal; the longer ones would overflow 32 bits or exceed that
    // range. Named references are the five XML predefines, in lower case.
    const std::pair<std::string, TextCheck> cases[] = {
        { "", TextCheck::empty },
        { largest, TextCheck::passed },
        { largest + " ", TextCheck::tooLarge },
        { elements (guardedxml::maxMarkupOpenings), TextCheck::passed },
        { elements (guardedxml::maxMarkupOpenings + 1), TextCheck::tooManyElements },
        { stateblobs::nestedElements (3000), TextCheck::tooManyElements },
        { stateblobs::selfReferencingEntity + "<PARAMETERS v=\"&a;\"/>", TextCheck::documentType },
        { "<?xml version=\"1.0\"?><!doctype r><r/>", TextCheck::documentType },
        { "<r><!-- a comment --><![CDATA[text]]></r>", TextCheck::passed },
        { "<?xml version=\"1.0\"?>\n<?style sheet?><!-- c --><r/>", TextCheck::passed },
        { "<r><?p?>text</r>", TextCheck::processingInstruction },
        { "<?xml version=\"1.0\"?><r a=\"1\">x<?xml version=\"1.0\"?>\n\"2\"</r>", TextCheck::processingInstruction },
        { "<r/><?p?>", TextCheck::processingInstruction },
        { "<r a=\"&#x41;&#65;&#10;\">&#X42;&amp;</r>", TextCheck::passed },
        { "<r>&#x", TextCheck::malformedReference },
        { "<r>&#x4", TextCheck::malformedReference },
        { "<r a=\"&#x41;&#6", TextCheck::malformedReference },
        { "<r>&#x25<a/>t&#x25;</r>", TextCheck::malformedReference },
        { "<r>&#;&#x;</r>", TextCheck::malformedReference },
        { "<r>&#9999SE;</r>", TextCheck::malformedReference },
        { "<r>&#x10FFFF;&#1114111;</r>", TextCheck::passed },
        { "<r>t&#x2147483647213;r</r>", TextCheck::malformedReference },
        { "<r>&#12345678;</r>", TextCheck::malformedReference },
        { "<r a=\"&lt;&gt;&quot;&apos;\">&amp;</r>", TextCheck::passed },
        { "<r a=\"&am", TextCheck::malformedReference },
        { "<->&<0>&#xB;", TextCheck::malformedReference }, // the parser would parse "<0>&#xB" as markup
        { "<r>a & b</r>", TextCheck::malformedReference },
        { "<r>&unknown;&AMP;</r>", TextCheck::malformedReference },
    };
    // The message is cut to 60 characters because some of the texts are as long as the size limit
    // allows.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (check (text), expected) << text.substr (0, 60);

    // A null pointer counts as empty text even when a length comes with it.
    EXPECT_EQ (guardedxml::checkText (nullptr, 10), TextCheck::empty);
    EXPECT_NE (guardedxml::readXml (largest.data(), largest.size()), nullptr);
}

// XML names each attribute of an element once; the framework's parser keeps a repeated one, and
// readers disagree on which of the two they see. Such a document is no document at all.
TEST (GuardedXml, RefusesAnElementThatNamesAnAttributeTwice)
{
    // A repeat is refused when the two values agree, when other attributes stand between them, and
    // when it sits in a later child. The same name on two different elements is fine.
    const std::pair<std::string, bool> cases[] = {
        { "<r a=\"1\" b=\"2\"><c a=\"1\" b=\"2\"/></r>", true },
        { "<r a=\"1\" a=\"1\"/>", false },
        { "<r a=\"1\" b=\"2\" a=\"3\"/>", false },
        { "<r><c/><c x=\"1\" y=\"2\" z=\"3\" y=\"2\"/></r>", false },
    };
    for (const auto& [text, readable] : cases)
    {
        // The text check passes all four documents: repeated names are found by readXml, so
        // passing checkText alone does not make a document readable.
        EXPECT_EQ (check (text), TextCheck::passed) << text;
        EXPECT_EQ (guardedxml::readXml (text.data(), text.size()) != nullptr, readable) << text;
        EXPECT_EQ (guardedxml::readXml (juce::String (text)) != nullptr, readable) << text;
    }
}

// The reader hands valid text to the framework's parser unchanged: a saved state reads exactly
// as the framework reads it, through every entry point.
TEST (GuardedXml, ReadsValidStatesExactlyAsTheFramework)
{
    juce::MemoryBlock fixture;
    ASSERT_TRUE (juce::File (HOV_STATE_FIXTURE).loadFileAsData (fixture));
    // JUCE's own reading is the reference. Comparing the serialised text covers every element and
    // attribute without listing them.
    const auto expected = juce::AudioProcessor::getXmlFromBinary (fixture.getData(), (int) fixture.getSize());
    ASSERT_NE (expected, nullptr);
    const auto expectedText = expected->toString();
    const auto text = stateblobs::rawText (fixture);

    auto fromBinary = guardedxml::readXmlFromBinary (fixture.getData(), (int) fixture.getSize());
    auto fromBytes = guardedxml::readXml (text.data(), text.size());
    auto fromString = guardedxml::readXml (juce::String::fromUTF8 (text.data(), (int) text.size()));
    const auto file = juce::File::createTempFile ("xml");
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    const auto fileText = guardedxml::readTextFile (file);
    // Deleted before the result is asserted, so a failed read does not leave the temporary file
    // behind.
    file.deleteFile();
    ASSERT_TRUE (fileText.has_value());
    auto fromFile = guardedxml::readXml (*fileText);

    // The list holds plain pointers because an initializer_list cannot hand out unique_ptrs; the
    // four owners outlive the loop.
    for (const auto* xml : { fromBinary.get(), fromBytes.get(), fromString.get(), fromFile.get() })
    {
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->toString(), expectedText);
    }
}

TEST (GuardedXml, RefusesDamagedTextThroughEveryEntryPoint)
{
    juce::MemoryBlock fixture;
    ASSERT_TRUE (juce::File (HOV_STATE_FIXTURE).loadFileAsData (fixture));
    // The same damaged state goes in as binary, bytes, string and file, so no entry point can let
    // through what another refuses.
    const auto damaged = stateblobs::withDamagedRearHighCut (fixture);
    const auto text = stateblobs::rawText (damaged);

    EXPECT_EQ (guardedxml::readXmlFromBinary (damaged.getData(), (int) damaged.getSize()), nullptr);
    EXPECT_EQ (guardedxml::readXml (text.data(), text.size()), nullptr);
    EXPECT_EQ (guardedxml::readXml (juce::String::fromUTF8 (text.data(), (int) text.size())), nullptr);

    const auto file = juce::File::createTempFile ("xml");
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    EXPECT_FALSE (guardedxml::readTextFile (file).has_value());
    // The value alone fills the limit, so with its wrapper the document is 9 bytes over.
    const auto large = valueDocument (std::string (guardedxml::maxTextBytes, 'x'));
    ASSERT_TRUE (file.replaceWithData (large.data(), large.size()));
    EXPECT_FALSE (guardedxml::readTextFile (file).has_value());
    file.deleteFile();
    // With the file gone the result is an empty optional, the same answer as for damaged or
    // oversized text.
    EXPECT_FALSE (guardedxml::readTextFile (file).has_value());
}
