#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hvui
{
// A small square button with a thin chevron, framed like the kit's text buttons: paper with an
// ink hairline, washed with the accent under the pointer and more while pressed. Screen readers
// know it by its title (setTitle); the owner wires onClick.
class ChevronButton : public juce::Button
{
public:
    enum class Direction
    {
        left,
        right
    };

    ChevronButton (const juce::String& name, Direction direction);

    const Direction direction;

private:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChevronButton)
};
} // namespace hvui
