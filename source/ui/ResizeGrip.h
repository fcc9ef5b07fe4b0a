#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace hvui
{
// The window's bottom-right corner: dragging it asks the owner to grow or shrink the whole
// window by a factor. The drag is measured on the screen, so it stays right while the window,
// and the grip with it, is rescaled under the pointer. Its hairlines show only under the pointer.
class ResizeGrip : public juce::Component
{
public:
    ResizeGrip();

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onDragStart;
    // The size the drag asks for, as a factor of the window's size when the drag began.
    std::function<void (float factor)> onDrag;
    // The drag is over: the last factor stands.
    std::function<void()> onDragEnd;

    // The factor a drag by (dx, dy) screen pixels asks of a window that was `startSize` large on
    // the screen, the drag projected onto the window's diagonal.
    static float factorFor (juce::Point<float> dragOnScreen, juce::Rectangle<float> startSize);

private:
    juce::Point<float> dragStart;
    juce::Rectangle<float> windowAtStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizeGrip)
};
} // namespace hvui
