#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace hvui
{
// Everything product-specific the brand panel shows.
struct Product
{
    juce::Colour background;    // the brand colour: the panel's fill
    juce::Colour foreground;    // texts, rules and icon on that fill
    juce::String titleFirst;
    juce::String titleSecond;   // second title line; skipped when empty
    juce::String subtitle;      // drawn upper-cased
    std::function<void (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour)> drawIcon;
};
} // namespace hvui
