#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace hvui
{
// An on/off switch bound to a boolean parameter, drawn as a latching square text button whose
// lit look follows its colour role ("ink", "accent" or "danger").
class Toggle : public juce::ToggleButton
{
public:
    Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
            const juce::String& buttonText, const juce::String& role);
    ~Toggle() override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace hvui
