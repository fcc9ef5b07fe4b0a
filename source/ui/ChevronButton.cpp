#include "ChevronButton.h"

#include "LookAndFeel.h"
#include "Palette.h"

namespace hvui
{
ChevronButton::ChevronButton (const juce::String& name, Direction d) : juce::Button (name), direction (d)
{
    setTitle (name);
}

void ChevronButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    getLookAndFeel().drawButtonBackground (g, *this, Palette::paper, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Drawn with the pen of the frame, a little smaller than the box's text.
    const auto area = getLocalBounds().toFloat().withSizeKeepingCentre (9.0f, 10.0f);
    g.setColour (isEnabled() ? Palette::ink : Palette::muted);
    g.strokePath (chevron (area, direction == Direction::left ? 0.5f : 0.0f),
                  juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}
} // namespace hvui
