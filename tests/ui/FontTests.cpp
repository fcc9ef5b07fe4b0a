#include "KitTestSupport.h"

using namespace kittest;

namespace
{
TEST (KitFonts, FourFacesComeFromTheEmbeddedDataInOrder)
{
    struct Face
    {
        const char* family;
        bool bold;
    };
    const Face faces[] = { { "Noto Sans JP", false }, { "Noto Sans JP", true },
                           { "Space Grotesk", false }, { "Space Grotesk", true } };

    // On a machine without the families installed, a typeface with their name can only have
    // come from the module's own data.
    const auto installed = juce::Font::findAllTypefaceNames();

    for (int i = 0; i < 4; ++i)
    {
        const auto face = hvui::embeddedTypeface (i);
        ASSERT_NE (face, nullptr) << i;
        EXPECT_TRUE (face->getName().startsWith (faces[i].family)) << i << ": " << face->getName();
        EXPECT_EQ (face->getStyle() == "Bold", faces[i].bold) << i << ": " << face->getStyle();
        EXPECT_EQ (face, hvui::embeddedTypeface (i)) << "made once, then reused";

    }

    EXPECT_EQ (hvui::embeddedTypeface (4), nullptr);
    EXPECT_EQ (hvui::embeddedTypeface (-1), nullptr);

    for (const auto& name : installed)
        if (name.startsWith ("Noto Sans JP") || name.startsWith ("Space Grotesk"))
            GTEST_SKIP() << name << " is installed here, so the face names cannot prove where the faces came from";
}

// How heavy the text in an area is drawn: its coverage over the box its ink spans, which does not
// change with the size a platform's font metrics happen to draw it at.
double inkWeight (const juce::Image& image, juce::Rectangle<int> area)
{
    double ink = 0.0;
    juce::Rectangle<int> inked;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto alpha = image.getPixelAt (x, y).getAlpha(); alpha > 0)
            {
                ink += alpha / 255.0;
                inked = inked.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });
            }
    return inked.isEmpty() ? 0.0 : ink / (double) (inked.getWidth() * inked.getHeight());
}

// Bold text must draw with the embedded bold faces wherever the module runs (some platforms
// open embedded faces by name and would hand back the regular face). The reference is the same
// drawing made on Linux; the regular faces, drawn alike, show how far off a wrong face lands.
TEST (KitFonts, BoldTextWeighsLikeTheLinuxReference)
{
    const juce::Rectangle<int> rows[] = { { 0, 0, 360, 36 }, { 0, 36, 360, 36 } };
    auto draw = [&] (bool bold)
    {
        juce::Image image (juce::Image::ARGB, 360, 72, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (hvui::textFont (22.0f, bold, 0.0f));
        g.drawText ("CLASSIC CONCERT HALL", rows[0].toFloat(), juce::Justification::centredLeft, false);
        g.setFont (hvui::displayFont (22.0f, bold, 0.0f));
        g.drawText ("CATHEDRAL 7.1.4", rows[1].toFloat(), juce::Justification::centredLeft, false);
        return image;
    };
    const auto bold = draw (true), regular = draw (false);
    saveForReview (bold, "bold-text");

    const auto reference = juce::ImageFileFormat::loadFrom (juce::File (HOV_BOLD_TEXT_REFERENCE));
    ASSERT_EQ (reference.getBounds(), bold.getBounds()) << "reference " << HOV_BOLD_TEXT_REFERENCE;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.getY() == 0 ? "text face" : "display face");
        const auto expected = inkWeight (reference, row);
        EXPECT_NEAR (inkWeight (bold, row) / expected, 1.0, 0.06);
        // Noto Sans JP Regular weighs about 0.68 of its bold, Space Grotesk Medium about 0.83.
        EXPECT_LT (inkWeight (regular, row) / expected, 0.88) << "the regular face must be told apart";
    }
}

TEST (KitFonts, FontMakersPickTheFaceHeightAndKerning)
{
    struct Case
    {
        juce::Font font;
        int face;
        float height, kerning;
    };
    hvui::LookAndFeel laf (hvui::Palette::accent, hvui::Palette::paper);
    juce::TextButton button;
    juce::ComboBox box;

    const Case cases[] = {
        { hvui::textFont (11.5f, false, 0.14f), 0, 11.5f, 0.14f },
        { hvui::textFont (34.0f, true, 0.0f), 1, 34.0f, 0.0f },
        { hvui::displayFont (12.5f, false, 0.0f), 2, 12.5f, 0.0f },
        { hvui::displayFont (29.0f, true, 0.06f), 3, 29.0f, 0.06f },
        { laf.getTextButtonFont (button, 30), 2, 13.0f, 0.06f },
        { laf.getPopupMenuFont(), 0, 14.5f, 0.0f },
        { laf.getComboBoxFont (box), 0, 14.0f, 0.0f },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (c.font.getTypefacePtr(), hvui::embeddedTypeface (c.face)) << i;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << i;
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning) << i;
    }
}

// The outline a font draws for one character, as the framework lays it out for drawing.
juce::String outlineOf (const juce::Font& font, juce::juce_wchar character)
{
    juce::GlyphArrangement line;
    line.addLineOfText (font, juce::String::charToString (character), 0.0f, 0.0f);
    juce::Path path;
    line.createPath (path);
    return path.toString();
}

TEST (KitFonts, EmbeddedFacesCoverTheKitsTexts)
{
    // The subtitle's middle dots, the readout's em dash and the ellipsis must not fall back to
    // the missing glyph: a box in some faces, a blank in others. A noncharacter, which no font
    // maps, shows what the missing glyph looks like.
    const juce::String text = juce::CharPointer_UTF8 ("Zone reverb \xc2\xb7 7.1.4 \xe2\x80\x94 \xe2\x80\xa6");
    constexpr juce::juce_wchar unmapped = 0xffff;

    for (int i = 0; i < 4; ++i)
    {
        const auto font = hvui::makeFont (hvui::embeddedTypeface (i), 40.0f, 0.0f);
        const auto missingGlyph = outlineOf (font, unmapped);

        for (int k = 0; k < text.length(); ++k)
        {
            if (juce::CharacterFunctions::isWhitespace (text[k]))
                continue;

            const auto outline = outlineOf (font, text[k]);
            EXPECT_FALSE (outline.isEmpty()) << "face " << i << " draws nothing for character " << k;
            EXPECT_NE (outline, missingGlyph) << "face " << i << " has no glyph for character " << k;
        }
    }
}

TEST (KitFonts, CaptionIsUpperCasedAndTextWidthGrowsWithKerning)
{
    const auto plain = hvui::textWidth (hvui::textFont (12.0f, false, 0.0f), "Decay");
    const auto spaced = hvui::textWidth (hvui::textFont (12.0f, false, 0.14f), "Decay");
    EXPECT_GT (plain, 20.0f);
    EXPECT_NEAR (spaced - plain, 5 * 12.0f * 0.14f, 1.0f);

    juce::Image lower (juce::Image::ARGB, 120, 20, true), upper (juce::Image::ARGB, 120, 20, true);
    {
        juce::Graphics g (lower);
        hvui::drawCaption (g, "Pre-Delay", { 0, 0, 120, 20 }, juce::Justification::centred, hvui::Palette::ink, 11.5f);
    }
    {
        juce::Graphics g (upper);
        g.setColour (hvui::Palette::ink);
        g.setFont (hvui::textFont (11.5f, false, 0.14f));
        g.drawText ("PRE-DELAY", juce::Rectangle<float> (0, 0, 120, 20), juce::Justification::centred, false);
    }

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (lower.getPixelAt (x, y).getARGB(), upper.getPixelAt (x, y).getARGB()) << x << ", " << y;
}
} // namespace
