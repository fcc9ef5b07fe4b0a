#include "Fonts.h"

#include "HvuiFontData.h"

#include <array>

namespace hvui
{
namespace
{
struct EmbeddedFace
{
    const char* data;
    int size;
    const char* family;
    bool bold;
};

// A typeface made from embedded font data. On Windows the framework registers the data with GDI,
// then opens it by name with no style at normal weight: a bold face loses its "Bold" style, and
// its weight too wherever GDI resolves the name to the family's regular face. Once the data is
// registered, asking GDI for the family in bold finds the embedded bold face.
// `registration` keeps the data registered for as long as the returned face is used.
juce::Typeface::Ptr makeEmbeddedFace (const EmbeddedFace& face, juce::Typeface::Ptr& registration)
{
    registration = juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
#if JUCE_WINDOWS && JUCE_MAJOR_VERSION < 8
    if (face.bold)
        return juce::Typeface::createSystemTypefaceFor (juce::Font (face.family, "Bold", 12.0f));
#endif
    return registration;
}

struct FontSet
{
    std::array<juce::Typeface::Ptr, 4> faces, registrations;
};

const FontSet& fontSet()
{
    // Function-local static: the first caller builds the set, on any thread, exactly once.
    static const FontSet set = [] {
        const std::array<EmbeddedFace, 4> embedded { {
            { HvuiFontData::NotoSansJPRegularLatin_ttf, HvuiFontData::NotoSansJPRegularLatin_ttfSize, "Noto Sans JP", false },
            { HvuiFontData::NotoSansJPBoldLatin_ttf, HvuiFontData::NotoSansJPBoldLatin_ttfSize, "Noto Sans JP", true },
            { HvuiFontData::SpaceGroteskMedium_ttf, HvuiFontData::SpaceGroteskMedium_ttfSize, "Space Grotesk", false },
            { HvuiFontData::SpaceGroteskBold_ttf, HvuiFontData::SpaceGroteskBold_ttfSize, "Space Grotesk", true },
        } };

        FontSet fonts;
        for (size_t i = 0; i < embedded.size(); ++i)
            fonts.faces[i] = makeEmbeddedFace (embedded[i], fonts.registrations[i]);

        return fonts;
    }();

    return set;
}
} // namespace

juce::Typeface::Ptr embeddedTypeface (int index)
{
    if (index < 0 || index >= 4)
        return nullptr;

    return fontSet().faces[(size_t) index];
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float kerning)
{
#if JUCE_MAJOR_VERSION >= 8
    auto options = typeface != nullptr ? juce::FontOptions (typeface) : juce::FontOptions();
    return juce::Font (options.withHeight (height).withKerningFactor (kerning));
#else
    if (typeface == nullptr)
        return juce::Font (height).withExtraKerningFactor (kerning);

    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
#endif
}

juce::Font textFont (float height, bool bold, float kerning)
{
    return makeFont (embeddedTypeface (bold ? 1 : 0), height, kerning);
}

juce::Font displayFont (float height, bool bold, float kerning)
{
    return makeFont (embeddedTypeface (bold ? 3 : 2), height, kerning);
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour colour, float height)
{
    g.setColour (colour);
    g.setFont (textFont (height, false, 0.14f));
    g.drawText (text.toUpperCase(), area, justification, false);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace hvui
