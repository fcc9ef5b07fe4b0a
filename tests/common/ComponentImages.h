#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Pixel checks of components without a window.
namespace componentimages
{
// Paints a component and its children into a transparent image at 1:1 scale.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// The largest difference of one channel (alpha included) between two colours, 0..255.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}
} // namespace componentimages
