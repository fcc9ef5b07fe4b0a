// Construction and geometry: which controls exist, what they are bound to, their stacking
// order and every child's rectangle in both window modes.

#include "EditorTestSupport.h"

namespace
{
using juce::Rectangle;

// These tests open the plugin editor in its compact or detail view and compare what it shows with
// tables written out by hand. The placement helpers return expected rectangles as rows, and
// expectPlacements checks those rows against the live children. Further tests move parameters and
// read the bound controls, change the speaker bed and read the captions, and walk the child order.
// The last test measures rather than lists: layoutFaults looks for collisions among the visible
// controls, painted texts and headings, and is run for several beds, both views, every listed
// scale and each zone that can be opened.
struct Placement
{
    // Goes only into failure messages, so a failing row can be told from its neighbours.
    juce::String name;
    // Points into the open editor and owns nothing, so rows must not be used after that editor has
    // closed.
    juce::Component* component;
    Rectangle<int> bounds;
};

// The children that both modes place alike; cw is the content width.
std::vector<Placement> globalPlacements (HalvornOrielVaultEditor& e, int H, int cw)
{
    // H affects only the brand panel and cw only the top bar; everything else here has a fixed
    // place whatever the window size. Knobs are 104 px wide at a step of 116, which leaves 12 px
    // between them: 262, 378, 494.
    std::vector<Placement> rows {
        { "brandPanel", &e.brandPanel, { 0, 0, 236, H } },
        { "topBar", &e.topBar, { 262, 18, cw, 32 } },
        { "preDelayKnob", &e.preDelayKnob, { 262, 86, 104, 116 } },
        { "decayKnob", &e.decayKnob, { 378, 86, 104, 116 } },
        { "mixKnob", &e.mixKnob, { 494, 86, 104, 116 } },
        { "clarityReadout", &e.clarityReadout, { 732, 246, 140, 76 } },
        { "clarityGuardToggle", &e.clarityGuardToggle, { 882, 246, 150, 30 } },
        { "guardMeter", &e.guardMeter, { 882, 288, 150, 12 } },
        { "binauralToggle", &e.binauralToggle, { 262, 292, 200, 30 } },
        { "zoneLinkToggle", &e.zoneLinkToggle, { 472, 292, 120, 30 } },
        { "resetMetersButton", &e.resetMetersButton, { 602, 292, 120, 30 } },
    };
    // The step equals the button width, so the four buttons touch: they start at 262, 374, 486 and
    // 598, and the last ends at 710, 22 px short of the clarity readout at 732.
    for (int i = 0; i < 4; ++i)
        rows.push_back ({ "zoneButtons[" + juce::String (i) + "]", &e.zoneButtons[(size_t) i],
                          { 262 + 112 * i, 246, 112, 30 } });
    return rows;
}

// The children both modes show, each in its mode's place: Spread and Diffusion in the compact
// view's Space row and in the detail view's Room section, and the zone wet contribution after
// the Space row.
std::vector<Placement> modePlacements (HalvornOrielVaultEditor& e, bool expanded, int cw)
{
    // In compact view the two knobs carry on the top row at the same 116 px step after Mix (494,
    // then 610 and 726). In detail view they take the middle row of the two-column block whose
    // other rows are in detailPlacements.
    std::vector<Placement> rows {
        { "spreadKnob", &e.spreadKnob, expanded ? Rectangle<int> (1082, 498, 104, 116) : Rectangle<int> (610, 86, 104, 116) },
        { "diffusionKnob", &e.diffusionKnob, expanded ? Rectangle<int> (1198, 498, 104, 116) : Rectangle<int> (726, 86, 104, 116) },
    };
    // The left edge moves with the mode and the width follows from it, so a change here also
    // changes the widths the geometry tests expect.
    const int barLeft = expanded ? 758 : 990;
    // The width is what remains of the content after the bar's offset from 262 and 62 px kept free
    // at the right. Compact: 1004 - 728 - 62 = 214. Detail: 1032 - 496 - 62 = 474.
    for (int i = 0; i < 4; ++i)
        rows.push_back ({ "zoneMeters[" + juce::String (i) + "]", &e.zoneMeters[(size_t) i],
                          { barLeft, 96 + 32 * i, cw - (barLeft - 262) - 62, 12 } });
    return rows;
}

// The children only the detail view shows.
std::vector<Placement> detailPlacements (HalvornOrielVaultEditor& e)
{
    // The right-hand block has columns at 1082 and 1198 and rows at 380, 498 and 616. Its middle
    // row is missing here because Spread and Diffusion are visible in both modes and come from
    // modePlacements. With knobs 116 px high, the rows are 2 px apart.
    return {
        { "erCrossfeedKnob", &e.erCrossfeedKnob, { 1082, 380, 104, 116 } },
        { "lateCrossfeedKnob", &e.lateCrossfeedKnob, { 1198, 380, 104, 116 } },
        { "roomSizeKnob", &e.roomSizeKnob, { 1082, 616, 104, 116 } },
        { "outputKnob", &e.outputKnob, { 1198, 616, 104, 116 } },
        { "duckerToggle", &e.duckerToggle, { 262, 552, 120, 30 } },
        { "duckerThresholdKnob", &e.duckerThresholdKnob, { 262, 584, 104, 116 } },
        { "duckerDepthKnob", &e.duckerDepthKnob, { 378, 584, 104, 116 } },
        { "duckerReleaseKnob", &e.duckerReleaseKnob, { 494, 584, 104, 116 } },
        { "guardThresholdKnob", &e.guardThresholdKnob, { 642, 584, 104, 116 } },
        { "maxDuckKnob", &e.maxDuckKnob, { 758, 584, 104, 116 } },
        { "lfeSegment", &e.lfeSegment, { 262, 740, 240, 30 } },
    };
}

// One flag covers the whole table, so a table may only hold children that share the same
// visibility in the mode under test.
void expectPlacements (const std::vector<Placement>& rows, bool visible)
{
    // Both checks are non-fatal, so one run reports every misplaced child instead of stopping at
    // the first.
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.component->getBounds(), row.bounds) << row.name;
        EXPECT_EQ (row.component->isVisible(), visible) << row.name;
    }
}
} // namespace

TEST_F (EditorFixture, CompactModeGeometry)
{
    auto& e = open (false);

    EXPECT_EQ (e.getWidth(), 1292);
    EXPECT_EQ (e.getHeight(), 456);
    // The content is 288 px narrower than the window: 262 px to its left and 26 px to its right.
    // The detail view keeps the same margins, 1320 - 288 = 1032.
    EXPECT_EQ (e.contentWidth(), 1004);
    expectPlacements (globalPlacements (e, 456, 1004), true);
    expectPlacements (modePlacements (e, false, 1004), true);
    EXPECT_EQ (e.zoneMeters[0].getWidth(), 214);

    // Only visibility is checked for the detail children; the bounds they hold while hidden are
    // left open.
    for (const auto& row : detailPlacements (e))
        EXPECT_FALSE (row.component->isVisible()) << row.name;
    for (auto& zone : e.zoneControls)
        for (auto& knob : zone.knobs)
            EXPECT_FALSE (knob->isVisible());
    EXPECT_EQ (e.topBar.detailButton.getButtonText(), "DETAIL");
    EXPECT_TRUE (e.brandPanel.compact);

    // Narrower than the layout was drawn for: no negative sizes.
    e.setSize (700, 400);
    // 700 - 288 = 412. The meter formula would then give 412 - 728 - 62 = -378, so the width has
    // to be held at 0.
    EXPECT_EQ (e.contentWidth(), 412);
    EXPECT_EQ (e.zoneMeters[0].getWidth(), 0);
    e.setSize (200, 400);
    // 200 - 288 is negative, so the content width itself stops at 0 and the top bar, which takes
    // its width from it, follows.
    EXPECT_EQ (e.contentWidth(), 0);
    EXPECT_EQ (e.topBar.getWidth(), 0);
    // Painting must also cope with children of zero width, not just the layout code.
    EXPECT_TRUE (editortest::render (e).isValid());
}

TEST_F (EditorFixture, DetailModeGeometryWithFrontOpen)
{
    auto& e = open (true);

    EXPECT_EQ (e.getWidth(), 1320);
    EXPECT_EQ (e.getHeight(), 846);
    EXPECT_EQ (e.contentWidth(), 1032);
    expectPlacements (globalPlacements (e, 846, 1032), true);
    expectPlacements (modePlacements (e, true, 1032), true);
    expectPlacements (detailPlacements (e), true);
    EXPECT_EQ (e.zoneMeters[3].getWidth(), 474);
    EXPECT_EQ (e.topBar.detailButton.getButtonText(), "COMPACT");
    EXPECT_FALSE (e.brandPanel.compact);

    // Front is shown (six knobs) although no zone button is lit yet.
    const auto& front = e.zoneControls[0].knobs;
    ASSERT_EQ (front.size(), 6u);
    for (size_t k = 0; k < front.size(); ++k)
    {
        // The sixth knob starts at 262 + 580 = 842 and ends at 946.
        EXPECT_EQ (front[k]->getBounds(), Rectangle<int> (262 + 116 * (int) k, 380, 104, 116)) << k;
        EXPECT_TRUE (front[k]->isVisible()) << k;
        EXPECT_TRUE (front[k]->isEnabled()) << k;
    }
    for (int z = 1; z < 4; ++z)
        for (auto& knob : e.zoneControls[(size_t) z].knobs)
            EXPECT_FALSE (knob->isVisible()) << "zone " << z;
    EXPECT_FALSE (e.zoneControls[1].link->isVisible());
    for (auto& button : e.zoneButtons)
        EXPECT_FALSE (button.getToggleState());
}

TEST_F (EditorFixture, SurroundHasSevenKnobsAndTheOnlyLinkToggle)
{
    // The bed is published before the editor opens, and the editor is ticked before the zone is
    // chosen, so that it has taken up a bed in which the surround zone is present.
    publishLayout (OutputLayout::surround7_1_4);
    auto& e = open (true);
    tickEditor();
    e.selectZone (1);

    const auto& surround = e.zoneControls[1];
    // Fatal on purpose: the loop below indexes seven knobs and would read past the end of a
    // shorter vector.
    ASSERT_EQ (surround.knobs.size(), 7u);
    for (size_t k = 0; k < 7; ++k)
    {
        // Seven knobs just fit: the last starts at 262 + 696 = 958 and ends at 1062, 20 px before
        // the right-hand block at 1082.
        EXPECT_EQ (surround.knobs[k]->getBounds(), Rectangle<int> (262 + 116 * (int) k, 380, 104, 116)) << k;
        EXPECT_TRUE (surround.knobs[k]->isVisible());
    }
    ASSERT_NE (surround.link, nullptr);
    // The link sits under the second knob, Pre-Delay R, at the same x of 378, and 4 px below the
    // knob row, which ends at 380 + 116 = 496.
    EXPECT_EQ (surround.link->getBounds(), Rectangle<int> (378, 500, 150, 24));
    EXPECT_TRUE (surround.link->isVisible());

    for (int z : { 0, 2, 3 })
    {
        EXPECT_EQ (e.zoneControls[(size_t) z].knobs.size(), 6u);
        // Zones without a link hold a null pointer, which is why code that walks all the zones
        // must test it before use.
        EXPECT_EQ (e.zoneControls[(size_t) z].link, nullptr);
    }
}

// Each control is bound to its own parameter: a host move shows on exactly that control.
TEST_F (EditorFixture, ControlsCarryTheirCaptionsAndParameters)
{
    auto& e = open (true);

    struct KnobRow
    {
        hvui::Knob* knob;
        const char* label;
        const char* parameterId;
    };
    std::vector<KnobRow> knobs {
        { &e.preDelayKnob, "Pre-Delay", "masterPreDelay" },
        { &e.decayKnob, "Decay", "masterReverbTime" },
        { &e.mixKnob, "Mix", "dryWet" },
        { &e.guardThresholdKnob, "Guard Threshold", "clarityThreshold" },
        { &e.maxDuckKnob, "Max Duck", "clarityDuck" },
        { &e.roomSizeKnob, "Room Size", "roomSize" },
        { &e.erCrossfeedKnob, "ER Crossfeed", "erCrossfeed" },
        { &e.lateCrossfeedKnob, "Late Crossfeed", "lateCrossfeed" },
        { &e.spreadKnob, "Spread", "spread" },
        { &e.diffusionKnob, "Diffusion", "diffusion" },
        { &e.outputKnob, "Output", "outputTrim" },
        { &e.duckerThresholdKnob, "Ducker Threshold", "duckerThreshold" },
        { &e.duckerDepthKnob, "Ducker Depth", "duckerDepth" },
        { &e.duckerReleaseKnob, "Ducker Release", "duckerRelease" },
    };
    // The outer index is the zone number: front, surround, rear, height. Within a zone the order
    // is the left-to-right order of its knobs. Surround has a pre-delay for each side, hence its
    // seventh entry.
    const std::vector<std::vector<std::pair<const char*, const char*>>> zoneKnobs {
        { { "Pre-Delay", "frontPreDelay" }, { "ER Level", "frontEr" }, { "Late Level", "frontLate" },
          { "Reverb Time", "frontDecay" }, { "Low Cut", "frontLowCut" }, { "High Cut", "frontHighCut" } },
        { { "Pre-Delay L", "surroundPreDelayL" }, { "Pre-Delay R", "surroundPreDelayR" }, { "ER Level", "surroundEr" },
          { "Late Level", "surroundLate" }, { "Reverb Time", "surroundDecay" }, { "Low Cut", "surroundLowCut" },
          { "High Cut", "surroundHighCut" } },
        { { "Pre-Delay", "rearPreDelay" }, { "ER Level", "rearEr" }, { "Late Level", "rearLate" },
          { "Reverb Time", "rearDecay" }, { "Low Cut", "rearLowCut" }, { "High Cut", "rearHighCut" } },
        { { "Pre-Delay", "heightPreDelay" }, { "ER Level", "heightEr" }, { "Late Level", "heightLate" },
          { "Reverb Time", "heightDecay" }, { "Low Cut", "heightLowCut" }, { "High Cut", "heightHighCut" } },
    };
    for (size_t z = 0; z < zoneKnobs.size(); ++z)
    {
        // The sizes must match before the inner loop, since k indexes both the editor's knobs and
        // this table.
        ASSERT_EQ (e.zoneControls[z].knobs.size(), zoneKnobs[z].size()) << "zone " << z;
        for (size_t k = 0; k < zoneKnobs[z].size(); ++k)
            knobs.push_back ({ e.zoneControls[z].knobs[k].get(), zoneKnobs[z][k].first, zoneKnobs[z][k].second });
    }

    for (const auto& row : knobs)
    {
        EXPECT_EQ (row.knob->label, row.label) << row.parameterId;
        auto& p = param (row.parameterId);
        // The expected value is read back from the parameter and converted to its own units, so
        // one normalised 0.83 serves every range. No editor tick comes between the move and the
        // check: the knob has to follow by itself.
        p.setValueNotifyingHost (0.83f);
        EXPECT_NEAR (row.knob->slider.getValue(), p.convertFrom0to1 (p.getValue()), 1.0e-3) << row.parameterId;
    }

    struct ToggleRow
    {
        juce::Button* toggle;
        const char* text;
        const char* parameterId;
        hvui::Role role;
    };
    const std::vector<ToggleRow> toggles {
        { &e.bypassToggle, "BYPASS", "bypass", hvui::Role::danger },
        { &e.binauralToggle, "BINAURAL PREVIEW", "binauralPreview", hvui::Role::accent },
        { &e.zoneLinkToggle, "ZONE LINK", "zoneLink", hvui::Role::accent },
        { &e.clarityGuardToggle, "CLARITY GUARD", "clarityGuard", hvui::Role::accent },
        { &e.duckerToggle, "DUCKER", "duckerOn", hvui::Role::accent },
        { e.zoneControls[1].link.get(), "PRE-DELAY L/R LINK", "surroundPreDelayLink", hvui::Role::accent },
    };
    for (const auto& row : toggles)
    {
        EXPECT_EQ (row.toggle->getButtonText(), row.text);
        EXPECT_EQ (hvui::roleOf (*row.toggle), row.role) << row.text;
        // Setting on and then off means at least one step is a real change whatever the default,
        // so a button that ignores its parameter fails either way.
        for (const float on : { 1.0f, 0.0f })
        {
            set (row.parameterId, on);
            EXPECT_EQ (row.toggle->getToggleState(), on > 0.5f) << row.parameterId;
        }
    }

    // The Front button names the bed's front speakers, the others their zone.
    const auto dot = editortest::dot;
    // The caption depends on the front speakers alone, so 5.0 and 7.1.4 share one. The 9.1.6 bed
    // adds the two wide speakers and its five names are joined without spaces.
    const std::pair<OutputLayout, juce::String> frontCaptions[] = {
        { OutputLayout::mono, "C" },
        { OutputLayout::stereo, "L " + dot + " R" },
        { OutputLayout::surround5_0, "L " + dot + " C " + dot + " R" },
        { OutputLayout::surround7_1_4, "L " + dot + " C " + dot + " R" },
        { OutputLayout::surround9_1_6, "L" + dot + "C" + dot + "R" + dot + "LW" + dot + "RW" },
    };
    for (const auto& [layout, caption] : frontCaptions)
    {
        // The same window stays open throughout, so this also checks that a caption follows a
        // change of bed without reopening. The tick has to come after the publishing.
        publishLayout (layout);
        tickEditor();
        EXPECT_EQ (e.zoneButtons[0].getButtonText(), caption) << layoutName (layout);
    }
    // The blank first entry keeps the index equal to the zone number; the front caption varies
    // with the bed and was checked above.
    const juce::StringArray captions { "", "SURROUND", "REAR", "HEIGHT" };
    for (int z = 0; z < 4; ++z)
    {
        if (z > 0)
        {
            EXPECT_EQ (e.zoneButtons[(size_t) z].getButtonText(), captions[z]);
        }
        EXPECT_EQ (hvui::roleOf (e.zoneButtons[(size_t) z]), hvui::Role::accent);
        EXPECT_EQ (e.zoneMeters[(size_t) z].colour, hvui::Palette::accent);
        EXPECT_EQ (e.zoneMeters[(size_t) z].getMaximum(), 100.0f);
    }
    EXPECT_EQ (e.guardMeter.orientation, hvui::BarMeter::bipolar);
    EXPECT_EQ (e.guardMeter.getMinimum(), 0.0f);
    // The range runs downwards from 0 to -12, so the maximum is the smaller number. Code that
    // handles this meter cannot assume that minimum is below maximum.
    EXPECT_EQ (e.guardMeter.getMaximum(), -12.0f);
    EXPECT_TRUE (e.guardMeter.colour.isTransparent());
    EXPECT_EQ (e.clarityReadout.label, "Clarity  C80");
    EXPECT_EQ (e.resetMetersButton.getButtonText(), "RESET METERS");

    // The preset box lists the factory presets then "Custom" and follows the "preset" parameter.
    ASSERT_EQ (e.presetBox.getNumItems(), 6);
    EXPECT_EQ (e.presetBox.getItemText (4), "Cathedral Space");
    EXPECT_EQ (e.presetBox.getItemText (5), "Custom");
    // Parameter values count from 0 and the box's item ids from 1, so value 3 selects id 4, and id
    // 2 chosen below must write value 1.
    set ("preset", 3.0f);
    EXPECT_EQ (e.presetBox.getSelectedId(), 4);
    // The synchronous notification runs the box's change handler before this call returns, which
    // lets the next line read the parameter at once.
    e.presetBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (get ("preset"), 1.0f);

    EXPECT_EQ (e.lfeSegment.segments.size(), 2);
}

// Children stack in construction order: later ones lie on top.
TEST_F (EditorFixture, ChildrenStackInConstructionOrder)
{
    auto& e = open (false);

    std::vector<juce::Component*> order { &e.brandPanel, &e.topBar, &e.preDelayKnob, &e.decayKnob, &e.mixKnob,
                                          &e.binauralToggle, &e.zoneLinkToggle, &e.resetMetersButton,
                                          &e.clarityReadout, &e.clarityGuardToggle, &e.guardMeter };
    // Button and meter alternate zone by zone; they are not added as four buttons followed by four
    // meters.
    for (int z = 0; z < 4; ++z)
    {
        order.push_back (&e.zoneButtons[(size_t) z]);
        order.push_back (&e.zoneMeters[(size_t) z]);
    }
    for (auto* c : std::initializer_list<juce::Component*> { &e.guardThresholdKnob, &e.maxDuckKnob, &e.roomSizeKnob,
                                                             &e.erCrossfeedKnob, &e.lateCrossfeedKnob, &e.outputKnob,
                                                             &e.duckerToggle, &e.duckerThresholdKnob,
                                                             &e.duckerDepthKnob, &e.duckerReleaseKnob,
                                                             &e.lfeSegment, &e.spreadKnob, &e.diffusionKnob })
        order.push_back (c);
    for (auto& zone : e.zoneControls)
    {
        for (auto& knob : zone.knobs)
            order.push_back (knob.get());
        if (zone.link != nullptr)
            order.push_back (zone.link.get());
    }

    // A component that is not a direct child has index -1, so starting from -1 makes a missing
    // first child fail as well. Only the relative order counts: other children may lie between the
    // listed ones.
    int previous = -1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const auto index = e.getIndexOfChildComponent (order[i]);
        EXPECT_GT (index, previous) << "child " << i;
        previous = index;
    }

    // These two controls belong to the top bar, not to the editor, so they have no place in the
    // order checked above.
    EXPECT_EQ (e.presetBox.getParentComponent(), &e.topBar);
    EXPECT_EQ (e.bypassToggle.getParentComponent(), &e.topBar);
    EXPECT_EQ (e.topBar.leftSlot, &e.presetBox);
    EXPECT_EQ (e.topBar.rightSlot, &e.bypassToggle);
    EXPECT_EQ (&e.getLookAndFeel(), &e.lookAndFeel);
    EXPECT_TRUE (e.isOpaque());
    EXPECT_TRUE (e.isResizable());
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 50);
}

namespace
{
juce::String describe (const juce::Component& c)
{
    // The type is tried from the most telling description down; a component that is neither knob
    // nor button is identified by its bounds, since the type name's form depends on the compiler.
    if (auto* knob = dynamic_cast<const hvui::Knob*> (&c))
        return "knob \"" + knob->label + "\"";
    if (auto* button = dynamic_cast<const juce::Button*> (&c))
        return "button \"" + button->getButtonText() + "\"";
    return juce::String (typeid (c).name()) + " at " + c.getBounds().toString();
}

// The bounds of the glyph outlines of a line of text drawn into an area, laid out as
// Graphics::drawText lays it out: curtailed to the area's width, then justified in it.
juce::Rectangle<float> inkOf (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                              juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    // The text is cut at the area's width without an ellipsis, and set at the origin first. The
    // justification then moves the remaining glyphs into the area, so it has to follow the cut.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), false);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification);
    juce::Path outlines;
    glyphs.createPath (outlines);
    // Outline bounds are tighter than the text's area, so areas may overlap as long as the glyphs
    // keep clear. Text without outlines gives an empty rectangle, which intersects nothing.
    return outlines.getBounds();
}

// What a control covers: its bounds, except for a knob, which draws only its slider (dial and
// value box) and its caption's glyphs.
std::vector<juce::Rectangle<float>> coveredBy (const juce::Component& c)
{
    const auto* knob = dynamic_cast<const hvui::Knob*> (&c);
    if (knob == nullptr)
        return { c.getBounds().toFloat() };

    const auto origin = knob->getPosition().toFloat();
    // The caption takes the bottom 18 px, or the whole height of a knob lower than that. In a knob
    // 116 px high it lies between 98 and 116.
    const auto h = (float) knob->getHeight(), captionHeight = juce::jmin (h, 18.0f);
    const juce::Rectangle<float> captionArea (0.0f, h - captionHeight, (float) knob->getWidth(), captionHeight);
    // The slider's bounds and the caption area are relative to the knob; adding its position
    // brings both into the editor's coordinates, in which the texts and headings are compared.
    return { knob->slider.getBounds().toFloat() + origin,
             inkOf (knob->label.toUpperCase(), knob->captionFont(), captionArea + origin,
                    juce::Justification::centred) };
}

// Every layout fault of the editor as it stands: controls on top of each other, a painted text or
// heading rule running into a control, a knob caption wider than its knob.
std::vector<juce::String> layoutFaults (HalvornOrielVaultEditor& e)
{
    std::vector<juce::String> faults;

    std::vector<juce::Component*> controls;
    for (auto* child : e.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
            controls.push_back (child);

    // Starting k after i visits each pair once, so a collision is reported once and no control is
    // compared with itself.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t k = i + 1; k < controls.size(); ++k)
        {
            const auto a = controls[i]->getBounds(), b = controls[k]->getBounds();
            // A control lying wholly inside another is not counted as a fault, only a partial
            // overlap is. Shared edges do not intersect, so the touching zone buttons pass. Knobs
            // count here with their full bounds, not the smaller areas from coveredBy.
            if (a.intersects (b) && ! a.contains (b) && ! b.contains (a))
                faults.push_back (describe (*controls[i]) + " overlaps " + describe (*controls[k]));
        }

    const auto findCrossings = [&] (const juce::String& what, juce::Rectangle<float> box)
    {
        for (auto* c : controls)
            for (const auto& covered : coveredBy (*c))
                if (box.intersects (covered))
                {
                    faults.push_back (what + " (" + box.toString() + ") runs into " + describe (*c));
                    // Leaves only the inner loop: a knob hit on both its dial and its caption is
                    // reported once, and the search goes on with the next control.
                    break;
                }
    };

    for (const auto& heading : e.sectionHeadings())
    {
        // Headings are measured in capitals, whereas the painted texts further down are measured
        // exactly as given.
        findCrossings ("heading \"" + heading.text + "\"",
                       inkOf (heading.text.toUpperCase(), SectionHeading::font(), heading.textArea(),
                              juce::Justification::centredLeft));
        if (! heading.ruleArea().isEmpty())
            findCrossings ("rule of heading \"" + heading.text + "\"", heading.ruleArea());
    }

    for (const auto& t : e.paintedTexts())
        findCrossings ("text \"" + t.text + "\"", inkOf (t.text, t.font, t.area, t.justification));

    for (auto* c : controls)
        if (auto* knob = dynamic_cast<hvui::Knob*> (c))
        {
            // This compares the full caption width with the knob. The glyphs from inkOf would not
            // show the problem, because they have already been cut to that width.
            const auto width = hvui::textWidth (knob->captionFont(), knob->label.toUpperCase());
            if (width > (float) knob->getWidth())
                faults.push_back ("caption of knob \"" + knob->label + "\" is " + juce::String (width, 1)
                                  + " px wide in its " + juce::String (knob->getWidth()) + " px knob");
        }

    return faults;
}
} // namespace

// Both window modes at every listed size, every zone open, with all zones present, with most
// absent (the other hint) and in the largest bed, whose rows name the most speakers.
TEST_F (EditorFixture, NothingOverlapsAndEveryKnobCaptionFitsInEitherModeAtEverySize)
{
    for (const auto layout : { OutputLayout::surround7_1_4, OutputLayout::stereo, OutputLayout::surround9_1_6 })
    {
        publishLayout (layout);
        for (const bool expanded : { false, true })
        {
            auto& e = open (expanded);
            tickEditor();
            for (const auto scale : windowscale::steps)
            {
                e.chooseScale (scale);
                // The compact view hides the zone knobs, so one pass without choosing a zone is
                // enough there; the detail view is measured once for each of the four zones.
                for (int zone = 0; zone < (expanded ? 4 : 1); ++zone)
                {
                    if (expanded)
                        e.selectZone (zone);
                    // Each fault is added as a non-fatal failure carrying bed, view, scale and
                    // zone, so a single run lists every combination that breaks.
                    for (const auto& fault : layoutFaults (e))
                        ADD_FAILURE() << layoutName (layout) << (expanded ? ", detail" : ", compact") << " at "
                                      << windowscale::percentText (scale) << ", zone " << zone << ": " << fault;
                }
            }
        }
    }
}
