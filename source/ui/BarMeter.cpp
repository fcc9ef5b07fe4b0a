/*
 * Draws a value as a filled bar and offers the same value to screen readers as text. Painting maps
 * the value, the zero point and the marker through one clamped proportion, so all three share the
 * range and its direction.
 */
#include "BarMeter.h"

#include "Accessibility.h"
#include "ExactlyEqual.h"
#include "LookAndFeel.h"
#include "Palette.h"

namespace hvui
{
BarMeter::BarMeter (int orientationCode, float minimumValue, float maximumValue)
    : orientation (orientationCode), minimum (minimumValue), maximum (maximumValue)
{
}

std::unique_ptr<juce::AccessibilityHandler> BarMeter::createAccessibilityHandler()
{
    return makeValueDisplayHandler (*this, juce::AccessibilityRole::progressBar, [this] {
        return valueText != nullptr ? valueText (value) : juce::String (value, 1);
    });
}

float BarMeter::proportionOf (float v) const
{
    const auto span = maximum - minimum;
    if (exactlyEqual (span, 0.0f))
        return 0.0f;

    // A descending range works because both signs cancel: from 0 to -12, a value of -3 gives -3 /
    // -12 = 0.25.
    return juce::jlimit (0.0f, 1.0f, (v - minimum) / span);
}

void BarMeter::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto W1 = juce::jmax (0.0f, W - 1.4f), H1 = juce::jmax (0.0f, H - 1.4f);
    const juce::Rectangle<float> frame (0.7f, 0.7f, W1, H1);

    g.setColour (Palette::paper);
    g.fillRect (frame);

    const auto p = proportionOf (value);
    const auto iw = juce::jmax (0.0f, W1 - 2.8f), ih = juce::jmax (0.0f, H1 - 2.8f);
    // The 0.7 frame offset plus its 1.4 stroke, so the fill starts at the stroke's inner edge.
    constexpr float inset = 2.1f;

    if (! colour.isTransparent())
        g.setColour (colour);
    else if (auto* kit = kitLookAndFeel (*this))
        g.setColour (kit->getAccentColour());
    else
        g.setColour (Palette::ink);

    if (orientation == vertical)
    {
        // y grows downwards, so the top edge moves up as the bar fills.
        const auto fh = juce::jmin (ih, ih * p);
        g.fillRect (juce::Rectangle<float> (inset, inset + ih - fh, iw, fh));
    }
    else if (orientation == horizontal)
    {
        g.fillRect (juce::Rectangle<float> (inset, inset, juce::jmin (iw, iw * p), ih));
    }
    else
    {
        // With a range of -12 to 12, zero sits at 0.5; a value of 6 fills 0.5 to 0.75, and -6
        // fills 0.25 to 0.5.
        const auto z = proportionOf (0.0f);
        const auto from = inset + iw * juce::jmin (p, z), to = inset + iw * juce::jmax (p, z);
        g.fillRect (juce::Rectangle<float> (from, inset, to - from, ih));

        g.setColour (Palette::ink);
        g.fillRect (juce::Rectangle<float> (inset + iw * z - 0.5f, -2.3f, 1.0f, H1 + 6.0f));
    }

    g.setColour (Palette::ink);
    g.drawRect (frame, 1.4f);

    if (showMarker)
    {
        const auto m = proportionOf (markerValue);

        if (orientation == vertical)
            g.fillRect (juce::Rectangle<float> (-4.3f, 0.7f + H1 - H1 * m - 1.0f, W1 + 10.0f, 2.0f));
        else
            g.fillRect (juce::Rectangle<float> (0.7f + W1 * m - 1.0f, -4.3f, 2.0f, H1 + 10.0f));
    }
}
} // namespace hvui
