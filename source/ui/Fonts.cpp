#include "Fonts.h"

#include "HvuiFontData.h"

#include <array>

namespace hvui
{
namespace
{
using FontSet = std::array<juce::Typeface::Ptr, 4>;

const FontSet& fontSet()
{
    // Function-local static: the first caller builds the set, on any thread, exactly once.
    static const FontSet set = [] {
        const std::array<std::pair<const char*, int>, 4> files { {
            { HvuiFontData::NotoSansJPRegularLatin_ttf, HvuiFontData::NotoSansJPRegularLatin_ttfSize },
            { HvuiFontData::NotoSansJPBoldLatin_ttf, HvuiFontData::NotoSansJPBoldLatin_ttfSize },
            { HvuiFontData::SpaceGroteskMedium_ttf, HvuiFontData::SpaceGroteskMedium_ttfSize },
            { HvuiFontData::SpaceGroteskBold_ttf, HvuiFontData::SpaceGroteskBold_ttfSize },
        } };

        FontSet faces;
        for (size_t i = 0; i < files.size(); ++i)
            faces[i] = juce::Typeface::createSystemTypefaceFor (files[i].first, (size_t) files[i].second);

        return faces;
    }();

    return set;
}
} // namespace

juce::Typeface::Ptr embeddedTypeface (int index)
{
    if (index < 0 || index >= 4)
        return nullptr;

    return fontSet()[(size_t) index];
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
