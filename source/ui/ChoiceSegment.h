#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace hvui
{
// A row of adjoining buttons, one per choice of a choice parameter; exactly the current choice is
// lit, and clicking a segment selects its choice.
class ChoiceSegment : public juce::Component
{
public:
    // Empty choices: the parameter's own choice names are used.
    ChoiceSegment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                   juce::StringArray choices);
    ~ChoiceSegment() override;

    void resized() override;

    juce::OwnedArray<juce::TextButton> segments;

private:
    void showChoice (float value);
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceSegment)
};
} // namespace hvui
