#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hvui
{
// Flat paper-and-ink look: square buttons with hairline outlines, one accent colour for
// selection, focus and values. Everything not overridden is drawn by the framework with the
// colour table set up in the constructor.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel (juce::Colour accent, juce::Colour accentText);

    juce::Colour getAccentColour() const noexcept { return accent; }
    juce::Colour getAccentTextColour() const noexcept { return accentText; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    void drawButtonLabel (juce::Graphics&, juce::Button&);

    const juce::Colour accent;
    const juce::Colour accentText;
};

// The kit look-and-feel in effect for a component, or null when it uses another one.
const LookAndFeel* kitLookAndFeel (const juce::Component& component);
} // namespace hvui
