#include "Toggle.h"

#include "ColourRole.h"

namespace hvui
{
Toggle::Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                const juce::String& buttonText, const juce::String& role)
    : juce::ToggleButton (buttonText)
{
    setRole (*this, role);

    auto* parameter = state.getParameter (parameterID);
    setTooltip (buttonText + "  |  " + (parameter != nullptr ? parameter->getName (80) : juce::String()));
    // A screen reader names the switch by its parameter (its text otherwise) and says On or Off.
    if (parameter != nullptr)
        setTitle (parameter->getName (1024));

    // Inert for an unknown ID: the button still latches, bound to nothing.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterID, *this);
}

Toggle::~Toggle() = default;
} // namespace hvui
