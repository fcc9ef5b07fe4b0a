#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace hvui
{
// A flat level bar in a hairline frame. No ballistics: it shows exactly the value its owner last
// wrote, and the owner repaints it.
class BarMeter : public juce::Component
{
public:
    enum Orientation
    {
        vertical = 0,      // grows from the bottom
        horizontal = 1,    // grows from the left
        bipolar = 2        // horizontal, grows from the position of zero
    };

    // The range may descend (e.g. 0 to -12 for gain reduction); the two ends must differ.
    BarMeter (int orientation, float minimum, float maximum);

    void paint (juce::Graphics&) override;

    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }

    int orientation;
    float value = -1000.0f;
    float markerValue = 0.0f;
    bool showMarker = false;
    juce::Colour colour;    // transparent: the look-and-feel's accent

    // The value as a screen reader says it; without one, the number with one decimal.
    std::function<juce::String (float)> valueText;

private:
    const float minimum;
    const float maximum;

    float proportionOf (float v) const;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarMeter)
};
} // namespace hvui
