/*
 * Paints the product column from fixed offsets: the headings, title and subtitle stack from the
 * top, while the icon and location line hang from the bottom edge. The compact flag tightens only
 * the upper stack.
 */
#include "BrandPanel.h"

#include "Fonts.h"

namespace hvui
{
const char* const BrandPanel::makerLine = "HALVORN PLUGINS";
const char* const BrandPanel::makerWord = "HALVORN";
const char* const BrandPanel::tagline = "IMMERSIVE AUDIO";
const char* const BrandPanel::locationLine = "MADE IN BERGEN, NORWAY";

BrandPanel::BrandPanel (Product productToShow) : product (std::move (productToShow))
{
    setInterceptsMouseClicks (false, false);
}

void BrandPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto F = product.foreground;
    // Text starts at 22, so this width ends at W - 40, ten units short of the vertical rule.
    const auto cw = W - 62.0f;
    const auto left = juce::Justification::centredLeft;

    g.fillAll (product.background);

    g.setColour (F.withAlpha ((juce::uint8) 217));
    g.fillRect (juce::Rectangle<float> (W - 30.0f, 20.0f, 1.4f, H - 40.0f));

    // The maker line runs top to bottom between the rule and the right edge.
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The quarter turn makes local x run down the panel and local y run leftwards, so the
        // 13-unit text height covers W - 22 to W - 9.
        g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated (W - 9.0f, 22.0f));
        g.setColour (F);
        g.setFont (textFont (10.5f, false, 0.28f));
        g.drawText (makerLine, juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 13.0f), left, false);
    }

    // Leaving the block restored the rule's translucent colour, so the full foreground is set
    // again.
    g.setColour (F);
    g.setFont (displayFont (compact ? 25.0f : 29.0f, true, 0.06f));
    g.drawText (makerWord, juce::Rectangle<float> (22.0f, compact ? 20.0f : 26.0f, cw + 10.0f, 34.0f), left, false);

    g.setFont (textFont (10.5f, false, 0.26f));
    g.drawText (tagline, juce::Rectangle<float> (22.0f, compact ? 52.0f : 62.0f, cw, 12.0f), left, false);

    g.fillRect (juce::Rectangle<float> (22.0f, compact ? 74.0f : 86.0f, cw, 1.5f));

    const auto T = compact ? 27.0f : 34.0f;
    const auto top = compact ? 92.0f : 112.0f;
    g.setFont (textFont (T, true, 0.0f));
    g.drawText (product.titleFirst, juce::Rectangle<float> (22.0f, top, cw + 20.0f, 1.2f * T), left, false);

    int lines = 1;
    if (product.titleSecond.isNotEmpty())
    {
        g.drawText (product.titleSecond, juce::Rectangle<float> (22.0f, top + 1.12f * T, cw + 20.0f, 1.2f * T), left,
                    false);
        lines = 2;
    }

    g.setFont (textFont (10.5f, false, 0.12f));
    // The offset follows the title's line count: at full size, two lines put the subtitle at 112 +
    // 76.16 + 10 = 198.16.
    g.drawText (product.subtitle.toUpperCase(),
                juce::Rectangle<float> (22.0f, top + 1.12f * T * (float) lines + 10.0f, cw + 10.0f, 14.0f), left, false);

    // At a height of 360 the icon would start at 210, touching a two-line title's subtitle, which
    // ends near 212.
    if (product.drawIcon && H > 360.0f)
        product.drawIcon (g, { 22.0f, H - 150.0f, 80.0f, 80.0f }, F);

    g.setColour (F);
    g.setFont (textFont (10.5f, false, 0.16f));
    g.drawText (locationLine, juce::Rectangle<float> (22.0f, H - 35.0f, cw + 10.0f, 15.0f), left, false);
}
} // namespace hvui
