#include "ResizeGrip.h"

#include "Palette.h"

namespace hvui
{
ResizeGrip::ResizeGrip()
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    setRepaintsOnMouseActivity (true);
    setTitle ("Window size");
    setDescription ("Drag to resize the window");
}

void ResizeGrip::paint (juce::Graphics& g)
{
    if (! isMouseOverOrDragging())
        return;

    // Three diagonal hairlines in the corner, the usual sign of a draggable edge.
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (Palette::inkSoft);
    for (const auto inset : { 0.25f, 0.5f, 0.75f })
        g.drawLine (w * inset, h - 1.5f, w - 1.5f, h * inset, 1.0f);
}

void ResizeGrip::mouseEnter (const juce::MouseEvent&) { repaint(); }
void ResizeGrip::mouseExit (const juce::MouseEvent&) { repaint(); }

void ResizeGrip::mouseDown (const juce::MouseEvent& e)
{
    if (onDragStart != nullptr)
        onDragStart();
    dragStart = e.getScreenPosition().toFloat();
    windowAtStart = getParentComponent() != nullptr ? getParentComponent()->getScreenBounds().toFloat()
                                                    : getScreenBounds().toFloat();
}

void ResizeGrip::mouseDrag (const juce::MouseEvent& e)
{
    if (onDrag != nullptr)
        onDrag (factorFor (e.getScreenPosition().toFloat() - dragStart, windowAtStart));
}

void ResizeGrip::mouseUp (const juce::MouseEvent&)
{
    if (onDragEnd != nullptr)
        onDragEnd();
}

float ResizeGrip::factorFor (juce::Point<float> dragOnScreen, juce::Rectangle<float> startSize)
{
    if (startSize.isEmpty())
        return 1.0f;

    // The corner moves along the window's diagonal when the aspect ratio is kept, so the drag is
    // projected onto that diagonal.
    const auto w = startSize.getWidth(), h = startSize.getHeight();
    return juce::jmax (0.0f, 1.0f + (dragOnScreen.x * w + dragOnScreen.y * h) / (w * w + h * h));
}
} // namespace hvui
