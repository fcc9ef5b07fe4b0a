#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace hvui
{
// The knob's slider: dragging with Shift held is six times finer.
class Slider : public juce::Slider
{
public:
    static constexpr int normalDragPixels = 220;
    static constexpr int fineDragPixels = 1320;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void useSensitivityFor (const juce::MouseEvent&);
};

// A labelled rotary control bound to one parameter: editable value box under the dial, Shift for
// fine drags, double-click (or Alt-click) back to the parameter's default.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& label,
          juce::String unitSuffix);
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The font the caption under the dial is drawn with: the kit's caption font, its letter
    // spacing tightened only as far as a label too long for the knob needs to fit.
    juce::Font captionFont() const;

    const juce::String label;
    Slider slider;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace hvui
