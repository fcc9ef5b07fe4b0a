#pragma once

#include "Product.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace hvui
{
// The coloured column at the left of the window: maker, product title, subtitle and icon. It
// takes no clicks, so it never steals them from what lies under it.
class BrandPanel : public juce::Component
{
public:
    explicit BrandPanel (Product product);

    void paint (juce::Graphics&) override;

    static const char* const makerLine;
    static const char* const makerWord;
    static const char* const tagline;
    static const char* const locationLine;

    const Product product;
    bool compact = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandPanel)
};
} // namespace hvui
