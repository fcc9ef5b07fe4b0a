// The 50 ms refresh from the meter snapshot and what paint shows of it.

#include "EditorTestSupport.h"

using editortest::dot;
using editortest::emDash;

// These tests run no audio. They write the values the processor would publish into
// processor.meters, call tickEditor() to make the editor read them, and then check what it shows.
TEST_F (EditorFixture, ClarityReadoutShowsOneDecimalBelowTheNoEstimateLevel)
{
    auto& e = open (false);
    // Before this test stores or ticks anything the readout holds a plain hyphen. That is a
    // different text from the em dash, which stands for a clarity value with no estimate.
    EXPECT_EQ (e.clarityReadout.value, "-");

    struct Case
    {
        float c80Db;
        juce::String value;
        juce::String unit;
    };
    // The limit of 35 is applied to the raw value, not the rounded one: 34.96 prints as "35.0"
    // with its unit, while exactly 35.0 already gives the em dash and an empty unit. A small
    // negative such as -0.01 must print "0.0", without a minus sign.
    const Case cases[] {
        { 34.96f, "35.0", "dB" }, { 35.0f, emDash, "" }, { 36.0f, emDash, "" }, { 4.26f, "4.3", "dB" },
        { -2.04f, "-2.0", "dB" }, { -0.01f, "0.0", "dB" }, { 0.0f, "0.0", "dB" },
    };
    for (const auto& c : cases)
    {
        processor.meters.c80Db.store (c.c80Db);
        tickEditor();
        EXPECT_EQ (e.clarityReadout.value, c.value) << c.c80Db;
        EXPECT_EQ (e.clarityReadout.unit, c.unit) << c.c80Db;
    }
}

TEST_F (EditorFixture, DeepGuardDuckFillsTheMeterAndPrintsUnclamped)
{
    auto& e = open (false);
    processor.meters.guardGainDb.store (-14.0f);
    processor.meters.guardEngaged.store (true);
    tickEditor();

    // The bar stops at -12 while the text keeps the real -14.0, so clamping belongs to the meter's
    // value only and must not reach the number that is printed.
    EXPECT_EQ (e.guardMeter.value, -12.0f);
    const auto compactLine = textAt (882, 303);
    ASSERT_TRUE (compactLine.has_value());
    EXPECT_EQ (compactLine->text, "-14.0 dB duck");
    EXPECT_EQ (compactLine->colour, hvui::Palette::accent);
    EXPECT_FALSE (textAt (642, 730).has_value());

    // Detail mode moves the reduction to the guard state line; the meter caption stays put.
    e.setExpanded (true);
    // No tick runs between setExpanded() and these checks, so the texts must follow the switch of
    // view at once instead of waiting for the next refresh.
    EXPECT_EQ (textAt (882, 303)->text, "GUARD GR");
    EXPECT_EQ (textAt (882, 303)->colour, hvui::Palette::inkSoft);
    EXPECT_EQ (textAt (642, 730)->text, "GUARD ENGAGED  -14.0 dB");
    EXPECT_EQ (textAt (642, 730)->colour, hvui::Palette::accent);

    processor.meters.guardEngaged.store (false);
    processor.meters.guardGainDb.store (0.0f);
    tickEditor();
    // Once the guard is released the state line drops the number altogether; it does not print 0.0
    // dB.
    EXPECT_EQ (textAt (642, 730)->text, "GUARD IDLE");
    EXPECT_EQ (e.guardMeter.value, 0.0f);
}

// A 3 dB duck fills the quarter of the guard bar next to its zero end, the left one.
TEST_F (EditorFixture, GuardMeterGrowsFromTheLeft)
{
    auto& e = open (false);
    processor.meters.guardGainDb.store (-3.0f);
    tickEditor();

    const auto image = editortest::render (e);
    // At -3 of the 12 dB range the fill is 3/12 of the bar. The pixel 12 px from the left edge
    // lies inside it and the one 130 px in lies past it, so a bar growing from the right would
    // fail both checks.
    EXPECT_LT (editortest::distance (image.getPixelAt (882 + 12, 294), hvui::Palette::accent), 8);
    EXPECT_LT (editortest::distance (image.getPixelAt (882 + 130, 294), hvui::Palette::paper), 8);
}

TEST_F (EditorFixture, StatusShowsTheFirstMatchingState)
{
    auto& e = open (false);

    struct Case
    {
        bool bypass, binaural, engaged;
        juce::String text;
        bool highlighted;
    };
    // The rows pin the precedence: bypass over binaural preview over guard. Each of the first two
    // leaves the lower states on, so BYPASSED has to win with all three set. The last row turns
    // everything off and checks that the text and highlight from the row before are cleared.
    const Case cases[] {
        { true, true, true, "BYPASSED", true },
        { false, true, true, "BINAURAL PREVIEW " + dot + " L/R ONLY", true },
        { false, false, true, "CLARITY GUARD " + dot + " ACTIVE", true },
        { false, false, false, "", false },
    };
    for (const auto& c : cases)
    {
        // Bypass and preview are set by name through set(), while the guard state comes from the
        // meters, so the status line combines two sources.
        set ("bypass", c.bypass ? 1.0f : 0.0f);
        set ("binauralPreview", c.binaural ? 1.0f : 0.0f);
        processor.meters.guardEngaged.store (c.engaged);
        tickEditor();
        EXPECT_EQ (e.topBar.statusText, c.text);
        EXPECT_EQ (e.topBar.statusHighlighted, c.highlighted) << c.text;
    }
}

TEST_F (EditorFixture, ZoneRowsShowRoundedSharesAndDimAbsentZones)
{
    auto& e = open (false);
    // The halves show how ties round: 36.5 becomes "36%" and 37.5 becomes "38%", both to the even
    // neighbour. Rounding halves up would give "37%" for the first. The ends reach "100%" and "0%"
    // from 99.6 and 0.4.
    const float shares[] { 36.5f, 37.5f, 99.6f, 0.4f };
    for (int z = 0; z < 4; ++z)
        processor.meters.zoneWetPercent[z].store (shares[z]);
    // A stereo bed has only the front zone. The other three still get a share and show it, but in
    // the dimmer colours, which is why the checks below turn on z == 0.
    publishLayout (OutputLayout::stereo);
    tickEditor();

    // The compact view's rows: captions at 864, bars (and the speakers under them) from 990, the
    // share right-aligned in the last 50 px of the content column.
    const char* expected[] { "36%", "38%", "100%", "0%" };
    for (int z = 0; z < 4; ++z)
    {
        const auto y0 = 96.0f + 32.0f * (float) z;
        // The bar keeps the unrounded share; only the text is rounded.
        EXPECT_EQ (e.zoneMeters[(size_t) z].value, shares[z]);

        const auto percent = textAt (1216.0f, y0);
        ASSERT_TRUE (percent.has_value());
        EXPECT_EQ (percent->text, expected[z]);
        EXPECT_EQ (percent->colour, z == 0 ? hvui::Palette::ink : hvui::Palette::inkSoft);

        const auto caption = textAt (864.0f, y0 + 2.0f);
        ASSERT_TRUE (caption.has_value());
        EXPECT_EQ (caption->colour, z == 0 ? hvui::Palette::ink : hvui::Palette::muted);
    }
    // The zone in the caption column, its speakers in this bed under its bar; an absent zone
    // names no speakers.
    EXPECT_EQ (textAt (864, 98)->text, "FRONT");
    EXPECT_EQ (textAt (864, 130)->text, "SURROUND");
    ASSERT_TRUE (textAt (990, 109).has_value());
    EXPECT_EQ (textAt (990, 109)->text, "L" + dot + "R");
    EXPECT_FALSE (textAt (990, 141).has_value());

    // The rows are repainted from the view: an absent zone's caption is drawn muted, never in ink.
    // The row must match the caption drawn alone in muted on paper, which holds however the
    // renderer shapes and smooths the glyphs.
    const auto image = editortest::render (e);
    // The scan ends at x = 972, 18 px short of the bars at 990, so only caption pixels and paper
    // are compared.
    const juce::Rectangle<int> row (864, 130, 108, 20);
    // The reference is as large as the editor, so the same x and y address the same spot in both
    // images.
    juce::Image mutedCaption (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        // The inner scope destroys the Graphics object, which finishes the drawing before any
        // pixel is read back.
        juce::Graphics g (mutedCaption);
        g.fillAll (hvui::Palette::paper);
        g.setColour (hvui::Palette::muted);
        // Font, rectangle and justification have to equal those the editor paints the caption
        // with. A change to the caption's style there needs the same change here, or the
        // comparison below fails.
        g.setFont (hvui::textFont (10.5f, false, 0.14f));
        g.drawText ("SURROUND", juce::Rectangle<float> (864, 130, 126, 20),
                    juce::Justification::centredLeft, false);
    }
    int inked = 0, textPixels = 0, differing = 0;
    for (int y = row.getY(); y < row.getBottom(); ++y)
        for (int x = row.getX(); x < row.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            inked += editortest::distance (c, hvui::Palette::ink) < 30 ? 1 : 0;
            const auto reference = mutedCaption.getPixelAt (x, y);
            textPixels += editortest::distance (reference, hvui::Palette::paper) > 8 ? 1 : 0;
            differing += editortest::distance (c, reference) > 2 ? 1 : 0;
        }
    EXPECT_EQ (inked, 0);
    // Without this check two blank rows would match and the test would pass with no caption drawn
    // at all.
    EXPECT_GT (textPixels, 0) << "the caption drawn alone shows nothing";
    EXPECT_EQ (differing, 0) << "of " << textPixels << " caption pixels";
}

TEST_F (EditorFixture, FooterNamesTheFormat)
{
    auto& e = open (false);
    tickEditor();
    EXPECT_EQ (textAt (262, 399)->text, "STEREO  " + dot + "  2 CH  " + dot + "  48.0 KHZ");

    // Code 6 has to print as UNKNOWN, with the channel count of 0 still shown beside it.
    processor.meters.layoutCode.store (6);
    processor.meters.channelCount.store (0);
    processor.meters.sampleRate.store (44100.0f);
    // The footer's preview note follows this meter flag, whereas the status test switches its
    // preview text on through the binauralPreview parameter.
    processor.meters.binauralActive.store (true);
    tickEditor();
    EXPECT_EQ (textAt (262, 399)->text, "UNKNOWN  " + dot + "  0 CH  " + dot + "  44.1 KHZ  " + dot
                                            + "  BINAURAL PREVIEW: L/R ONLY");

    e.setExpanded (true);
    EXPECT_EQ (textAt (262, 789)->area, juce::Rectangle<float> (262, 789, 516, 20));
    EXPECT_EQ (textAt (1210, 790)->text, "HALVORN");
    // The hint starts 42 % of the way across the content column, which runs from 262 to 1294: 262
    // + 0.42 * 1032 = 695.44.
    EXPECT_EQ (textAt (262.0f + 0.42f * 1032.0f, 789)->text,
               "SHIFT+DRAG FINE " + dot + " CLICK VALUE TO TYPE " + dot + " DOUBLE-CLICK DEFAULT");
    EXPECT_EQ (textAt (262, 499)->text, "THIS HOST LAYOUT HAS NO SUCH CHANNELS - THE CONTROLS ARE DISABLED.");
}

// The window names the bed, its channel count and each zone's speakers in it, and shows the LFE
// switch as not applicable where the bed has no LFE channel.
TEST_F (EditorFixture, TheWindowNamesTheBedAndItsSpeakers)
{
    struct Row
    {
        OutputLayout layout;
        juce::String footer;
        juce::StringArray speakers; // per zone, "" where absent
        juce::String heightTitle;
        bool lfe;
    };
    const auto d = dot;
    const Row rows[] = {
        { OutputLayout::surround9_1_6, "9.1.6  " + d + "  16 CH",
          { "L" + d + "C" + d + "R" + d + "LW" + d + "RW", "LSS" + d + "RSS", "LRS" + d + "RRS",
            "LTF" + d + "RTF" + d + "LTM" + d + "RTM" + d + "LTR" + d + "RTR" },
          "Ltf " + d + " Rtf " + d + " Ltm " + d + " Rtm " + d + " Ltr " + d + " Rtr", true },
        { OutputLayout::surround5_1_2, "5.1.2  " + d + "  8 CH", { "L" + d + "C" + d + "R", "LS" + d + "RS", "", "LTM" + d + "RTM" },
          "Ltm " + d + " Rtm", true },
        { OutputLayout::surround7_0_4, "7.0.4  " + d + "  11 CH",
          { "L" + d + "C" + d + "R", "LSS" + d + "RSS", "LRS" + d + "RRS", "LTF" + d + "RTF" + d + "LTR" + d + "RTR" },
          "Ltf " + d + " Rtf " + d + " Ltr " + d + " Rtr", false },
        { OutputLayout::surround5_0, "5.0  " + d + "  5 CH", { "L" + d + "C" + d + "R", "LS" + d + "RS", "", "" },
          "Ltf " + d + " Rtf " + d + " Ltr " + d + " Rtr", false },
        { OutputLayout::surround7_1_4, "7.1.4  " + d + "  12 CH",
          { "L" + d + "C" + d + "R", "LSS" + d + "RSS", "LRS" + d + "RRS", "LTF" + d + "RTF" + d + "LTR" + d + "RTR" },
          "Ltf " + d + " Rtf " + d + " Ltr " + d + " Rtr", true },
    };
    auto& e = open (true);
    // Height is selected once and must stay selected through every bed, even 5.0, where its button
    // is disabled. The heading check below relies on that.
    e.selectZone (3);
    // The order matters: 5.0 disables the Height button and the LFE switch, and 7.1.4 after it
    // shows that both come back in the same open editor.
    for (const auto& row : rows)
    {
        publishLayout (row.layout);
        tickEditor();
        const auto name = juce::String (layoutName (row.layout));
        // Only the start is compared, because the footer goes on with the sample rate.
        EXPECT_TRUE (textAt (262, 789)->text.startsWith (row.footer)) << textAt (262, 789)->text;
        for (int z = 0; z < 4; ++z)
        {
            // The detail view's rows start at 632, so the speakers sit at 632 + 126 = 758, the
            // same offset as 864 to 990 in the compact view. The line is 13 px below the row's
            // top.
            const auto speakers = textAt (758.0f, 96.0f + 32.0f * (float) z + 13.0f);
            EXPECT_EQ (speakers.has_value() ? speakers->text : juce::String(), row.speakers[z]) << name << " zone " << z;
            EXPECT_EQ (e.zoneButtons[(size_t) z].isEnabled(), row.speakers[z].isNotEmpty()) << name << " zone " << z;
        }
        juce::StringArray headings;
        for (const auto& h : e.sectionHeadings())
            headings.add (h.text);
        EXPECT_TRUE (headings.contains ("Zone  " + d + "  Height  " + d + "  " + row.heightTitle)) << name;
        EXPECT_TRUE (headings.contains (row.lfe ? "LFE" : "LFE  " + d + "  not applicable")) << name;
        EXPECT_EQ (e.lfeSegment.isEnabled(), row.lfe) << name;
        EXPECT_TRUE (e.zoneButtons[3].getTooltip().startsWith (row.speakers[3].isEmpty() ? "This layout has no Height"
                                                                                          : "Height: "))
            << name;
    }
}

TEST_F (EditorFixture, HeadingsSpanTheirSections)
{
    // The compact view's Space row holds five knobs, the detail view's three (Spread and Diffusion
    // are in its Room section); the zone wet contribution follows the row.
    struct Mode
    {
        bool expanded;
        float spaceWidth, wetLeft, wetWidth, guardWidth;
        int footerRuleY;
    };
    // The right edges agree within each view: 864 + 402 and 732 + 534 both end at 1266 in compact,
    // 632 + 662 and 732 + 562 both at 1294 in detail. The wet column starts 34 px after the Space
    // heading ends.
    for (const auto mode : { Mode { false, 568, 864, 402, 534, 394 }, Mode { true, 336, 632, 662, 562, 784 } })
    {
        auto& e = open (mode.expanded);
        std::map<juce::String, juce::Rectangle<float>> areas;
        for (const auto& h : e.sectionHeadings())
            areas[h.text] = h.area;

        // Indexing the map with a heading that is missing yields an empty rectangle, so the
        // comparison fails rather than crashes.
        EXPECT_EQ (areas["Space"], juce::Rectangle<float> (262, 66, mode.spaceWidth, 16));
        EXPECT_EQ (areas["Zone wet contribution"], juce::Rectangle<float> (mode.wetLeft, 66, mode.wetWidth, 16));
        EXPECT_EQ (areas["Binaural clarity guard"], juce::Rectangle<float> (732, 226, mode.guardWidth, 16));
        // This uses count() and comes before areas["Room"] is indexed, since indexing would itself
        // insert the key.
        EXPECT_EQ (areas.count ("Room"), mode.expanded ? 1u : 0u);
        if (mode.expanded)
        {
            EXPECT_EQ (areas["Room"], juce::Rectangle<float> (1082, 352, 212, 16));
            EXPECT_EQ (areas["Zone  " + dot + "  Front  " + dot + "  L " + dot + " R"], // a stereo bed
                       juce::Rectangle<float> (262, 352, 812, 16));
        }

        // The rules: under the top bar, after a heading up to its area's end (not beyond), the footer.
        const auto image = editortest::render (e);
        const auto halfInk = hvui::Palette::ink.withAlpha ((juce::uint8) 0x80);
        // Heading rules are half-transparent ink, so the expected pixel is that ink blended over
        // paper; the top bar and footer rules are checked against full ink.
        const auto ruleColour = hvui::Palette::paper.overlaidWith (halfInk);
        EXPECT_LT (editortest::distance (image.getPixelAt (600, 62), hvui::Palette::ink), 8);
        const auto spaceEnd = 262 + (int) mode.spaceWidth;
        // In compact the Space area ends at 262 + 568 = 830, so the probes fall at 822, on the
        // rule, and 842, in the gap before the next heading. Row 74 is the middle of the 16 px
        // heading that starts at 66.
        EXPECT_LT (editortest::distance (image.getPixelAt (spaceEnd - 8, 74), ruleColour), 8);
        EXPECT_LT (editortest::distance (image.getPixelAt (spaceEnd + 12, 74), hvui::Palette::paper), 8);
        EXPECT_LT (editortest::distance (image.getPixelAt (700, mode.footerRuleY), hvui::Palette::ink), 8);
    }
}
