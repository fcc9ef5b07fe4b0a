#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hvui
{
// The embedded font set, in this order: Noto Sans JP Regular, Noto Sans JP Bold (both a Latin
// subset), Space Grotesk Medium, Space Grotesk Bold. Made once, on first use, and kept until the
// module unloads. Returns null for an index outside 0..3.
juce::Typeface::Ptr embeddedTypeface (int index);

// Body text: Noto Sans JP. Kerning is extra space between characters as a fraction of the height.
juce::Font textFont (float height, bool bold, float kerning);

// Numbers, buttons and headline words: Space Grotesk.
juce::Font displayFont (float height, bool bold, float kerning);

// A caption: upper-cased text in the regular text face, kerning 0.14, never ellipsised.
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour colour, float height);

// A font on the given typeface; the one place that knows how each framework version builds one.
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float kerning);

// Width of the text's bounding box (trailing spaces included) when laid out in one line.
float textWidth (const juce::Font& font, const juce::String& text);
} // namespace hvui
