/*
 * Paints the kit's buttons, menus, combo boxes, sliders and tooltips in palette colours plus one
 * accent pair fixed at construction. The constructor fills the colour table read by
 * framework-drawn parts, while the overrides here mostly take their colours straight from the
 * palette. Text buttons and toggles share one background and one label routine, which must agree
 * on when a button is accent-filled. Menu rows are measured by getIdealPopupMenuItemSize before
 * the item and header methods draw them, so both sides share fonts and insets. Dials are passed on
 * to drawKnobFace.
 */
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
    // The clamps keep a component smaller than the outline from producing a negative size.
    return { 0.7f, 0.7f, juce::jmax (0.0f, (float) c.getWidth() - 1.4f),
             juce::jmax (0.0f, (float) c.getHeight() - 1.4f) };
}
} // namespace

LookAndFeel::LookAndFeel (juce::Colour accentColour, juce::Colour accentTextColour)
    : accent (accentColour), accentText (accentTextColour)
{
    // 0x59 is 89 of 255, about 35% opacity, so selected text stays readable through the highlight.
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
    // drawComboBox uses the palette directly, so changing the background, outline or arrow entry
    // here does not alter the box it paints; change both together. The same holds for the menu and
    // tooltip colours and their draw methods.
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

    // Off is paper; on is the accent for accent-like roles and ink for the others. Being disabled
    // overrides both: muted when on, paper when off. The framework's background colour argument is
    // ignored.
    auto fill = ! on ? Palette::paper : (lit ? accent : Palette::ink);
    if (! enabled)
        fill = on ? Palette::muted : Palette::paper;

    g.setColour (fill);
    g.fillRect (r);

    // Hover and press show only on a button that is off, as an accent wash over the paper: 31 of
    // 255 for hover, 56 while pressed.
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
    // drawButtonLabel picks its own font with slightly wider spacing, so a change here does not
    // reach the painted label.
    return displayFont (13.0f, false, 0.06f);
}

void LookAndFeel::drawButtonLabel (juce::Graphics& g, juce::Button& button)
{
    const bool on = button.getToggleState();
    const auto role = roleOf (button);

    // Uses the same isAccentLike test as drawButtonBackground, so accentText lands on the accent
    // fill and paper on the ink fill. Changing the test in one place only could leave text
    // unreadable on its fill.
    auto colour = ! on ? Palette::ink : (isAccentLike (role) ? accentText : Palette::paper);
    if (! button.isEnabled())
        colour = Palette::inkSoft;

    g.setColour (colour);
    g.setFont (displayFont (13.0f, role == Role::danger && on, 0.08f));
    // A 4 px margin is kept on each side, and the text is held to one line, squeezed if it is too
    // long.
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (4, 0, juce::jmax (0, button.getWidth() - 8), juce::jmax (0, button.getHeight())),
                      juce::Justification::centred, 1);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The hover and press flags are dropped because drawButtonBackground already shows them.
    drawButtonLabel (g, button);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // No tick box: a toggle looks like a latching text button.
    drawButtonBackground (g, button, {}, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    // The label goes on after the fill, which would otherwise cover it.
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

juce::Font LookAndFeel::menuHeadingFont()
{
    // Used both to measure a heading and to draw it, so the width reserved suits the text painted.
    return textFont (11.0f, true, 0.18f);
}

juce::Path chevron (juce::Rectangle<float> area, float turns)
{
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    juce::Path path;
    // The shape is built around the origin because the rotation turns about the origin; only then
    // is it moved to the area's centre. With y growing downwards, 0.25 turns point it down and
    // -0.25 up.
    path.startNewSubPath (-0.25f * size, -0.5f * size);
    path.lineTo (0.25f * size, 0.0f);
    path.lineTo (-0.25f * size, 0.5f * size);
    path.applyTransform (juce::AffineTransform::rotation (turns * juce::MathConstants<float>::twoPi)
                             .translated (area.getCentre()));
    return path;
}

namespace
{
// Both values are used for measuring and for drawing a row; change them here so the two stay in
// step.
constexpr float menuTextInset = 24.0f; // room for the tick left of an item's text
constexpr float menuArrowRoom = 22.0f; // room for a submenu's chevron right of it
} // namespace

// Shortcut text and icons are accepted but not drawn. The row is painted in layers: accent bar,
// tick, submenu chevron, then text.
void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String&, const juce::Drawable*,
                                     const juce::Colour* textColour)
{
    const auto r = area.toFloat();
    if (isSeparator)
    {
        g.setColour (Palette::rule);
        // Flooring puts the 1 px line on a whole coordinate: a 9 px row at y 0 has its centre at
        // 4.5 and its line at 4.
        g.fillRect (r.getX() + 8.0f, std::floor (r.getCentreY()), juce::jmax (0.0f, r.getWidth() - 16.0f), 1.0f);
        return;
    }

    // Later choices win: an inactive item loses its custom colour, and a highlighted active one
    // takes accentText. An inactive item under the pointer gets no bar and stays faded.
    auto colour = textColour != nullptr ? *textColour : Palette::ink;
    if (! isActive)
        colour = Palette::inkSoft.withAlpha ((juce::uint8) 0x99);
    if (isHighlighted && isActive)
    {
        g.setColour (accent);
        g.fillRect (r);
        colour = accentText;
    }

    if (isTicked)
    {
        // A check drawn with the outlines' pen, in the accent unless the accent bar is under it.
        const auto box = juce::Rectangle<float> (r.getX() + 7.0f, r.getCentreY() - 5.0f, 10.0f, 10.0f);
        // The tick spans 7 to 17 px from the left edge, leaving 7 px before the text at 24.
        juce::Path tick;
        tick.startNewSubPath (box.getX(), box.getY() + 5.5f);
        tick.lineTo (box.getX() + 3.5f, box.getBottom() - 1.0f);
        tick.lineTo (box.getRight(), box.getY() + 1.0f);
        g.setColour (isHighlighted && isActive ? accentText : accent);
        g.strokePath (tick, juce::PathStrokeType (1.6f));
    }

    // Set again after the tick, which may have used another colour; the chevron and the text both
    // rely on it.
    g.setColour (colour);
    if (hasSubMenu)
    {
        // The chevron's box runs from 16 px to 6 px short of the right edge, inside the 22 px
        // trimmed from the text.
        const auto arrow = juce::Rectangle<float> (r.getRight() - menuArrowRoom + 6.0f, r.getY(), 10.0f, r.getHeight());
        g.strokePath (chevron (arrow.withSizeKeepingCentre (10.0f, 9.0f), 0.0f), juce::PathStrokeType (1.4f));
    }

    g.setFont (getPopupMenuFont());
    const auto textArea = r.withTrimmedLeft (menuTextInset).withTrimmedRight (hasSubMenu ? menuArrowRoom : 8.0f);
    g.drawFittedText (text, textArea.toNearestInt(), juce::Justification::centredLeft, 1);
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    // As the window's section headings: the name in capitals, then a rule to the edge.
    const auto font = menuHeadingFont();
    const auto name = sectionName.toUpperCase();
    const auto r = area.toFloat().withTrimmedLeft (8.0f).withTrimmedRight (8.0f).withTrimmedTop (6.0f);
    const auto nameWidth = textWidth (font, name);

    g.setFont (font);
    g.setColour (Palette::ink);
    // The text gets 2 px more than its measured width, as slack for rounding, because ellipsis is
    // turned off.
    g.drawText (name, r.withWidth (nameWidth + 2.0f), juce::Justification::centredLeft, false);

    const auto ruleStart = r.getX() + nameWidth + 10.0f;
    // A name that fills the row leaves no room for the rule, so none is drawn.
    if (ruleStart < r.getRight())
    {
        g.setColour (Palette::rule);
        g.fillRect (ruleStart, std::round (r.getCentreY()), r.getRight() - ruleStart, 1.0f);
    }
}

void LookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (Palette::paper);
    // Stops 1 px short of each side, the thickness of the outline from drawPopupMenuBackground.
    g.fillRect (r.reduced (1.0f, 0.0f));
    g.setColour (Palette::rule);
    // The rule lies on the edge facing the items: the bottom of the upper arrow, the top of the
    // lower one.
    g.fillRect (r.getX() + 8.0f, isScrollUpArrow ? r.getBottom() - 1.0f : r.getY(), juce::jmax (0.0f, r.getWidth() - 16.0f), 1.0f);
    g.setColour (Palette::ink);
    g.strokePath (chevron (r.withSizeKeepingCentre (9.0f, 9.0f), isScrollUpArrow ? -0.25f : 0.25f),
                  juce::PathStrokeType (1.4f));
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = menuSeparatorHeight;
        return;
    }

    // JUCE 7 asks for a section heading with no standard height (-1) and then makes it half as
    // tall again and a quarter as wide again as the answer, so a heading is answered with two
    // thirds of its height and four fifths of its width. (A framework that asks with the standard
    // height gets a row's size, half as tall again: a heading a little taller.)
    if (standardMenuItemHeight < 0)
    {
        // The 16 is the header's 8 px margin on both sides; the 40 covers the 10 px gap and a 30
        // px rule. An 84 px name gives 140 x 0.8 = 112, which the framework's extra quarter brings
        // back to 140.
        idealWidth = juce::roundToInt ((textWidth (menuHeadingFont(), text.toUpperCase()) + 16.0f + 40.0f) * 0.8f);
        // Multiplying first matters in integer arithmetic: 30 * 2 / 3 is 20, and half as much
        // again restores 30.
        idealHeight = menuHeadingHeight * 2 / 3;
        return;
    }

    // A positive standard height takes precedence; zero falls back to the kit's row height.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : menuItemHeight;
    // Chevron room is reserved even without a submenu, so a 60 px text asks for 106 px.
    idealWidth = juce::roundToInt (textWidth (getPopupMenuFont(), text) + menuTextInset + menuArrowRoom);
}

int LookAndFeel::getPopupMenuBorderSize() { return menuBorder; }

void LookAndFeel::drawPopupMenuColumnSeparatorWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                           const juce::PopupMenu::Options&)
{
    g.setColour (Palette::rule);
    // The line stops 6 px short of the top and bottom; in the 9 px column it has 4 px of space on
    // each side.
    g.fillRect (area.toFloat().withSizeKeepingCentre (1.0f, juce::jmax (0.0f, (float) area.getHeight() - 12.0f)));
}

int LookAndFeel::getPopupMenuColumnSeparatorWidthWithOptions (const juce::PopupMenu::Options&) { return 9; }

void LookAndFeel::drawResizableFrame (juce::Graphics& g, int width, int height, const juce::BorderSize<int>&)
{
    g.setColour (Palette::ink);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    // The same inset as frameRect, computed from the size passed in.
    const juce::Rectangle<float> r (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));

    g.setColour (Palette::paper);
    g.fillRect (r);

    // The box's editable text label is a child, so focus on it counts as focus on the box.
    g.setColour (box.hasKeyboardFocus (true) ? accent : Palette::ink);
    g.drawRect (r, 1.4f);

    juce::Path arrow;
    // The triangle is 9 px wide and starts 22.5 px from the right edge. The framework's button
    // rectangle is ignored, so positionComboBoxText has to keep the text clear of it.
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
    // The label ends 26 px before the right edge (8 + width - 34), 3.5 px clear of the arrow.
    // Moving the arrow means changing the 34 too.
    label.setBounds (8, 1, box.getWidth() - 34, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Returning the label's own font lets the ones set in positionComboBoxText and
    // createSliderTextBox take effect.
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
    // Counts a drag as hovering, so the glow stays while the pointer is outside the dial mid-drag.
    state.hovered = slider.isMouseOverOrDragging();

    drawKnobFace (g, { (float) x, (float) y, (float) width, (float) height }, state, accent);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label. It asks for a new one when its text box
    // style changes, as can happen in Knob::resized, so styling applied here survives while
    // styling applied to an existing box would be lost.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    const auto transparent = juce::Colour();

    label->setFont (displayFont (14.5f, false, 0.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, Palette::ink);
    label->setColour (juce::Label::backgroundColourId, transparent);
    label->setColour (juce::Label::outlineColourId, transparent);
    // While a value is being typed, the box turns from transparent to paper with an accent
    // outline.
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
    // Margins of 8 px at the sides and 5 px above and below; the text may wrap to four lines.
    g.drawFittedText (text, juce::Rectangle<int> (8, 5, width - 16, height - 10),
                      juce::Justification::centredLeft, 4);
}

const LookAndFeel* kitLookAndFeel (const juce::Component& component)
{
    // The pointer form of the cast yields null on a mismatch, where a reference cast would throw.
    // getLookAndFeel searches up through the parents, so a child inside a kit-styled window finds
    // the kit's.
    return dynamic_cast<const LookAndFeel*> (&component.getLookAndFeel());
}
} // namespace hvui
