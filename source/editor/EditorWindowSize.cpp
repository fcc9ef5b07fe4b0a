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
}

void HalvornOrielVaultEditor::showScale (float scale, bool userAsked)
{
    displayedScale = scale;
    userAskedForSize = userAsked;

    // The framework's host-scale transform carries the whole factor, so the layout and painting
    // stay at the designed size and the host's wrapper sizes its frame from the transformed bounds.
    juce::AudioProcessorEditor::setScaleFactor (hostDisplayScale * displayedScale);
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
    menu.setLookAndFeel (&lookAndFeel);
    const auto& steps = windowscale::steps;
    for (size_t i = 0; i < steps.size(); ++i)
        menu.addItem ((int) i + 1, windowscale::percentText (steps[i]), true,
                      std::abs (steps[i] - displayedScale) < 0.005f);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sizeButton),
                        [safe = juce::Component::SafePointer<HalvornOrielVaultEditor> (this)] (int item)
                        {
                            if (safe != nullptr && item >= 1 && item <= (int) windowscale::steps.size())
                                safe->chooseScale (windowscale::steps[(size_t) item - 1]);
                        });
}
