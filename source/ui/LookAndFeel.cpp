#include "LookAndFeel.h"

#include "ColourRole.h"
#include "Fonts.h"
#include "KnobFace.h"
#include "Palette.h"

namespace hvui
{
namespace
{
// Square frame inset so the 1.4 px outline sits just inside the bounds.
juce::Rectangle<float> frameRect (const juce::Component& c)
{
    return { 0.7f, 0.7f, juce::jmax (0.0f, (float) c.getWidth() - 1.4f),
             juce::jmax (0.0f, (float) c.getHeight() - 1.4f) };
}
} // namespace

LookAndFeel::LookAndFeel (juce::Colour accentColour, juce::Colour accentTextColour)
    : accent (accentColour), accentText (accentTextColour)
{
    const auto selection = accent.withAlpha ((juce::uint8) 0x59);
    const auto transparent = juce::Colour();

    setColour (juce::ResizableWindow::backgroundColourId, Palette::paper);
    setColour (juce::Label::textColourId, Palette::ink);
    setColour (juce::Slider::textBoxTextColourId, Palette::ink);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, selection);
    setColour (juce::TextEditor::backgroundColourId, Palette::paper);
    setColour (juce::TextEditor::textColourId, Palette::ink);
    setColour (juce::TextEditor::highlightColourId, selection);
    setColour (juce::TextEditor::highlightedTextColourId, Palette::ink);
    setColour (juce::TextEditor::outlineColourId, Palette::ink);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::CaretComponent::caretColourId, Palette::ink);
    setColour (juce::ComboBox::backgroundColourId, Palette::paper);
    setColour (juce::ComboBox::textColourId, Palette::ink);
    setColour (juce::ComboBox::outlineColourId, Palette::ink);
    setColour (juce::ComboBox::arrowColourId, Palette::ink);
    setColour (juce::PopupMenu::backgroundColourId, Palette::paper);
    setColour (juce::PopupMenu::textColourId, Palette::ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, accentText);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::ink);
    setColour (juce::TooltipWindow::textColourId, Palette::paper);
    setColour (juce::TooltipWindow::outlineColourId, Palette::ink);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto r = frameRect (button);
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled();
    const bool lit = on && isAccentLike (roleOf (button));

    auto fill = ! on ? Palette::paper : (lit ? accent : Palette::ink);
    if (! enabled)
        fill = on ? Palette::muted : Palette::paper;

    g.setColour (fill);
    g.fillRect (r);

    if (! on && (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown))
    {
        g.setColour (accent.withAlpha ((juce::uint8) (shouldDrawButtonAsDown ? 56 : 31)));
        g.fillRect (r);
    }

    g.setColour (! enabled ? Palette::muted : (lit ? accent : Palette::ink));
    g.drawRect (r, 1.4f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return displayFont (13.0f, false, 0.06f);
}

void LookAndFeel::drawButtonLabel (juce::Graphics& g, juce::Button& button)
{
    const bool on = button.getToggleState();
    const auto role = roleOf (button);

    auto colour = ! on ? Palette::ink : (isAccentLike (role) ? accentText : Palette::paper);
    if (! button.isEnabled())
        colour = Palette::inkSoft;

    g.setColour (colour);
    g.setFont (displayFont (13.0f, role == Role::danger && on, 0.08f));
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (4, 0, juce::jmax (0, button.getWidth() - 8), juce::jmax (0, button.getHeight())),
                      juce::Justification::centred, 1);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawButtonLabel (g, button);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // No tick box: a toggle looks like a latching text button.
    drawButtonBackground (g, button, {}, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    drawButtonLabel (g, button);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::paper);
    g.setColour (Palette::ink);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return textFont (14.5f, false, 0.0f);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    const juce::Rectangle<float> r (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));

    g.setColour (Palette::paper);
    g.fillRect (r);

    // The box's editable text label is a child, so focus on it counts as focus on the box.
    g.setColour (box.hasKeyboardFocus (true) ? accent : Palette::ink);
    g.drawRect (r, 1.4f);

    juce::Path arrow;
    arrow.addTriangle (w - 22.5f, h / 2.0f - 2.5f, w - 13.5f, h / 2.0f - 2.5f, w - 18.0f, h / 2.0f + 3.0f);
    g.setColour (Palette::ink);
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return textFont (14.0f, false, 0.0f);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (8, 1, box.getWidth() - 34, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    KnobFaceState state;
    state.sliderPos = sliderPos;
    state.startAngle = rotaryStartAngle;
    state.endAngle = rotaryEndAngle;
    state.enabled = slider.isEnabled();
    state.hovered = slider.isMouseOverOrDragging();

    drawKnobFace (g, { (float) x, (float) y, (float) width, (float) height }, state, accent);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    const auto transparent = juce::Colour();

    label->setFont (displayFont (14.5f, false, 0.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, Palette::ink);
    label->setColour (juce::Label::backgroundColourId, transparent);
    label->setColour (juce::Label::outlineColourId, transparent);
    label->setColour (juce::Label::backgroundWhenEditingColourId, Palette::paper);
    label->setColour (juce::Label::outlineWhenEditingColourId, accent);
    label->setColour (juce::Label::textWhenEditingColourId, Palette::ink);
    return label;
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (Palette::ink);
    g.setColour (Palette::paper);
    g.setFont (textFont (13.5f, false, 0.0f));
    g.drawFittedText (text, juce::Rectangle<int> (8, 5, width - 16, height - 10),
                      juce::Justification::centredLeft, 4);
}

const LookAndFeel* kitLookAndFeel (const juce::Component& component)
{
    return dynamic_cast<const LookAndFeel*> (&component.getLookAndFeel());
}
} // namespace hvui
