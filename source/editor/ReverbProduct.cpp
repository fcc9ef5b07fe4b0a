/*
 * Supplies the plug-in's name, colours and icon as one record, which carries the drawing function
 * along for its user to call.
 */
#include "ReverbProduct.h"

#include "Palette.h"

#include <cmath>

void drawDecayIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto baseline = y + 0.55f * h;

    g.setColour (colour);
    g.fillEllipse (x + 4.0f - 4.5f, baseline - 4.5f, 9.0f, 9.0f);
    g.fillRect (juce::Rectangle<float> (x + 12.0f, baseline - 0.9f, 0.88f * w, 1.8f));

    // Each bar is 0.78 times as high as the last: 18, 14.04, 10.95 and so on to about 4.05,
    // centred on the baseline.
    for (int k = 0; k < 7; ++k)
    {
        const auto barHeight = 18.0f * std::pow (0.78f, (float) k);
        g.fillRect (juce::Rectangle<float> (x + (0.22f + 0.11f * (float) k) * w, baseline - barHeight / 2.0f, 1.6f,
                                            barHeight));
    }
}

hvui::Product reverbProduct()
{
    hvui::Product product;
    product.background = hvui::Palette::accent;
    product.foreground = hvui::Palette::paper;
    product.titleFirst = "Oriel";
    product.titleSecond = "Vault";
    // The bytes c2 b7 are a middle dot in UTF-8, hence the explicit encoding.
    product.subtitle = juce::String (juce::CharPointer_UTF8 ("Zone reverb \xc2\xb7 7.1.4 \xc2\xb7 binaural"));
    product.drawIcon = drawDecayIcon;
    return product;
}
