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

    // Popup menus: paper framed by an ink hairline, items in the text face with the accent bar
    // under the pointer, section headings drawn as the window draws its own, columns parted by a
    // rule. The framework's plain methods are overridden where it has them (its "WithOptions"
    // variants pass every call on to them); the column separator has only the "WithOptions" form.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;
    void drawPopupMenuColumnSeparatorWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                  const juce::PopupMenu::Options&) override;
    int getPopupMenuColumnSeparatorWidthWithOptions (const juce::PopupMenu::Options&) override;
    // The frame of a menu drawn inside a window (and of any resizable border): one ink hairline.
    void drawResizableFrame (juce::Graphics&, int width, int height, const juce::BorderSize<int>&) override;

    // The sizes of a menu row, at the window's designed size.
    static constexpr int menuItemHeight = 24;
    static constexpr int menuHeadingHeight = 30;
    static constexpr int menuSeparatorHeight = 9;
    static constexpr int menuBorder = 3;
    static juce::Font menuHeadingFont();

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

// A thin open chevron as the kit draws its arrows, to be stroked: pointing right, turned
// clockwise by `turns` of a full circle, as tall as the smaller side of the area, centred in it.
juce::Path chevron (juce::Rectangle<float> area, float turns);

// The kit look-and-feel in effect for a component, or null when it uses another one.
const LookAndFeel* kitLookAndFeel (const juce::Component& component);
} // namespace hvui
