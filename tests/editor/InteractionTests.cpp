// Zone selection, the top bar's A, B, COPY and DETAIL, and RESET METERS, driven by clicks.

#include "EditorTestSupport.h"
#include "ExactlyEqual.h"

TEST_F (EditorFixture, CompactClickOnRearOpensDetailWithTheRearKnobs)
{
    // This layout has all four zones, so the tick below leaves the rear button enabled; a disabled
    // one would ignore the click.
    publishLayout (OutputLayout::surround7_1_4);
    auto& e = open (false);
    tickEditor();

    click (e.zoneButtons[2]);

    EXPECT_EQ (e.getWidth(), 1320);
    EXPECT_EQ (e.getHeight(), 846);
    EXPECT_TRUE (e.expanded);
    EXPECT_TRUE (processor.uiExpanded);
    EXPECT_EQ (e.selectedZone, 2);
    for (int z = 0; z < 4; ++z)
    {
        // Checks all four zones, not just the rear one, so a second lit button or knobs left over
        // from another zone would fail too.
        EXPECT_EQ (e.zoneButtons[(size_t) z].getToggleState(), z == 2) << z;
        for (auto& knob : e.zoneControls[(size_t) z].knobs)
        {
            EXPECT_EQ (knob->isVisible(), z == 2) << z;
            EXPECT_EQ (knob->isEnabled(), z == 2) << z;
        }
    }
    EXPECT_EQ (e.zoneControls[2].knobs[0]->getBounds(), juce::Rectangle<int> (262, 380, 104, 116));
    EXPECT_TRUE (e.roomSizeKnob.isVisible());

    // A second click on the lit button must leave it lit; an ordinary toggle would switch itself
    // off here.
    click (e.zoneButtons[2]);
    EXPECT_TRUE (e.zoneButtons[2].getToggleState());

    const auto headings = e.sectionHeadings();
    // The heading is looked up by its exact top left corner, so a heading that has moved fails the
    // assertion below before its text is compared.
    const auto title = std::find_if (headings.begin(), headings.end(),
                                     [] (const SectionHeading& h) { return exactlyEqual (h.area.getY(), 352.0f) && exactlyEqual (h.area.getX(), 262.0f); });
    ASSERT_NE (title, headings.end());
    EXPECT_EQ (title->text.toUpperCase(), "ZONE  " + editortest::dot + "  REAR  " + editortest::dot + "  LRS "
                                              + editortest::dot + " RRS");
}

// The zone buttons follow the output layout at the next tick; until the first tick all are enabled.
TEST_F (EditorFixture, ZoneButtonsFollowTheLayoutWithinOneTick)
{
    auto& e = open (false);
    // Published but not yet ticked: the buttons must still be in their opening state, although
    // mono lacks some of the zones.
    publishLayout (OutputLayout::mono);
    for (auto& button : e.zoneButtons)
        EXPECT_TRUE (button.isEnabled());

    struct Case
    {
        // A plain int, because the table also tries codes such as -1 and 42.
        int layoutCode;
        // Indexed like zoneButtons: front, surround, rear, height.
        std::array<bool, 4> present;
    };
    // All rows run on one editor, so buttons must come back as well as go away: 5 enables all
    // four, 6 and 42 disable all, -1 brings back the front alone and 7 adds the surround.
    const Case cases[] {
        { 0, { true, false, false, false } }, { 1, { true, false, false, false } }, { 2, { true, true, false, false } },
        { 3, { true, true, true, false } },   { 4, { true, true, true, true } },    { 5, { true, true, true, true } },
        { 6, { false, false, false, false } }, { 42, { false, false, false, false } }, { -1, { true, false, false, false } },
        { 7, { true, true, false, false } },  { 8, { true, true, true, false } },   { 9, { true, true, false, true } },
        { 10, { true, true, false, true } },  { 12, { true, true, true, true } },   { 14, { true, true, true, true } },
        { 15, { false, false, false, false } },
    };
    for (const auto& c : cases)
    {
        // Only the layout code changes here; the channel count keeps its value from mono, so the
        // buttons have to follow the code.
        processor.meters.layoutCode.store (c.layoutCode);
        tickEditor();
        for (int z = 0; z < 4; ++z)
            EXPECT_EQ (e.zoneButtons[(size_t) z].isEnabled(), c.present[(size_t) z])
                << "layout " << c.layoutCode << " zone " << z;
    }

    // A disabled zone button ignores clicks.
    publishLayout (OutputLayout::stereo);
    tickEditor();
    click (e.zoneButtons[1]);
    EXPECT_FALSE (e.expanded);
    EXPECT_EQ (e.selectedZone, 0);
}

// The open zone's knobs follow the layout only when the zone controls are laid out again.
TEST_F (EditorFixture, ZoneKnobsFollowTheLayoutAtTheNextSelection)
{
    publishLayout (OutputLayout::surround7_1_4);
    auto& e = open (true);
    tickEditor();
    // Selecting the zone lays its controls out against the current layout, which gives the enabled
    // knobs that the rest of the test starts from.
    e.selectZone (1);
    ASSERT_TRUE (e.zoneControls[1].knobs[0]->isEnabled());
    // The same spot, (262, 499), holds either this caption or the notice about missing channels,
    // so its text shows which state was laid out.
    EXPECT_TRUE (textAt (262, 499)->text.startsWith ("ER AND LATE LEVEL"));

    publishLayout (OutputLayout::stereo);
    tickEditor();
    EXPECT_FALSE (e.zoneButtons[1].isEnabled());
    EXPECT_TRUE (e.zoneControls[1].knobs[0]->isEnabled());

    // Zone 1 is already open. Selecting it again must still redo the layout, or its knobs would
    // stay enabled.
    e.selectZone (1);
    for (auto& knob : e.zoneControls[1].knobs)
    {
        EXPECT_TRUE (knob->isVisible());
        EXPECT_FALSE (knob->isEnabled());
    }
    EXPECT_EQ (textAt (262, 499)->text, "THIS HOST LAYOUT HAS NO SUCH CHANNELS - THE CONTROLS ARE DISABLED.");

    // Out-of-range selections clamp to the first and last zone.
    e.selectZone (-3);
    EXPECT_EQ (e.selectedZone, 0);
    e.selectZone (9);
    EXPECT_EQ (e.selectedZone, 3);
    // The height knobs are shown even though the stereo layout has no such zone; a missing zone
    // disables controls without hiding them.
    EXPECT_TRUE (e.zoneControls[3].knobs[0]->isVisible());
}

// The buttons of zones the layout lacks are disabled but still follow the selection: the lit
// one goes dark when another zone is chosen, and a chosen absent zone is lit.
TEST_F (EditorFixture, DisabledZoneButtonsStillFollowTheSelection)
{
    publishLayout (OutputLayout::surround7_1_4);
    auto& e = open (true);
    tickEditor();
    e.selectZone (2);
    publishLayout (OutputLayout::stereo);
    tickEditor();
    // Both preconditions matter: a button that is disabled and lit at the same time is the case
    // under test.
    ASSERT_FALSE (e.zoneButtons[2].isEnabled());
    ASSERT_TRUE (e.zoneButtons[2].getToggleState());

    // Reads all four lights at once, so each comparison also catches a stray second light.
    const auto lit = [&e] {
        std::array<bool, 4> on {};
        for (size_t z = 0; z < on.size(); ++z)
            on[z] = e.zoneButtons[z].getToggleState();
        return on;
    };

    // Selected through the editor, since a click on a disabled button has no effect and the absent
    // height zone could not be reached that way.
    e.selectZone (0);
    EXPECT_EQ (lit(), (std::array<bool, 4> { true, false, false, false }));
    e.selectZone (3);
    EXPECT_EQ (lit(), (std::array<bool, 4> { false, false, false, true }));
    // Choosing the absent height zone must not enable its button; under stereo the front button
    // alone stays enabled.
    for (int z = 0; z < 4; ++z)
        EXPECT_EQ (e.zoneButtons[(size_t) z].isEnabled(), z == 0) << z;
}

TEST_F (EditorFixture, DetailButtonSwitchesModeAndRemembersIt)
{
    auto& e = open (false);

    click (e.topBar.detailButton);
    EXPECT_TRUE (e.expanded);
    EXPECT_TRUE (processor.uiExpanded);
    EXPECT_EQ (e.getBounds().getWidth(), 1320);
    EXPECT_EQ (e.topBar.detailButton.getButtonText(), "COMPACT");
    EXPECT_TRUE (e.lfeSegment.isVisible());
    EXPECT_TRUE (e.zoneControls[0].knobs[0]->isVisible());

    // The mode is saved with the plug-in state and reopens as it was closed.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Destroys the editor that e refers to, so from here on the test goes through the editor
    // pointer.
    editor.reset();
    // Clears the flag after saving, so that a detail view on reopening can only come from the
    // restored state.
    processor.uiExpanded = false;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Built directly, because open() would overwrite the restored uiExpanded with its own
    // argument.
    editor = std::make_unique<HalvornOrielVaultEditor> (processor);
    EXPECT_EQ (editor->getHeight(), 846);

    click (editor->topBar.detailButton);
    EXPECT_FALSE (editor->expanded);
    EXPECT_FALSE (processor.uiExpanded);
    EXPECT_EQ (editor->getHeight(), 456);
    EXPECT_EQ (editor->topBar.detailButton.getButtonText(), "DETAIL");
    EXPECT_FALSE (editor->lfeSegment.isVisible());
    EXPECT_FALSE (editor->zoneControls[0].knobs[0]->isVisible());
    // Hidden detail controls keep their last place.
    EXPECT_EQ (editor->lfeSegment.getBounds(), juce::Rectangle<int> (262, 740, 240, 30));
}

TEST_F (EditorFixture, AbAndCopyRecallWhatWasCurrent)
{
    auto& e = open (false);
    EXPECT_TRUE (e.topBar.aButton.getToggleState());

    set ("dryWet", 20.0f);
    // COPY fills slot B with the current settings and leaves A active, hence the unchanged lights
    // and a Dry/Wet still at 20.
    click (e.topBar.copyButton);
    EXPECT_EQ (processor.abSlots.activeSlot, 0);
    EXPECT_TRUE (processor.abSlots.slotValid[1]);
    EXPECT_TRUE (e.topBar.aButton.getToggleState());
    EXPECT_FALSE (e.topBar.bButton.getToggleState());
    EXPECT_FLOAT_EQ (get ("dryWet"), 20.0f);

    // Changed after the copy, so the slots now differ: B must recall the copied 20, and going back
    // to A must bring 50, which shows that leaving a slot keeps its latest settings.
    set ("dryWet", 50.0f);
    click (e.topBar.bButton);
    EXPECT_EQ (processor.abSlots.activeSlot, 1);
    EXPECT_NEAR (get ("dryWet"), 20.0f, 0.01f);
    EXPECT_FALSE (e.topBar.aButton.getToggleState());
    EXPECT_TRUE (e.topBar.bButton.getToggleState());

    click (e.topBar.aButton);
    EXPECT_NEAR (get ("dryWet"), 50.0f, 0.01f);
    EXPECT_TRUE (e.topBar.aButton.getToggleState());

    // A again while A is active: nothing is recalled, the lights stay.
    set ("dryWet", 33.0f);
    // Slot A last recalled 50, so a second recall would show up as 50 in place of the 33 just set.
    click (e.topBar.aButton);
    EXPECT_NEAR (get ("dryWet"), 33.0f, 0.01f);
    EXPECT_TRUE (e.topBar.aButton.getToggleState());
    EXPECT_FALSE (e.topBar.bButton.getToggleState());

    // A slot change made elsewhere shows at the next tick.
    processor.selectAbSlot (1);
    // The slot was changed on the processor without a click, so the lights depend on this tick to
    // catch up.
    tickEditor();
    EXPECT_FALSE (e.topBar.aButton.getToggleState());
    EXPECT_TRUE (e.topBar.bButton.getToggleState());
}

TEST_F (EditorFixture, OpeningShowsTheActiveSlot)
{
    processor.selectAbSlot (1);
    // The slot is chosen before the editor exists and no tick follows, so opening the editor has
    // to set the lights itself.
    auto& e = open (false);
    EXPECT_FALSE (e.topBar.aButton.getToggleState());
    EXPECT_TRUE (e.topBar.bButton.getToggleState());
}

TEST_F (EditorFixture, ResetMetersReturnsTheClarityDisplayToIdle)
{
    auto& e = open (false);
    processor.meters.c80Db.store (5.0f);
    processor.meters.guardGainDb.store (-3.0f);
    processor.meters.guardEngaged.store (true);
    processor.meters.zoneWetPercent[0].store (70.0f);
    tickEditor();
    // Makes sure the displays are away from idle first; otherwise the checks after the reset could
    // pass without any reset.
    ASSERT_EQ (e.clarityReadout.value, "5.0");
    ASSERT_EQ (e.topBar.statusText, "CLARITY GUARD " + editortest::dot + " ACTIVE");

    const auto dryWet = get ("dryWet");
    click (e.resetMetersButton);
    // The tick reads the meters again. Had the click cleared the displays and left the stored
    // values alone, the 5.0 and the guard status would return here.
    tickEditor();

    EXPECT_EQ (e.clarityReadout.value, editortest::emDash);
    EXPECT_EQ (e.clarityReadout.unit, "");
    EXPECT_EQ (e.guardMeter.value, 0.0f);
    EXPECT_EQ (e.topBar.statusText, "");
    EXPECT_FALSE (e.topBar.statusHighlighted);
    // Resetting the meters must leave the sound settings as they were.
    EXPECT_EQ (get ("dryWet"), dryWet);
    // The zone shares come back from the audio thread, not from the button.
    EXPECT_EQ (e.zoneMeters[0].value, 70.0f);
}
