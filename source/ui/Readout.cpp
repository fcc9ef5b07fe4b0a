/*
 * Draws a value display from the bottom up: the label takes the lowest 18 pixels, the caption the
 * 18 above, and the value with its unit whatever height remains. At a height of 100 the value area
 * is 0 to 64, the caption 64 to 82 and the label 82 to 100. The same value and unit also form the
 * text for screen readers.
 */
#include "Readout.h"

#include "Accessibility.h"
#include "Fonts.h"
#include "LookAndFeel.h"
#include "Palette.h"

namespace hvui
{
Readout::Readout (juce::String labelText) : label (std::move (labelText)) {}

std::unique_ptr<juce::AccessibilityHandler> Readout::createAccessibilityHandler()
{
    // The lambda reads the fields when it is called, so it gives their current text; label and
    // caption are not part of it.
    return makeValueDisplayHandler (*this, juce::AccessibilityRole::staticText,
                                    [this] { return unit.isEmpty() ? value : value + " " + unit; });
}

void Readout::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    const auto labelHeight = juce::jmin (H, 18.0f);
    drawCaption (g, label, { 0.0f, H - labelHeight, W, labelHeight }, juce::Justification::centredLeft,
                 Palette::inkSoft, 11.5f);

    // The caption row is kept even when empty, so the value does not jump when one appears.
    const auto rest = H - labelHeight;
    // Too little height costs the value first: at 30 pixels the label takes 18, the caption row 12
    // and the value area none.
    const auto captionHeight = juce::jmin (rest, 18.0f);
    const auto valueAreaHeight = rest - captionHeight;

    if (caption.isNotEmpty())
    {
        g.setColour (Palette::inkSoft);
        g.setFont (displayFont (12.5f, false, 0.0f));
        g.drawText (caption, juce::Rectangle<float> (0.0f, rest - captionHeight, W, captionHeight),
                    juce::Justification::centredLeft, false);
    }

    // The measured width places both the unit and the accent bar, so it must come from the font
    // the value is drawn with.
    const auto valueFont = displayFont (valueHeight, true, 0.0f);
    const auto valueWidth = textWidth (valueFont, value);
    g.setColour (Palette::ink);
    g.setFont (valueFont);
    g.drawText (value, juce::Rectangle<float> (0.0f, 0.0f, W, valueAreaHeight), juce::Justification::bottomLeft,
                false);

    if (unit.isNotEmpty())
    {
        g.setColour (Palette::inkSoft);
        g.setFont (displayFont (13.5f, false, 0.0f));
        const auto x = valueWidth + 6.0f;
        // The smaller unit text is lifted by 12% of the value height, about 4 pixels at 34, to sit
        // near the value's baseline.
        g.drawText (unit,
                    juce::Rectangle<float> (x, 0.0f, juce::jmax (0.0f, W - x),
                                            juce::jmax (0.0f, valueAreaHeight - 0.12f * valueHeight)),
                    juce::Justification::bottomLeft, false);
    }

    if (showAccentBar)
    {
        if (auto* kit = kitLookAndFeel (*this))
            g.setColour (kit->getAccentColour());

        // The bar lies in the top of the caption row, as wide as the value but never wider than
        // the component.
        g.fillRect (juce::Rectangle<float> (0.0f, valueAreaHeight + 1.0f, juce::jmin (W, valueWidth), 3.0f));
    }
}
} // namespace hvui
