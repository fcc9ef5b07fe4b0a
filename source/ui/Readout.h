#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hvui
{
// A passive value display: large bold value, optional unit and caption, small label. The owner
// assigns the fields and repaints.
class Readout : public juce::Component
{
public:
    explicit Readout (juce::String label);

    void paint (juce::Graphics&) override;

    juce::String label;
    juce::String value { "-" };
    juce::String unit;
    juce::String caption;
    float valueHeight = 34.0f;
    bool showAccentBar = false;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Readout)
};
} // namespace hvui
