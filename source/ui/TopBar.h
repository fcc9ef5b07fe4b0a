#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hvui
{
// The strip across the top of the window: a left slot, the A/B compare buttons, COPY, an optional
// tool slot, a status text, a right slot and DETAIL at the right edge. It only lays these out and
// draws the status; the owner wires the buttons and fills the slots.
class TopBar : public juce::Component
{
public:
    TopBar();

    void paint (juce::Graphics&) override;
    void resized() override;

    // Repaints only when the text or the flag changed, so idle timer ticks cost nothing.
    void setStatus (const juce::String& text, bool highlighted);

    // 0 lights A, 1 lights B, anything else neither.
    void setSelectedSlot (int slot);

    juce::TextButton aButton { "A" };
    juce::TextButton bButton { "B" };
    juce::TextButton copyButton { "COPY" };
    juce::TextButton detailButton { "DETAIL" };

    // Owned by the owner, which adds them as visible children and calls resized().
    juce::Component* leftSlot = nullptr;
    // Optional small buttons at the right end of the left slot's room (the preset arrows), a gap
    // after the slot and sharing their middle hairline as A and B do; the left slot then takes
    // what they leave.
    juce::Component* leftSlotPrevious = nullptr;
    juce::Component* leftSlotNext = nullptr;
    static constexpr int leftSlotArrowWidth = 22;
    static constexpr int leftSlotArrowGap = 4;
    juce::Component* rightSlot = nullptr;
    // An optional small button right of COPY (the editor's SIZE menu); without it the row is as before.
    juce::Component* toolSlot = nullptr;
    static constexpr int toolSlotWidth = 48;

    juce::String statusText;
    bool statusHighlighted = false;
    juce::Rectangle<int> statusArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
} // namespace hvui
