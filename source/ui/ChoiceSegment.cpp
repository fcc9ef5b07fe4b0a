#include "ChoiceSegment.h"

#include "Accessibility.h"
#include "ColourRole.h"
#include "LitState.h"

#include <cmath>

namespace hvui
{
ChoiceSegment::ChoiceSegment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                              juce::StringArray choices)
{
    auto* parameter = state.getParameter (parameterID);

    if (choices.isEmpty())
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            choices = choice->choices;

    const auto parameterName = parameter != nullptr ? parameter->getName (80) : juce::String();
    if (parameter != nullptr)
        setTitle (parameter->getName (1024));

    for (int i = 0; i < choices.size(); ++i)
    {
        auto* segment = segments.add (new juce::TextButton (choices[i].toUpperCase()));
        setRole (*segment, "accent");
        // The lit segment follows the parameter only.
        segment->setClickingTogglesState (false);
        // Checkable for screen readers, which then say whether this choice is the lit one.
        segment->setToggleable (true);
        segment->setTitle (getTitle() + " " + choices[i]);
        segment->setTooltip (parameterName + "  |  " + choices[i]);
        segment->onClick = [this, i] {
            // One complete gesture; the attachment skips it when the value is already i.
            if (attachment != nullptr)
                attachment->setValueAsCompleteGesture ((float) i);
        };
        addAndMakeVisible (segment);
    }

    // Without a parameter the row still draws but is bound to nothing.
    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float value) { showChoice (value); }, nullptr);
        attachment->sendInitialUpdate();
    }
}

ChoiceSegment::~ChoiceSegment() = default;

std::unique_ptr<juce::AccessibilityHandler> ChoiceSegment::createAccessibilityHandler()
{
    return makeValueDisplayHandler (*this, juce::AccessibilityRole::group, [this] {
        for (auto* segment : segments)
            if (segment->getToggleState())
                return segment->getButtonText();
        return juce::String();
    });
}

void ChoiceSegment::showChoice (float value)
{
    const auto lit = (int) std::lround (value);

    for (int i = 0; i < segments.size(); ++i)
        setLit (*segments[i], i == lit);
}

void ChoiceSegment::resized()
{
    const auto naturalWidth = [] (const juce::TextButton& b) {
        return (float) b.getButtonText().length() * 8.2f + 22.0f;
    };

    float sum = 0.0f;
    for (auto* segment : segments)
        sum += naturalWidth (*segment);

    const float scale = sum > 0.0f ? (float) getWidth() / sum : 1.0f;
    const int height = getHeight();

    // Neighbours overlap by one pixel so their outlines merge into a single hairline.
    float x = 0.0f;
    for (int i = 0; i < segments.size(); ++i)
    {
        const auto left = (int) std::nearbyint (x);
        x += naturalWidth (*segments[i]) * scale;
        const auto right = (int) std::nearbyint (x);
        const bool last = i == segments.size() - 1;
        segments[i]->setBounds (left, 0, right - left + (last ? 0 : 1), height);
    }
}
} // namespace hvui
