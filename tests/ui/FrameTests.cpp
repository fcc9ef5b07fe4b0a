/*
 * Checks the frame around an editor's controls: the top bar, the coloured brand panel with the
 * product record that fills it, and the numeric readout. Layout is tested by comparing child
 * bounds with a table of expected rectangles, and painting by rendering to an image and testing
 * pixels or counting colours in an area. The coordinates follow from the sizes set in each test,
 * so changing a size means working them out again. Public fields are set before sizing or
 * rendering because they are inputs to both.
 */
#include "KitTestSupport.h"
#include "ReverbProduct.h"

using namespace kittest;
using hvui::Palette;

namespace
{
using Rect = juce::Rectangle<int>;

// One row of the layout table, with rectangles in the bar's own coordinates. leftSlot and
// rightSlot are compared only when left and right say that such a component exists; the arrow
// fields have defaults, so rows without arrows can leave them out.
struct TopBarCase
{
    int width;
    bool left, right;
    Rect leftSlot, a, b, copy, rightSlot, detail, status;
    // The preset arrows at the end of the left slot's room, when there are any.
    bool arrows = false;
    Rect previous {}, next {};
};

TEST (KitTopBar, LayoutTakesEachPieceFromTheRemainingWidth)
{
    // In the first row B moves 1 px left after its 34 px are taken, so it ends at 307, but the 6
    // px gap still counts from 308 and COPY starts at 314. From the right, DETAIL starts at 680,
    // the right slot at 680 - 8 - 86 = 586, and the status fills 384 to 574. Without slots their
    // gaps remain: A starts at 10 and the status ends at 680 - 8 - 12 = 660.
    const TopBarCase cases[] = {
        // Plenty of room, both slots: 230 | 10 | A 34 | B 34 (1 px overlap) | 6 | COPY 58 | 12 | status | 12 | 86 | 8 | DETAIL 92
        { 772, true, true, { 0, 0, 230, 32 }, { 240, 0, 34, 32 }, { 273, 0, 34, 32 }, { 314, 0, 58, 32 },
          { 586, 0, 86, 32 }, { 680, 0, 92, 32 }, { 384, 0, 190, 32 } },
        { 772, false, false, {}, { 10, 0, 34, 32 }, { 43, 0, 34, 32 }, { 84, 0, 58, 32 }, {}, { 680, 0, 92, 32 },
          { 154, 0, 506, 32 } },
        // Short of room: DETAIL, the right slot and the status shrink first.
        { 400, true, true, { 0, 0, 230, 32 }, { 240, 0, 34, 32 }, { 273, 0, 34, 32 }, { 314, 0, 58, 32 },
          { 372, 0, 0, 32 }, { 372, 0, 28, 32 }, { 384, 0, 0, 32 } },
        // 200 px: the left slot takes everything.
        { 200, true, true, { 0, 0, 200, 32 }, { 200, 0, 0, 32 }, { 199, 0, 0, 32 }, { 200, 0, 0, 32 },
          { 200, 0, 0, 32 }, { 200, 0, 0, 32 }, { 212, 0, 0, 32 } },
        // With the arrows: the slot, a 4 px gap, then the two 22 px arrows sharing a hairline; the
        // rest of the bar as without them.
        { 772, true, true, { 0, 0, 183, 32 }, { 240, 0, 34, 32 }, { 273, 0, 34, 32 }, { 314, 0, 58, 32 },
          { 586, 0, 86, 32 }, { 680, 0, 92, 32 }, { 384, 0, 190, 32 }, true, { 187, 0, 22, 32 }, { 208, 0, 22, 32 } },
        { 200, true, true, { 0, 0, 153, 32 }, { 200, 0, 0, 32 }, { 199, 0, 0, 32 }, { 200, 0, 0, 32 },
          { 200, 0, 0, 32 }, { 200, 0, 0, 32 }, { 212, 0, 0, 32 }, true, { 157, 0, 22, 32 }, { 178, 0, 22, 32 } },
    };

    // In the 400 px row just 28 px are left after COPY. DETAIL is served first and takes them,
    // leaving the right slot and the status with no width.
    for (const auto& c : cases)
    {
        hvui::TopBar bar;
        juce::Component left, right, previous, next;
        if (c.left)
        {
            // The bar learns of a slot through a pointer to a component it does not own; adding
            // that component as a child is a separate step, taken by the caller.
            bar.leftSlot = &left;
            bar.addAndMakeVisible (left);
        }
        if (c.arrows)
        {
            bar.leftSlotPrevious = &previous;
            bar.leftSlotNext = &next;
            bar.addAndMakeVisible (previous);
            bar.addAndMakeVisible (next);
        }
        if (c.right)
        {
            bar.rightSlot = &right;
            bar.addAndMakeVisible (right);
        }
        // Sizing comes last because it triggers the layout, which reads the slot pointers set
        // above.
        bar.setBounds (0, 0, c.width, 32);

        SCOPED_TRACE (testing::Message() << c.width << " px, slots " << c.left << c.right << ", arrows " << c.arrows);
        if (c.left)
        {
            EXPECT_EQ (left.getBounds(), c.leftSlot);
        }
        if (c.right)
        {
            EXPECT_EQ (right.getBounds(), c.rightSlot);
        }
        if (c.arrows)
        {
            EXPECT_EQ (previous.getBounds(), c.previous);
            EXPECT_EQ (next.getBounds(), c.next);
        }
        EXPECT_EQ (bar.aButton.getBounds(), c.a);
        EXPECT_EQ (bar.bButton.getBounds(), c.b);
        EXPECT_EQ (bar.copyButton.getBounds(), c.copy);
        EXPECT_EQ (bar.detailButton.getBounds(), c.detail);
        EXPECT_EQ (bar.statusArea, c.status);
        EXPECT_TRUE (bar.statusArea.isEmpty() == (c.status.getWidth() == 0));
    }
}

TEST (KitTopBar, ButtonsAndSlotSelection)
{
    hvui::TopBar bar;
    EXPECT_EQ (bar.aButton.getButtonText(), "A");
    EXPECT_EQ (bar.detailButton.getButtonText(), "DETAIL");
    EXPECT_EQ (bar.aButton.getProperties()["agRole"].toString(), "ink");
    EXPECT_FALSE (bar.aButton.getClickingTogglesState());
    EXPECT_EQ (bar.copyButton.getTooltip(), "Copy the selected setting to the other slot");

    // 0 lights A and 1 lights B; 2 and -1 stand for numbers outside that pair and light neither.
    const std::pair<int, std::pair<bool, bool>> cases[] = { { 0, { true, false } }, { 1, { false, true } },
                                                             { 2, { false, false } }, { -1, { false, false } } };
    for (const auto& [slot, lit] : cases)
    {
        bar.setSelectedSlot (slot);
        EXPECT_EQ (bar.aButton.getToggleState(), lit.first) << slot;
        EXPECT_EQ (bar.bButton.getToggleState(), lit.second) << slot;
    }

    bar.setStatus ("Custom", true);
    EXPECT_EQ (bar.statusText, "Custom");
    EXPECT_TRUE (bar.statusHighlighted);
}

TEST (KitTopBar, HighlightedStatusIsAnAccentBadgeThatMayLeaveTheArea)
{
    const juce::String longStatus = "CUSTOM SETTING EDITED SINCE THE A SLOT WAS STORED";
    // The status area in the bar below is 190 px wide, so a text of more than 200 px is certain to
    // overflow it. Without that the badge would have no reason to leave the area.
    ASSERT_GT (hvui::textWidth (hvui::textFont (11.5f, true, 0.1f), longStatus), 200.0f);

    const auto paintBar = [&longStatus] (juce::LookAndFeel& laf, bool highlighted) {
        hvui::TopBar bar;
        juce::ComboBox left;
        juce::ToggleButton right ("BYPASS");
        left.addItem ("Cathedral Space", 1);
        left.setSelectedId (1, juce::dontSendNotification);
        right.getProperties().set ("agRole", "danger");
        bar.setLookAndFeel (&laf);
        bar.leftSlot = &left;
        bar.rightSlot = &right;
        bar.addAndMakeVisible (left);
        bar.addAndMakeVisible (right);
        bar.setBounds (0, 0, 772, 32);
        bar.setStatus (longStatus, highlighted);
        bar.setSelectedSlot (0);
        auto image = render (bar);
        saveForReview (bar.createComponentSnapshot (bar.getLocalBounds(), true, 2.0f),
                       juce::String ("topbar-") + (highlighted ? "badge" : "plain"));
        bar.setLookAndFeel (nullptr);
        return image;
    };

    EditorLookAndFeel kit;
    juce::LookAndFeel_V4 other;

    // Status area 384..574; the badge runs left past it, into the gap after COPY (372..384).
    const auto badge = paintBar (kit, true);
    EXPECT_TRUE (pixelIs (badge, 378, 2, Palette::accent));
    EXPECT_TRUE (pixelIs (badge, 573, 30, Palette::accent));
    EXPECT_LE (channelDistance (strongestInk (badge, { 384, 8, 190, 16 }, Palette::accent), Palette::paper), 14);

    const auto plain = paintBar (kit, false);
    // Covers x 372 to 586, the status area with the 12 px gap on either side, so a badge that
    // spilt into a gap would be counted too.
    EXPECT_EQ (countNear (plain, { 372, 0, 214, 32 }, Palette::accent, 30), 0);
    EXPECT_LE (rgbDistance (strongestInk (plain, { 384, 8, 190, 16 }, {}), Palette::inkSoft), 2);

    const auto foreign = paintBar (other, true);
    EXPECT_EQ (countNear (foreign, { 372, 0, 214, 32 }, Palette::accent, 30), 0) << "no badge without the kit";
}

TEST (KitBrandPanel, ShowsTheProductOnItsColour)
{
    hvui::BrandPanel panel (reverbProduct());
    // Both start as true, so a false afterwards must have come from the call.
    bool clicks = true, childClicks = true;
    panel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    panel.setSize (236, 846);
    const auto normal = render (panel);
    saveForReview (normal, "brand-normal");
    EXPECT_TRUE (pixelIs (normal, 5, 5, Palette::accent));
    // 217 / 255 is about 0.85: the rule is the paper colour at that opacity over the accent, and
    // the last argument leaves room for rounding in the blend.
    EXPECT_TRUE (pixelIs (normal, 206, 400, Palette::accent.overlaidWith (Palette::paper.withAlpha ((juce::uint8) 217)), 3))
        << "vertical rule";
    EXPECT_GT (countNear (normal, { 214, 22, 13, 200 }, Palette::paper, 90), 30) << "maker line";
    // The icon is placed from 150 px above the bottom edge, so it moves with the height: the dot
    // is at y 740 here and at 350 in the compact panel.
    EXPECT_TRUE (pixelIs (normal, 26, 846 - 150 + 44, Palette::paper)) << "icon dot";
    EXPECT_TRUE (pixelIs (normal, 40, 846 - 150 + 38, Palette::paper)) << "icon's first bar";

    panel.compact = true;
    panel.setSize (236, 456);
    const auto compact = render (panel);
    saveForReview (compact, "brand-compact");
    EXPECT_TRUE (pixelIs (compact, 26, 456 - 150 + 44, Palette::paper)) << "icon dot";

    // 360 px or less: no icon.
    panel.setSize (236, 360);
    const auto low = render (panel);
    // At this height the dot would be at 360 - 150 + 44 = 254, inside the searched area, so a
    // count of 0 means that the icon was left out and not that the search missed it.
    EXPECT_EQ (countNear (low, { 22, 220, 80, 60 }, Palette::paper, 90), 0);
}

TEST (KitBrandPanel, EmptySecondTitleMovesTheSubtitleUp)
{
    const auto subtitleRows = [] (const char* second) {
        auto product = reverbProduct();
        product.titleSecond = second;
        hvui::BrandPanel panel (std::move (product));
        panel.setSize (236, 846);
        // Two title lines put the subtitle at y 198.2..212.2 in the normal column.
        return countNear (render (panel), { 22, 199, 170, 12 }, Palette::paper, 90);
    };

    EXPECT_GT (subtitleRows ("Vault"), 20);
    // With one title line the subtitle sits higher, so the same band of rows holds nothing.
    EXPECT_EQ (subtitleRows (""), 0);
}

TEST (KitProduct, DefaultRecordHasNoIconAndNoSecondTitle)
{
    const hvui::Product blank;
    EXPECT_EQ (blank.background.getARGB(), 0u);
    EXPECT_EQ (blank.foreground.getARGB(), 0u);
    EXPECT_TRUE (blank.titleFirst.isEmpty() && blank.titleSecond.isEmpty() && blank.subtitle.isEmpty());
    // The icon painter is an empty callable by default, so the panel has to test it before
    // calling; the render below exercises that.
    EXPECT_FALSE (blank.drawIcon);

    // Only the rules can show on a transparent foreground (the vertical one is drawn at a fixed
    // alpha); the second title line and the icon area stay empty.
    hvui::BrandPanel panel ({});
    panel.setSize (236, 846);
    const auto image = render (panel);
    // The count must equal the area, 200 * 40 = 8000 pixels, so a single painted pixel fails the
    // check.
    EXPECT_EQ (countNear (image, { 0, 150, 200, 40 }, {}, 0), 200 * 40) << "second title line";
    EXPECT_EQ (countNear (image, { 0, 690, 200, 90 }, {}, 0), 200 * 90) << "icon";
}

TEST (KitProduct, ReverbProductIsAFreshBrandRecord)
{
    auto first = reverbProduct();
    const auto second = reverbProduct();

    EXPECT_EQ (first.background, Palette::accent);
    EXPECT_EQ (first.foreground, Palette::paper);
    EXPECT_EQ (first.titleFirst, "Oriel");
    EXPECT_EQ (first.titleSecond, "Vault");
    EXPECT_EQ (first.subtitle, juce::String (juce::CharPointer_UTF8 ("Zone reverb \xc2\xb7 7.1.4 \xc2\xb7 binaural")));
    EXPECT_TRUE (first.drawIcon);

    // Changes to one record must not reach the other, so reverbProduct has to hand out independent
    // records rather than a shared one.
    first.titleFirst = "Changed";
    first.drawIcon = nullptr;
    EXPECT_EQ (second.titleFirst, "Oriel");
    EXPECT_TRUE (second.drawIcon);
}

TEST (KitProduct, DecayIconGeometry)
{
    // The 80 x 80 area sits at (10, 10) so the dot's half pixel left of the area stays visible.
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        // The inner scope ends the Graphics before any pixel is read, so the drawing is complete
        // even where an image back-end defers it.
        juce::Graphics g (image);
        drawDecayIcon (g, { 10.0f, 10.0f, 80.0f, 80.0f }, juce::Colours::white);
    }
    saveForReview (image, "decay-icon");
    const auto alpha = [&image] (int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };

    // Dot: x 9.5..18.5, y 49.5..58.5.
    EXPECT_EQ (alpha (14, 54), 255);
    // The dot covers at most the right half of this column, so the exact alpha depends on
    // anti-aliasing and only its presence is checked.
    EXPECT_GT (alpha (9, 54), 0);
    EXPECT_EQ (alpha (8, 54), 0);
    EXPECT_EQ (alpha (14, 48), 0);

    // Axis: x 22..92.4, y 53.1..54.9.
    EXPECT_NEAR (alpha (50, 53), 230, 4);
    // The axis covers 0.9 of each of its two rows, 53.1 to 54 and 54 to 54.9, and 0.9 * 255 is
    // about 230.
    EXPECT_NEAR (alpha (50, 54), 230, 4);
    EXPECT_EQ (alpha (50, 52), 0);
    EXPECT_EQ (alpha (50, 55), 0);
    EXPECT_GT (alpha (91, 53), 200);
    EXPECT_EQ (alpha (93, 53), 0);
    EXPECT_EQ (alpha (21, 53), 0);

    // First bar: x 27.6..29.2, y 45..63. Last bar: x 80.4..82.0, y 51.97..56.03.
    EXPECT_EQ (alpha (28, 45), 255);
    EXPECT_EQ (alpha (28, 62), 255);
    EXPECT_EQ (alpha (28, 44), 0);
    EXPECT_EQ (alpha (28, 63), 0);
    EXPECT_EQ (alpha (81, 52), 255);
    // Row 56 still has a sliver of 0.03 in it, so 57 is the first row that must be clear.
    EXPECT_EQ (alpha (81, 57), 0);
}

TEST (KitReadout, ValueUnitCaptionAndAccentBar)
{
    EditorLookAndFeel laf;

    const auto paintReadout = [&laf] (int width, const char* value, const char* unit, const char* caption) {
        hvui::Readout readout ("Clarity  C80");
        readout.setLookAndFeel (&laf);
        readout.setSize (width, 76);
        readout.value = value;
        readout.unit = unit;
        readout.caption = caption;
        readout.showAccentBar = true;
        auto image = render (readout);
        readout.setLookAndFeel (nullptr);
        return image;
    };

    // 76 px tall: label row 58..76, caption row 40..58, value area 0..40, accent bar 41..44.
    const auto image = paintReadout (140, "12.3", "dB", "");
    saveForReview (image, "readout");
    const auto valueWidth = hvui::textWidth (hvui::displayFont (34.0f, true, 0.0f), "12.3");
    // The accent bar is as long as the value's text. The fraction is cut off here, so the checks
    // look 1 px inside the end and 2 px beyond it.
    const auto barEnd = (int) valueWidth;

    EXPECT_TRUE (pixelIs (image, 2, 42, Palette::accent));
    EXPECT_TRUE (pixelIs (image, barEnd - 1, 42, Palette::accent));
    EXPECT_EQ (image.getPixelAt (barEnd + 2, 42).getAlpha(), 0);
    EXPECT_LE (rgbDistance (strongestInk (image, { 0, 0, barEnd, 40 }, {}), Palette::ink), 2) << "value";
    EXPECT_LE (rgbDistance (strongestInk (image, { barEnd + 5, 0, 140 - barEnd - 5, 40 }, {}), Palette::inkSoft), 2)
        << "unit";
    EXPECT_LE (rgbDistance (strongestInk (image, { 0, 58, 140, 18 }, {}), Palette::inkSoft), 2) << "label";

    // An empty caption keeps its row: the value does not move when a caption appears.
    const auto captioned = paintReadout (140, "12.3", "dB", "GUARD ACTIVE");
    // Compares the 40 rows above the accent bar pixel by pixel, so a shift of even one pixel
    // fails.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 140; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), captioned.getPixelAt (x, y).getARGB()) << x << ", " << y;
    EXPECT_EQ (countNear (image, { 0, 44, 140, 14 }, Palette::inkSoft, 100), 0);
    EXPECT_GT (countNear (captioned, { 0, 44, 140, 14 }, Palette::inkSoft, 100), 10);

    // Too wide a value is clipped, and its bar stops at the component's edge.
    const auto wide = paintReadout (60, "123456789", "", "");
    // The text is wider than 60 px, so the bar must reach the last column, 59.
    EXPECT_TRUE (pixelIs (wide, 59, 42, Palette::accent));
}
} // namespace
