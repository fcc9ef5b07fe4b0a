#include "Knob.h"

#include "Fonts.h"
#include "Palette.h"

namespace hvui
{
void Slider::useSensitivityFor (const juce::MouseEvent& e)
{
    // Checked on every event, so pressing or releasing Shift mid-drag takes effect at once.
    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragPixels : normalDragPixels);
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    useSensitivityFor (e);
    juce::Slider::mouseDown (e);
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    useSensitivityFor (e);
    juce::Slider::mouseDrag (e);
}

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
            const juce::String& labelText, juce::String unitSuffix)
    : label (labelText)
{
    constexpr float pi = juce::MathConstants<float>::pi;

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 96, 20);
    slider.setTextBoxIsEditable (true);
    slider.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    slider.setMouseDragSensitivity (Slider::normalDragPixels);
    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);
    slider.setScrollWheelEnabled (true);
    addAndMakeVisible (slider);

    // Inert when the tree has no such parameter: the dial then moves freely, bound to nothing.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    if (auto* parameter = state.getParameter (parameterID))
    {
        const auto& range = parameter->getNormalisableRange();
        const auto normalisedDefault = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
        const auto defaultValue = range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault));

        slider.setDoubleClickReturnValue (true, (double) defaultValue, juce::ModifierKeys::altModifier);
        slider.setTooltip (parameter->getName (64)
                           + "  |  Shift+drag: fine   Click value: type   Double-click: default");
        // A screen reader names the dial by its parameter and reads the value box's text.
        slider.setTitle (parameter->getName (1024));
    }

    if (unitSuffix.isNotEmpty())
    {
        slider.setTextValueSuffix (" " + unitSuffix);
        slider.updateText();
    }
}

Knob::~Knob() = default;

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    // The knob is only the frame of its slider: a screen reader sees the slider alone.
    return createIgnoredAccessibilityHandler (*this);
}

juce::Font Knob::captionFont() const
{
    constexpr float height = 11.5f, kerning = 0.14f;
    const auto font = textFont (height, false, kerning);
    const auto text = label.toUpperCase();
    const auto excess = textWidth (font, text) - (float) getWidth();
    if (excess <= 0.0f || text.isEmpty())
        return font;

    // Every character carries the extra spacing, so the width shrinks by length * height per unit
    // of kerning; a hundredth of a pixel more keeps rounding on the safe side.
    const auto tighter = kerning - (excess + 0.01f) / ((float) text.length() * height);
    return textFont (height, false, juce::jmax (0.0f, tighter));
}

void Knob::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto captionHeight = juce::jmin (h, 18.0f);
    g.setColour (Palette::inkSoft);
    g.setFont (captionFont());
    g.drawText (label.toUpperCase(), juce::Rectangle<float> (0.0f, h - captionHeight, w, captionHeight),
                juce::Justification::centred, false);
}

void Knob::resized()
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, getWidth(), 21);
    slider.setBounds (0, 0, getWidth(), getHeight() - juce::jmin (getHeight(), 19));
}
} // namespace hvui
