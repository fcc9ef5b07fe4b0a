#include "PluginEditor.h"

#include "PluginProcessor.h"

#include <cmath>

void HalvornOrielVaultEditor::wireWindowSize()
{
    sizeButton.setTooltip ("Window size: 75 % to 200 % (or drag the bottom-right corner)");
    sizeButton.onClick = [this] { showSizeMenu(); };

    resizeGrip.onDragStart = [this] { scaleAtDragStart = displayedScale; };
    resizeGrip.onDrag = [this] (float factor)
    {
        userScale = windowscale::snappedToStep (scaleAtDragStart * factor);
        showScale (userScale, true);
    };
    resizeGrip.onDragEnd = [this] { rememberChosenScale(); };

    defaultScaleWrite.call = [this] { rememberChosenScale(); };
}

juce::Point<int> HalvornOrielVaultEditor::designedSize() const noexcept
{
    return expanded ? juce::Point<int> (detailWidth, detailHeight) : juce::Point<int> (compactWidth, compactHeight);
}

void HalvornOrielVaultEditor::showScale (float scale, bool userAsked)
{
    displayedScale = scale;
    userAskedForSize = userAsked;

    // The framework's host-scale transform carries the whole factor, so the layout and painting
    // stay at the designed size and the host's wrapper sizes its frame from the transformed bounds.
    juce::AudioProcessorEditor::setScaleFactor (hostDisplayScale * displayedScale);
    updateHostFrameLimits();
}

void HalvornOrielVaultEditor::updateHostFrameLimits()
{
    // The framework's wrapper measures a size the host proposes through the window's transform, so
    // the limits are in the window's own units: the designed width times the limit over the shown
    // scale (the host's scale is in the transform on both sides), rounded inwards. The heights
    // follow from the widths through the aspect, rounded outwards, so they never bind first and
    // cost the width a unit of rounding.
    const auto designed = designedSize().toFloat();
    const auto aspect = designed.x / designed.y;
    constexpr float roundingSlack = 1.0e-3f;
    const auto minimumWidth = std::ceil (designed.x * windowscale::smallest / displayedScale - roundingSlack);
    const auto maximumWidth = std::floor (designed.x * windowscale::largest / displayedScale + roundingSlack);
    hostFrameLimits.setSizeLimits ((int) minimumWidth, (int) std::floor (minimumWidth / aspect + roundingSlack),
                                   (int) maximumWidth, (int) std::ceil (maximumWidth / aspect - roundingSlack));
    hostFrameLimits.setFixedAspectRatio ((double) designed.x / (double) designed.y);
}

bool HalvornOrielVaultEditor::followHostFrame()
{
    const auto designed = designedSize();
    const auto offBy = juce::Point<int> (getWidth(), getHeight()) - designed;
    if (offBy == juce::Point<int>())
        return false;

    // A host that hands the scaled window's size back rounds it through the scale; a pixel off the
    // designed size is that rounding, not a new size, and the layout keeps its designed size.
    if (isTransformed() && std::abs (offBy.x) <= 1 && std::abs (offBy.y) <= 1)
    {
        setSize (designed.x, designed.y);
        return true;
    }

    // Without a frame around it (a host-less driver) the window is laid out at the size it is given.
    const auto* frame = getParentComponent();
    if (frame == nullptr)
        return false;

    // The frame's own pixels, not the window's rounded units, say how large it now is. The smaller
    // of the two factors keeps the aspect and the whole window inside the frame.
    const auto designedInFrame = designed.toFloat() * hostDisplayScale;
    const auto factor = juce::jmin ((float) frame->getWidth() / designedInFrame.x,
                                    (float) frame->getHeight() / designedInFrame.y);

    setSize (designed.x, designed.y);
    userScale = windowscale::limited (factor);
    showScale (userScale, true);
    processor.uiScale = userScale;
    defaultScaleWrite.startTimer (frameSettleMs);
    return true;
}

void HalvornOrielVaultEditor::chooseScale (float scale)
{
    userScale = windowscale::limited (scale);
    showScale (userScale, true);
    rememberChosenScale();
}

void HalvornOrielVaultEditor::rememberChosenScale()
{
    processor.uiScale = userScale;
    windowscale::writeDefaultScale (scaleSettingsFile, userScale);
}

void HalvornOrielVaultEditor::setScaleFactor (float newHostScale)
{
    hostDisplayScale = std::isfinite (newHostScale) && newHostScale > 0.0f ? newHostScale : 1.0f;
    showScale (userScale, false);
    fitToScreen();
}

void HalvornOrielVaultEditor::fitToScreen()
{
    if (getPeer() == nullptr)
        return;

    // The host puts its own frame and title bar around the window: room is left for them.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        fitToArea (display->userArea.withTrimmedTop (hostFrameAllowance.y).reduced (hostFrameAllowance.x, 0));
}

void HalvornOrielVaultEditor::fitToArea (juce::Rectangle<int> usableArea)
{
    // A size the user has just picked stands, even beyond the screen.
    if (userAskedForSize)
        return;

    const auto fitted = windowscale::fittedToArea (userScale, displayedScale, getScreenBounds(), usableArea);
    if (std::abs (fitted - displayedScale) > 1.0e-4f)
        showScale (fitted, false);
}

void HalvornOrielVaultEditor::parentHierarchyChanged()
{
    // The screen is known only once the host has put the window on one; fitting waits until the
    // host has finished placing it.
    if (getPeer() == nullptr)
        return;

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<HalvornOrielVaultEditor> (this)]
    {
        if (safe != nullptr)
            safe->fitToScreen();
    });
}

void HalvornOrielVaultEditor::showSizeMenu()
{
    juce::PopupMenu menu;
    const auto& steps = windowscale::steps;
    for (size_t i = 0; i < steps.size(); ++i)
        menu.addItem ((int) i + 1, windowscale::percentText (steps[i]), true,
                      std::abs (steps[i] - displayedScale) < 0.005f);

    hvui::showMenu (std::move (menu), sizeButton, *this,
                    [safe = juce::Component::SafePointer<HalvornOrielVaultEditor> (this)] (int item)
                    {
                        if (safe != nullptr && item >= 1 && item <= (int) windowscale::steps.size())
                            safe->chooseScale (windowscale::steps[(size_t) item - 1]);
                    });
}
