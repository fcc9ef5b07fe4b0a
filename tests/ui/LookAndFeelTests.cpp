/*
 * Checks how the hvui look-and-feel draws buttons, combo boxes, menus, tooltips and knobs, and how
 * its helpers work out colours and sizes. The drawing tests build a look-and-feel and a component
 * or a bare image, set the state, paint off screen, and then compare chosen pixels with palette
 * colours through the kittest helpers. Other tests skip painting and compare returned shades,
 * geometry or sizes with worked values. A look-and-feel is declared ahead of the components that
 * use it and is detached with a null pointer at the end, because components refer to it without
 * owning it. The short state names and the wash helper are shared by the button table and the
 * chevron test.
 */
#include "KitTestSupport.h"

#include <optional>

using namespace kittest;
using hvui::Palette;

namespace
{
// An accent-text colour unlike paper, so tests can tell which of the two a button used.
const juce::Colour accentText { 0xffffd000 };

// One row of the role table: the inputs set on the button, then the three colours expected in the
// picture. Rows are filled by position, so reordering the fields changes the meaning of the table
// below.
struct ButtonCase
{
    const char* name;
    // An empty optional leaves the "agRole" property unset, which is a different input from a
    // property holding an unknown word such as "bogus".
    std::optional<const char*> role;
    bool on;
    bool enabled;
    bool parentEnabled;
    juce::Button::ButtonState state;
    juce::Colour fill, outline, text;

    // GoogleTest finds this by argument-dependent lookup and prints the case name for a failing
    // parameter instead of its raw bytes.
    friend void PrintTo (const ButtonCase& c, std::ostream* os) { *os << c.name; }
};

// Gives the expected colour under a hover or press by blending the accent over the ground at the
// given alpha. A byte of 31 is 31/255, about 12 % accent, and 56 is about 22 %. An opaque ground
// gives an opaque result.
juce::Colour washed (juce::Colour ground, int alphaByte)
{
    return ground.overlaidWith (Palette::accent.withAlpha ((juce::uint8) alphaByte));
}

// Empty on purpose: it ties the parameter type to the suite, and each test builds its own
// components.
class ButtonRoles : public ::testing::TestWithParam<ButtonCase>
{
};

// Puts one table row onto a real button, renders it and samples the fill, two edges and the text.
// The fill point, the edge points and the ink area all depend on the 100 by 30 size, so they have
// to change together.
TEST_P (ButtonRoles, FillOutlineAndTextFollowTheRoleTable)
{
    const auto& c = GetParam();
    hvui::LookAndFeel laf (Palette::accent, accentText);
    juce::Component parent;
    juce::TextButton button ("BYPASS");

    // The look-and-feel is set on the parent alone. The button has none of its own, so JUCE finds
    // it by walking up the parent chain.
    parent.setLookAndFeel (&laf);
    parent.setBounds (0, 0, 100, 30);
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 100, 30);
    if (c.role)
        button.getProperties().set ("agRole", *c.role);
    // Lit while everything is enabled: framework versions differ on lighting a disabled button.
    button.setToggleState (c.on, juce::dontSendNotification);
    button.setEnabled (c.enabled);
    // In JUCE a component counts as enabled only if its parents are too, so this can disable the
    // button while its own flag stays true.
    parent.setEnabled (c.parentEnabled);
    // Set last because a change of enablement makes a JUCE button work out its state afresh, which
    // would discard a hover or press forced earlier.
    button.setState (c.state);

    const auto image = render (button);
    saveForReview (image, juce::String ("button-") + c.name);

    // The outline ends at 2.1, so column and row 3 are the first ones wholly clear of it.
    EXPECT_TRUE (pixelIs (image, 3, 3, c.fill, 3)) << "fill";
    // The 1.4 px outline covers x 0.7..2.1, so column 1 is pure outline.
    EXPECT_TRUE (pixelIs (image, 1, 15, c.outline)) << "outline";
    EXPECT_TRUE (pixelIs (image, 50, 1, c.outline)) << "outline";

    // The area spans x 6 to 93 and y 4 to 25, which keeps the outline out of the search; otherwise
    // an edge pixel could win as the strongest ink. The allowance of 14 is for glyph strokes that
    // do not quite cover a whole pixel.
    const auto ink = strongestInk (image, { 6, 4, 88, 22 }, c.fill);
    EXPECT_LE (channelDistance (ink, c.text), 14) << "text is " << hex (ink) << ", expected " << hex (c.text);

    parent.setLookAndFeel (nullptr);
}

const auto over = juce::Button::buttonOver;
const auto down = juce::Button::buttonDown;
const auto normal = juce::Button::buttonNormal;

// A disabled button is expected in muted colours whatever its role, and an unknown or absent role
// behaves like "ink". "accent" and "danger" share their colours here; their difference in weight
// has its own test. The wash applies to unlit buttons, so "hoverOnNoWash" expects the plain
// accent. The case names become part of the test names, so they must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Kit, ButtonRoles,
    ::testing::Values (
        ButtonCase { "noRoleOff", std::nullopt, false, true, true, normal, Palette::paper, Palette::ink, Palette::ink },
        ButtonCase { "noRoleOn", std::nullopt, true, true, true, normal, Palette::ink, Palette::ink, Palette::paper },
        ButtonCase { "inkOn", "ink", true, true, true, normal, Palette::ink, Palette::ink, Palette::paper },
        ButtonCase { "unknownRoleOn", "bogus", true, true, true, normal, Palette::ink, Palette::ink, Palette::paper },
        ButtonCase { "accentOn", "accent", true, true, true, normal, Palette::accent, Palette::accent, accentText },
        ButtonCase { "accentOff", "accent", false, true, true, normal, Palette::paper, Palette::ink, Palette::ink },
        ButtonCase { "dangerOn", "danger", true, true, true, normal, Palette::accent, Palette::accent, accentText },
        ButtonCase { "dangerOff", "danger", false, true, true, normal, Palette::paper, Palette::ink, Palette::ink },
        ButtonCase { "disabledOn", "accent", true, false, true, normal, Palette::muted, Palette::muted, Palette::inkSoft },
        ButtonCase { "disabledOff", "accent", false, false, true, normal, Palette::paper, Palette::muted, Palette::inkSoft },
        ButtonCase { "parentDisabledOn", "danger", true, true, false, normal, Palette::muted, Palette::muted, Palette::inkSoft },
        ButtonCase { "hoverOff", std::nullopt, false, true, true, over, washed (Palette::paper, 31), Palette::ink, Palette::ink },
        ButtonCase { "pressedOff", "accent", false, true, true, down, washed (Palette::paper, 56), Palette::ink, Palette::ink },
        ButtonCase { "hoverOnNoWash", "accent", true, true, true, over, Palette::accent, Palette::accent, accentText }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// setLit reaches a button whatever its own enabled flag, leaves that flag as it was and tells
// no listener.
TEST (KitButtons, SetLitLightsAndDarkensEnabledAndDisabledButtons)
{
    for (const bool enabled : { true, false })
        for (const bool lit : { true, false })
        {
            juce::Component parent;
            juce::TextButton button ("REAR");
            parent.addAndMakeVisible (button);
            // Starts from the opposite state, so the first setLit call has a real change to make
            // and cannot pass by doing nothing.
            button.setToggleState (! lit, juce::dontSendNotification);
            // Comes after the starting state is set, so that state is in place before a disabled
            // case begins.
            button.setEnabled (enabled);
            int clicks = 0;
            button.onClick = [&clicks] { ++clicks; };

            hvui::setLit (button, lit);
            EXPECT_EQ (button.getToggleState(), lit) << "enabled " << enabled << " lit " << lit;
            // isEnabled also takes the parent into account; the parent stays enabled here, so this
            // reads the button's own flag.
            EXPECT_EQ (button.isEnabled(), enabled) << "enabled " << enabled << " lit " << lit;

            hvui::setLit (button, lit);
            EXPECT_EQ (button.getToggleState(), lit) << "setting the same state again changes nothing";
            // Checked after both calls, so it covers the call that changes the state as well as
            // the repeat.
            EXPECT_EQ (clicks, 0);
        }
}

// Measures weight by counting pixels close to the text colour: bolder strokes cover more pixels of
// the same word in the same area.
TEST (KitButtons, DangerTextIsBoldOnlyWhenOn)
{
    hvui::LookAndFeel laf (Palette::accent, Palette::paper);
    // Returns the number of text-coloured pixels for a role and state. The tolerance of 90 is wide
    // so that partly covered stroke edges count too, not just fully inked pixels.
    const auto inkedPixels = [&laf] (const char* role, bool on) {
        juce::TextButton button ("BYPASS");
        button.setLookAndFeel (&laf);
        button.setBounds (0, 0, 100, 30);
        button.getProperties().set ("agRole", role);
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = render (button);
        // The look-and-feel above was built with paper as its accent text, so lit text is paper
        // and unlit text is ink. Counting the wrong one would measure the fill.
        const auto text = on ? Palette::paper : Palette::ink;
        button.setLookAndFeel (nullptr);
        return countNear (image, { 6, 4, 88, 22 }, text, 90);
    };

    // The margin of 10 pixels keeps a stray rounding difference from passing as bold.
    EXPECT_GT (inkedPixels ("danger", true), inkedPixels ("accent", true) + 10);
    // Unlit, both roles should draw the same word with the same font and colours, so the counts
    // must match exactly.
    EXPECT_EQ (inkedPixels ("danger", false), inkedPixels ("accent", false));
}

// Scans a row of pixels from x 3 to 19 at half height. A tick box, or a label starting that far
// left, would break the run of accent colour.
TEST (KitButtons, ToggleButtonLooksLikeALatchingTextButton)
{
    hvui::LookAndFeel laf (Palette::accent, Palette::paper);
    juce::ToggleButton toggle ("ZONE LINK");
    toggle.setLookAndFeel (&laf);
    toggle.setBounds (0, 0, 120, 30);
    toggle.getProperties().set ("agRole", "accent");
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto image = render (toggle);
    // No tick box at the left: the accent fill runs right up to the outline.
    for (int x = 3; x < 20; ++x)
        ASSERT_TRUE (pixelIs (image, x, 15, Palette::accent, 3)) << x;

    toggle.setLookAndFeel (nullptr);
}

TEST (KitButtons, ZeroSizedButtonsAndComboBoxesDrawNothingAndSurvive)
{
    // Neither component is given bounds, so both keep JUCE's initial size of zero by zero.
    hvui::LookAndFeel laf (Palette::accent, Palette::paper);
    juce::TextButton button ("A");
    juce::ComboBox box;
    button.setLookAndFeel (&laf);
    box.setLookAndFeel (&laf);

    // The last argument clears the image to transparent, so any pixel with alpha above 0
    // afterwards must have been drawn by the calls below.
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    box.paintEntireComponent (g, false);
    // Calls the drawing method directly with width and height 0, so the zero-size case is reached
    // whatever the component's own painting does first.
    laf.drawComboBox (g, 0, 0, false, 0, 0, 0, 0, box);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);

    button.setLookAndFeel (nullptr);
    box.setLookAndFeel (nullptr);
}

TEST (KitLookAndFeel, ColourTableMapsFrameworkColoursOntoThePalette)
{
    // Passing an accent and text colour of the test's own shows which table entries follow the
    // constructor arguments and which come from the fixed palette.
    const juce::Colour accent { 0xff336699 }, text { 0xff102030 };
    hvui::LookAndFeel laf (accent, text);
    // 0x59 is 89 of 255, so the selection is the accent at about 35 % opacity.
    const auto selection = accent.withAlpha ((juce::uint8) 0x59);
    // A default juce::Colour is fully transparent, which here means that the slider's text box has
    // no outline or background.
    const juce::Colour none;

    const std::pair<int, juce::Colour> table[] = {
        { juce::ResizableWindow::backgroundColourId, Palette::paper },
        { juce::Label::textColourId, Palette::ink },
        { juce::Slider::textBoxTextColourId, Palette::ink },
        { juce::Slider::textBoxOutlineColourId, none },
        { juce::Slider::textBoxBackgroundColourId, none },
        { juce::Slider::textBoxHighlightColourId, selection },
        { juce::TextEditor::backgroundColourId, Palette::paper },
        { juce::TextEditor::textColourId, Palette::ink },
        { juce::TextEditor::highlightColourId, selection },
        { juce::TextEditor::highlightedTextColourId, Palette::ink },
        { juce::TextEditor::outlineColourId, Palette::ink },
        { juce::TextEditor::focusedOutlineColourId, accent },
        { juce::CaretComponent::caretColourId, Palette::ink },
        { juce::ComboBox::backgroundColourId, Palette::paper },
        { juce::ComboBox::textColourId, Palette::ink },
        { juce::ComboBox::outlineColourId, Palette::ink },
        { juce::ComboBox::arrowColourId, Palette::ink },
        { juce::PopupMenu::backgroundColourId, Palette::paper },
        { juce::PopupMenu::textColourId, Palette::ink },
        { juce::PopupMenu::highlightedBackgroundColourId, accent },
        { juce::PopupMenu::highlightedTextColourId, text },
        { juce::TooltipWindow::backgroundColourId, Palette::ink },
        { juce::TooltipWindow::textColourId, Palette::paper },
        { juce::TooltipWindow::outlineColourId, Palette::ink },
    };

    // Compares the packed ARGB values, so alpha has to match exactly too. The id is printed in hex
    // to identify the failing entry.
    for (const auto& [id, colour] : table)
        EXPECT_EQ (laf.findColour (id).getARGB(), colour.getARGB()) << "colour id 0x" << juce::String::toHexString (id);

    EXPECT_EQ (laf.getAccentColour(), accent);
    EXPECT_EQ (laf.getAccentTextColour(), text);
}

TEST (KitLookAndFeel, ComboBoxPopupAndTooltipAreFlatPaperAndInk)
{
    hvui::LookAndFeel laf (Palette::accent, Palette::paper);

    juce::ComboBox box;
    box.setLookAndFeel (&laf);
    box.setBounds (0, 0, 200, 28);
    const auto boxImage = render (box);
    EXPECT_TRUE (pixelIs (boxImage, 4, 4, Palette::paper));
    EXPECT_TRUE (pixelIs (boxImage, 1, 14, Palette::ink)) << "unfocused outline";
    // The arrow is centred 18 px from the right edge. Ink at y 13 and paper at y 18 in the same
    // column place its tip between them.
    EXPECT_TRUE (pixelIs (boxImage, 200 - 18, 13, Palette::ink)) << "arrow";
    EXPECT_TRUE (pixelIs (boxImage, 200 - 18, 18, Palette::paper)) << "below the arrow tip";
    box.setLookAndFeel (nullptr);

    juce::Label label;
    juce::ComboBox sized;
    sized.setSize (150, 30);
    laf.positionComboBoxText (sized, label);
    // For a 150 by 30 box the text starts at 8 and ends at 8 + 116 = 124, which leaves 26 px at
    // the right for the arrow. The height loses 1 px at the top and bottom.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 1, 116, 28));
    EXPECT_EQ (label.getFont().getHeight(), 14.0f);

    juce::Image menu (juce::Image::ARGB, 60, 40, true);
    {
        // The inner scope ends the Graphics object before the pixels are read, so any drawing it
        // still holds has reached the image.
        juce::Graphics g (menu);
        laf.drawPopupMenuBackground (g, 60, 40);
    }
    EXPECT_TRUE (pixelIs (menu, 0, 20, Palette::ink));
    EXPECT_TRUE (pixelIs (menu, 59, 20, Palette::ink));
    // Together with the edge checks at x 0 and 59, this limits the ink border to at most 2 px on
    // the left.
    EXPECT_TRUE (pixelIs (menu, 2, 20, Palette::paper));

    juce::Image tip (juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g (tip);
        laf.drawTooltip (g, "Ducker Release", 200, 30);
    }
    EXPECT_TRUE (pixelIs (tip, 2, 2, Palette::ink));
    // The ground is ink here, so the pixel furthest from it is the lettering, which should be
    // paper.
    EXPECT_LE (channelDistance (strongestInk (tip, { 8, 5, 184, 20 }, Palette::ink), Palette::paper), 14);
}

TEST (KitShades, EditorAccentGivesTheKnobShades)
{
    // The order matters as much as the values: the knob face test picks its pointer and arc
    // colours from these shades by index.
    const juce::uint32 expected[8] = { 0xfff4f6f8, 0xffd3dbe2, 0xffc2ced8, 0xffa2b4c3,
                                       0xff92a7b8, 0xff3a4b5a, 0xff748ea4, 0xffadbdca };
    const auto shades = hvui::knobShades (Palette::accent);

    for (size_t i = 0; i < 8; ++i)
    {
        // One step of difference per comparison is allowed for rounding when the shades are
        // converted to bytes.
        EXPECT_LE (channelDistance (shades[i], juce::Colour (expected[i])), 1)
            << "c" << i << " is " << hex (shades[i]) << ", expected " << hex (juce::Colour (expected[i]));
        EXPECT_TRUE (shades[i].isOpaque());
    }
}

TEST (KitShades, GreyAccentKeepsTheLowerSaturationBoundAtHueZero)
{
    // S = 0, so the saturation clamps to lo: 0.15 at L 0.963 with hue 0 is a faint red tint.
    const auto c0 = hvui::shade (juce::Colour (0xff808080), 0.15f, 0.963f);
    // Red above equal green and blue is what hue 0 gives. With S 0.15 and L 0.963 the chroma is (1
    // - 0.926) * 0.15 = 0.0111, so red is 0.9686 * 255 = 247 (f7) and the others are 0.9575 * 255
    // = 244 (f4).
    EXPECT_GT (c0.getRed(), c0.getGreen());
    EXPECT_EQ (c0.getGreen(), c0.getBlue());
    EXPECT_LE (channelDistance (c0, juce::Colour (0xfff7f4f4)), 1) << hex (c0);

    // Saturation never exceeds 0.24, however vivid the accent.
    const auto vivid = hvui::shade (juce::Colour (0xff0000ff), 0.1f, 0.5f);
    // Full saturation is held at 0.24. At L 0.5 the channels lie 0.12 either side of the middle:
    // 0.62 * 255 = 158 (9e) for blue and 0.38 * 255 = 97 (61) for red and green.
    EXPECT_LE (channelDistance (vivid, juce::Colour (0xff61619e)), 1) << hex (vivid);
}

TEST (KitKnobFace, ScaleFollowsTheSmallerSideBetweenLimits)
{
    struct Case
    {
        float w, h, scale, bezel, cap, arc;
    };
    // The radii are 17.9, 13.9 and 21 times the scale, so at the 0.4 floor the bezel is 7.16. In
    // the last row the smaller side is 40, and 40 / 2 - 2 = 18 over 27.5 gives about 0.655; the
    // height of 59 plays no part.
    const Case cases[] = {
        { 20.0f, 20.0f, 0.4f, 7.16f, 5.56f, 8.4f },         // tiny: floor of 0.4
        { 100.0f, 300.0f, 1.0f, 17.9f, 13.9f, 21.0f },      // big: never enlarged
        { 40.0f, 59.0f, 18.0f / 27.5f, 17.9f * 18.0f / 27.5f, 13.9f * 18.0f / 27.5f, 21.0f * 18.0f / 27.5f },
    };

    for (const auto& c : cases)
    {
        // The area starts away from the origin, so a centre worked out from the size alone would
        // fail. The first case expects (20, 30), not (10, 10).
        const auto geo = hvui::knobGeometry ({ 10.0f, 20.0f, c.w, c.h });
        EXPECT_NEAR (geo.scale, c.scale, 1e-5f) << c.w;
        EXPECT_NEAR (geo.bezelRadius, c.bezel, 1e-4f) << c.w;
        EXPECT_NEAR (geo.capRadius, c.cap, 1e-4f) << c.w;
        EXPECT_NEAR (geo.arcRadius, c.arc, 1e-4f) << c.w;
        EXPECT_FLOAT_EQ (geo.cx, 10.0f + c.w / 2.0f);
        EXPECT_FLOAT_EQ (geo.cy, 20.0f + c.h / 2.0f);
    }
}

TEST (KitKnobFace, ValueArcAndPointerUseTheAccentShades)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    const auto shades = hvui::knobShades (Palette::accent);

    // Paints one face on a cleared image and returns it, so the pictures differ just by position
    // and enabled flag.
    const auto paintFace = [] (float sliderPos, bool enabled) {
        juce::Image image (juce::Image::ARGB, 59, 59, true);
        juce::Graphics g (image);
        hvui::KnobFaceState state;
        state.sliderPos = sliderPos;
        // JUCE measures these angles clockwise from 12 o'clock. 1.25 pi is 7:30 and 2.75 pi is
        // 4:30 after passing the top at 2 pi, which is position 0.5.
        state.startAngle = 1.25f * pi;
        state.endAngle = 2.75f * pi;
        state.enabled = enabled;
        hvui::drawKnobFace (g, { 0.0f, 0.0f, 59.0f, 59.0f }, state, Palette::accent);
        return image;
    };

    // 59 px: scale 1, centre (29.5, 29.5); the arc (radius 21, 2.7 wide) passes 12 o'clock at y 8.5.
    const auto atMinimum = paintFace (0.0f, true);
    // Position 0.75 reaches 1.25 pi + 0.75 * 1.5 pi = 2.375 pi, beyond 2 pi, so the value arc
    // covers the sampled pixel at the top.
    const auto enabled = paintFace (0.75f, true);
    const auto disabled = paintFace (0.75f, false);
    saveForReview (enabled, "knob-face");

    // The bezel, with radius 17.9, reaches up just to y 11.6, so nothing but the arc could colour
    // this pixel.
    EXPECT_EQ (atMinimum.getPixelAt (29, 8).getAlpha(), 0) << "no value arc at the minimum";
    EXPECT_TRUE (pixelIs (enabled, 29, 8, shades[6]));
    EXPECT_TRUE (pixelIs (disabled, 29, 8, shades[7]));

    // At the minimum the pointer still points to 7:30; 8 px out from the centre it is pure c5.
    EXPECT_TRUE (pixelIs (atMinimum, 23, 35, shades[5]));
    // At 7:30, 8 px out is 5.66 px left and down from the centre, so (23.84, 35.16) falls in pixel
    // (23, 35). The disabled pointer is expected in a fixed colour, not one of the accent shades.
    EXPECT_TRUE (pixelIs (paintFace (0.0f, false), 23, 35, juce::Colour (0xff8f8a7e)));
}
} // namespace

// The preset arrows: the kit's button frame, washed with the accent under the pointer and more
// while pressed, and a thin chevron in ink (muted when disabled) whose tip points its way.
TEST (KitChevronButton, FramedLikeTheKitsButtonsWithHoverAndPressedWashes)
{
    struct Case
    {
        const char* name;
        juce::Button::ButtonState state;
        bool enabled;
        juce::Colour fill, outline, chevron;
    };
    // The washes use the same alpha bytes, 31 and 56, as the text button table, so changing the
    // kit's hover or press strength means changing both tables.
    const Case cases[] = {
        { "normal", normal, true, Palette::paper, Palette::ink, Palette::ink },
        { "over", over, true, washed (Palette::paper, 31), Palette::ink, Palette::ink },
        { "down", down, true, washed (Palette::paper, 56), Palette::ink, Palette::ink },
        { "disabled", normal, false, Palette::paper, Palette::muted, Palette::muted },
    };

    // Declared outside the loops so that one look-and-feel outlives the parent and button of each
    // pass.
    EditorLookAndFeel laf;
    for (const auto direction : { hvui::ChevronButton::Direction::left, hvui::ChevronButton::Direction::right })
        for (const auto& c : cases)
        {
            const bool right = direction == hvui::ChevronButton::Direction::right;
            // Adds the case and direction to any failure in this pass; the checks below would
            // otherwise read the same for all passes.
            SCOPED_TRACE (juce::String (c.name) + (right ? ", next" : ", previous"));
            juce::Component parent;
            hvui::ChevronButton button (right ? "Next preset" : "Previous preset", direction);
            parent.setLookAndFeel (&laf);
            parent.setBounds (0, 0, 22, 32);
            parent.addAndMakeVisible (button);
            button.setBounds (0, 0, 22, 32);
            button.setEnabled (c.enabled);
            button.setState (c.state);

            const auto image = render (button);
            saveForReview (image, juce::String ("chevron-") + (right ? "next-" : "previous-") + c.name);
            // The name given to the constructor must also come back as the title, which JUCE
            // offers to screen readers.
            EXPECT_EQ (button.getTitle(), right ? "Next preset" : "Previous preset");
            EXPECT_TRUE (pixelIs (image, 3, 3, c.fill, 3)) << "fill";
            EXPECT_TRUE (pixelIs (image, 1, 16, c.outline)) << "outline";
            EXPECT_TRUE (pixelIs (image, 11, 1, c.outline)) << "outline";
            EXPECT_LE (channelDistance (strongestInk (image, { 5, 9, 12, 14 }, c.fill), c.chevron), 14) << "chevron";

            // The tip sits 2.25 px from the middle, on the side it points to.
            const auto tip = image.getPixelAt (right ? 13 : 8, 16), tail = image.getPixelAt (right ? 8 : 13, 16);
            // The middle is x 11, so the tip is at 13.25 or 8.75, in column 13 or 8, and the tail
            // column mirrors it. The factor of 3 allows some edge blur in the tail, and the added
            // 10 still demands visible ink at the tip when the tail pixel is pure ground.
            EXPECT_GT (channelDistance (tip, c.fill), 3 * channelDistance (tail, c.fill) + 10) << hex (tip) << " / " << hex (tail);
            parent.setLookAndFeel (nullptr);
        }
}

// Menu rows as the kit draws them on the menu's paper: the row under the pointer on the accent in
// the accent's text colour, others ink, disabled ones soft; the tick of the item in use in the
// accent; a submenu's chevron at the row's end. Headings in capitals with a rule, as the window's
// section headings; separators a rule. Rows 24 px, headings 30 (the framework makes a heading's
// asked height half as tall again), separators 9.
TEST (KitLookAndFeel, MenuRowsHeadingsAndSizes)
{
    hvui::LookAndFeel laf (Palette::accent, accentText);
    // 0x99 is 153 of 255, so disabled text is soft ink at 60 %. The table blends it over paper
    // because the image holds the blended result.
    const auto soft = Palette::inkSoft.withAlpha ((juce::uint8) 0x99);

    struct Row
    {
        const char* name;
        bool active, highlighted, ticked, submenu;
        juce::Colour ground, text;
    };
    // A disabled row keeps the paper ground and soft text even under the pointer, so highlighting
    // takes effect just on active rows.
    const Row rows[] = {
        { "plain", true, false, false, false, Palette::paper, Palette::ink },
        { "under the pointer", true, true, false, false, Palette::accent, accentText },
        { "disabled", false, false, false, false, Palette::paper, Palette::paper.overlaidWith (soft) },
        { "disabled under the pointer", false, true, false, false, Palette::paper, Palette::paper.overlaidWith (soft) },
        { "ticked", true, false, true, false, Palette::paper, Palette::ink },
        { "ticked under the pointer", true, true, true, false, Palette::accent, accentText },
        { "submenu", true, false, false, true, Palette::paper, Palette::ink },
        { "submenu under the pointer", true, true, false, true, Palette::accent, accentText },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        {
            juce::Graphics g (image);
            // The background goes first because a row that is not highlighted is expected to show
            // the menu's paper behind its text.
            laf.drawPopupMenuBackground (g, 200, 24);
            laf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, row.active, row.highlighted, row.ticked, row.submenu,
                                   "Cathedral Space", {}, nullptr, nullptr);
        }
        saveForReview (image, juce::String ("menu-row-") + row.name);
        // This point lies right of the text area and left of the chevron area, near the top of the
        // row, so it shows plain ground.
        EXPECT_TRUE (pixelIs (image, 180, 2, row.ground)) << "ground";
        EXPECT_LE (channelDistance (strongestInk (image, { 24, 3, 100, 18 }, row.ground), row.text), 20) << "text";

        // Covers the tick column, x 6 to 17, left of where the text search begins. For an unticked
        // row even the strongest pixel must match the ground, which proves the whole area blank.
        const auto tick = strongestInk (image, { 6, 6, 12, 12 }, row.ground);
        if (row.ticked)
            EXPECT_LE (channelDistance (tick, row.highlighted ? accentText : Palette::accent), 14) << "tick";
        else
            EXPECT_LE (channelDistance (tick, row.ground), 2) << "no tick";

        const auto arrow = strongestInk (image, { 182, 6, 14, 12 }, row.ground);
        // Without a submenu the expected colour is the ground and the allowance shrinks from 14 to
        // 2, so a faint mark would fail too.
        EXPECT_LE (channelDistance (arrow, row.submenu ? row.text : row.ground), row.submenu ? 14 : 2) << "submenu chevron";
    }

    juce::Image heading (juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g (heading);
        laf.drawPopupMenuBackground (g, 200, 30);
        laf.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "My Presets");
        // Draws a separator over the lower part of the same image. It covers y 20 to 28, so its
        // rule is sampled at the middle row, 24.
        laf.drawPopupMenuItem (g, { 0, 20, 200, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    saveForReview (heading, "menu-heading");
    EXPECT_LE (channelDistance (strongestInk (heading, { 8, 8, 60, 20 }, Palette::paper), Palette::ink), 14) << "heading text";
    // The rule is ink at 128 of 255, about half strength, sampled at x 180, well right of the
    // heading text.
    EXPECT_TRUE (pixelIs (heading, 180, 18, Palette::paper.overlaidWith (Palette::ink.withAlpha ((juce::uint8) 0x80)))) << "heading rule";
    EXPECT_TRUE (pixelIs (heading, 100, 24, Palette::paper.overlaidWith (Palette::ink.withAlpha ((juce::uint8) 0x80)))) << "separator";

    int width = 0, height = 0;
    // The standard height is passed as 0, so the 24 has to come from the kit itself.
    laf.getIdealPopupMenuItemSize ("Cathedral Space", false, 0, width, height);
    EXPECT_EQ (height, 24);
    EXPECT_GT ((float) width, hvui::textWidth (laf.getPopupMenuFont(), "Cathedral Space") + 40.0f) << "room for the tick and chevron";
    laf.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (height, 9);
    // JUCE passes -1 as the standard height when it asks for the size of a section heading.
    laf.getIdealPopupMenuItemSize ("My Presets", false, -1, width, height);
    // Repeats the framework's integer sum: a returned height of 20 gives 20 + 10 = 30, while 19
    // would give 28 and 21 would give 31.
    EXPECT_EQ (height + height / 2, 30);
}
