#pragma once

#include "ComponentImages.h"
#include "Hvui.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kittest
{
// The look-and-feel the editor installs: brand accent, paper text on it. Declared before any
// component in a test so it outlives them.
struct EditorLookAndFeel : hvui::LookAndFeel
{
    EditorLookAndFeel() : hvui::LookAndFeel (hvui::Palette::accent, hvui::Palette::paper) {}
};

using componentimages::channelDistance;
using componentimages::render;

// Colour only: on a transparent ground, text pixels keep the text colour and vary in alpha.
inline int rgbDistance (juce::Colour a, juce::Colour b)
{
    return channelDistance (a.withAlpha ((juce::uint8) 255), b.withAlpha ((juce::uint8) 255));
}

inline juce::String hex (juce::Colour c) { return c.toDisplayString (true); }

// Exact up to the renderer's rounding.
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << hex (actual) << ", expected "
                                         << hex (expected);
}

// The pixel of an area that differs most from a ground colour: for text, a fully inked pixel.
inline juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    juce::Colour best = ground;
    int bestDistance = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto d = channelDistance (c, ground);
            if (d > bestDistance)
            {
                bestDistance = d;
                best = c;
            }
        }
    return best;
}

inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}

// Writes an image for a person to look at when HVUI_TEST_IMAGES names a folder.
inline void saveForReview (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HVUI_TEST_IMAGES", {});
    if (folder.isEmpty())
        return;

    juce::File file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace kittest
