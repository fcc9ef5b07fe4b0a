// What a screen reader finds in the window: every control named after what it sets, saying its
// value as the window shows it, and the meters saying theirs as text.

#include "EditorTestSupport.h"

namespace
{
// The framework hands out accessibility handlers only to components in a window.
class OnScreen : public editortest::HostFrame
{
public:
    // Putting the frame on screen calls addToDesktop, which creates the HeadlessPeer, so no
    // display server is involved. The object must be declared after the editor it wraps: it is
    // then destroyed first, and its base class detaches the editor before open() or TearDown
    // deletes it.
    explicit OnScreen (juce::Component& c) : editortest::HostFrame (c) { putOnScreen(); }
};

// Returns a reference so that calls can be chained. It throws instead of using an ASSERT because
// gtest's fatal assertions work only in functions returning void; the exception fails the running
// test.
juce::AccessibilityHandler& handlerOf (juce::Component& c)
{
    auto* handler = c.getAccessibilityHandler();
    if (handler == nullptr)
        throw std::runtime_error ("no accessibility handler");
    return *handler;
}

// A control without a value interface yields the marker "<no value>", so a comparison with the
// expected text fails with a readable message instead of dereferencing null.
juce::String valueOf (juce::Component& c)
{
    auto* value = handlerOf (c).getValueInterface();
    return value != nullptr ? value->getCurrentValueAsString() : "<no value>";
}
} // namespace

TEST_F (EditorFixture, KnobsAndSwitchesAreNamedAfterTheirParametersAndSayTheirValues)
{
    auto& e = open (true);
    OnScreen window (e);

    std::vector<hvui::Knob*> knobs { &e.preDelayKnob,      &e.decayKnob,         &e.mixKnob,         &e.guardThresholdKnob,
                                     &e.maxDuckKnob,       &e.roomSizeKnob,      &e.erCrossfeedKnob, &e.lateCrossfeedKnob,
                                     &e.spreadKnob,        &e.diffusionKnob,     &e.outputKnob,      &e.duckerThresholdKnob,
                                     &e.duckerDepthKnob,   &e.duckerReleaseKnob };
    // The per-zone knobs are owned by smart pointers, so raw pointers are collected beside the
    // addresses of the editor's own members. They stay valid as long as this editor is open.
    for (auto& zone : e.zoneControls)
        for (auto& knob : zone.knobs)
            knobs.push_back (knob.get());
    // 14 is the number of knobs listed by hand and 25 the total over the zones. A zone that gains
    // or loses a knob stops the test here, before a partial list can pass.
    ASSERT_EQ (knobs.size(), 14u + 25u);

    for (auto* knob : knobs)
    {
        auto& slider = handlerOf (knob->slider);
        EXPECT_EQ (slider.getRole(), juce::AccessibilityRole::slider);
        // The parameter's full name, which the tooltip starts with too.
        EXPECT_TRUE (slider.getTitle().isNotEmpty());
        // The tooltip holds at most the first 64 characters of the title, then two spaces and a
        // bar; substring leaves a shorter title whole. Including the separator in the comparison
        // rules out a title that is merely the beginning of a longer name.
        EXPECT_TRUE (knob->slider.getTooltip().startsWith (slider.getTitle().substring (0, 64) + "  |")) << knob->label;
        // The knob itself is only a frame: a screen reader meets the dial once.
        EXPECT_EQ (handlerOf (*knob).getRole(), juce::AccessibilityRole::ignored) << knob->label;
        // The expected text comes from the slider's own conversion, so this proves agreement and
        // not the wording; the table below pins literal texts.
        EXPECT_EQ (valueOf (knob->slider), knob->slider.getTextFromValue (knob->slider.getValue())) << knob->label;
    }

    // Exact names and texts, as the host lists them and the value boxes show them.
    const std::tuple<hvui::Knob*, const char*, float, const char*> exact[] {
        { e.zoneControls[1].knobs[0].get(), "Surround Pre-Delay L", 47.0f, "47.0 ms" },
        { e.zoneControls[3].knobs[4].get(), "Height Low-Cut", 180.0f, "180 Hz" },
        { &e.preDelayKnob, "Master Pre-Delay", 12.5f, "12.5 ms" },
        { &e.mixKnob, "Dry/Wet", 42.0f, "42.0 %" },
        { &e.duckerReleaseKnob, "Ducker Release", 300.0f, "300 ms" },
        { &e.spreadKnob, "Spread", 37.5f, "37.5 %" },
        { &e.diffusionKnob, "Diffusion", 100.0f, "100 %" },
    };
    for (const auto& [knob, title, value, text] : exact)
    {
        EXPECT_EQ (handlerOf (knob->slider).getTitle(), title);
        // The synchronous notification runs the slider's listeners before setValue returns, so the
        // text can be read on the next line without running the message loop. In these rows values
        // below 100 keep one decimal (47 gives "47.0 ms") and values from 100 up have none (300
        // gives "300 ms").
        knob->slider.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (knob->slider), text) << title;
    }

    // Each row holds the button, the title it must announce and the ID of the parameter that
    // drives it.
    const std::tuple<juce::Button*, const char*, const char*> toggles[] {
        { &e.bypassToggle, "Bypass", "bypass" },
        { &e.binauralToggle, "Binaural Preview", "binauralPreview" },
        { &e.zoneLinkToggle, "Zone Link", "zoneLink" },
        { &e.clarityGuardToggle, "Clarity Guard", "clarityGuard" },
        { &e.duckerToggle, "Ducker", "duckerOn" },
        { e.zoneControls[1].link.get(), "Surround Pre-Delay L/R Link", "surroundPreDelayLink" },
    };
    for (const auto& [toggle, title, id] : toggles)
    {
        EXPECT_EQ (handlerOf (*toggle).getTitle(), title);
        // On comes first and off second, so a button stuck in either state fails one of the two
        // passes, whatever state it started in.
        for (const float on : { 1.0f, 0.0f })
        {
            // The parameter is changed, not the button, so the check covers the way from the
            // parameter to what the button announces.
            set (id, on);
            EXPECT_EQ (valueOf (*toggle), on > 0.5f ? "On" : "Off") << title;
            EXPECT_EQ (handlerOf (*toggle).getCurrentState().isChecked(), on > 0.5f) << title;
        }
    }

    // The LFE row: named after its parameter, saying the lit choice; each segment checkable.
    EXPECT_EQ (handlerOf (e.lfeSegment).getTitle(), processor.parameters.getParameter ("lfeMode")->getName (1024));
    // Choice 0 must read "MUTE" with the first segment checked, and choice 1 "BYPASS" with the
    // second. Both segments are checked on each pass, so two lit at once would fail.
    for (const float choice : { 0.0f, 1.0f })
    {
        set ("lfeMode", choice);
        EXPECT_EQ (valueOf (e.lfeSegment), choice < 0.5f ? "MUTE" : "BYPASS");
        EXPECT_EQ (handlerOf (*e.lfeSegment.segments[0]).getCurrentState().isChecked(), choice < 0.5f);
        EXPECT_EQ (handlerOf (*e.lfeSegment.segments[1]).getCurrentState().isChecked(), choice > 0.5f);
    }
    // The segments' titles include "LFE", since a reader that lands on one directly does not
    // necessarily announce the row around it.
    EXPECT_EQ (handlerOf (*e.lfeSegment.segments[0]).getTitle(), "LFE Mute");
    EXPECT_EQ (handlerOf (*e.lfeSegment.segments[1]).getTitle(), "LFE Bypass");

    // The preset box is named by its parameter and says the preset shown, not the other way round.
    set ("preset", 4.0f);
    EXPECT_EQ (handlerOf (e.presetBox).getTitle(), "Preset");
    EXPECT_EQ (valueOf (e.presetBox), "Cathedral Space");
}

// Screen readers and the keyboard step through the window row by row: Spread and Diffusion come
// straight after Mix in the compact view and straight after the crossfeeds in the detail view,
// whichever zone is open.
TEST_F (EditorFixture, SpreadAndDiffusionFollowTheirNeighboursInTheFocusOrder)
{
    for (const bool expanded : { false, true })
    {
        auto& e = open (expanded);
        OnScreen window (e);
        // The expected run, left to right. It lists the inner sliders, because the knob around
        // each has the role "ignored" and would not pass the filter below.
        const std::vector<juce::Component*> neighbours =
            expanded ? std::vector<juce::Component*> { &e.erCrossfeedKnob.slider, &e.lateCrossfeedKnob.slider,
                                                       &e.spreadKnob.slider, &e.diffusionKnob.slider }
                     : std::vector<juce::Component*> { &e.mixKnob.slider, &e.spreadKnob.slider, &e.diffusionKnob.slider };

        // The detail view is tried with all four zones open in turn; the compact view needs one
        // pass.
        for (int zone = 0; zone < (expanded ? 4 : 1); ++zone)
        {
            // Selecting a zone also opens the detail view, so doing it in the compact pass would
            // change the view under test.
            if (expanded)
                e.selectZone (zone);

            // The controls a user operates, in the order the window hands them to a screen reader.
            using Role = juce::AccessibilityRole;
            // Filtering by role drops frames, labels and meters, so controls a user meets one
            // after the other become adjacent in this list.
            std::vector<juce::Component*> controls;
            for (auto* c : juce::FocusTraverser().getAllComponents (&e))
                if (auto* handler = c->getAccessibilityHandler())
                    if (const auto role = handler->getRole();
                        role == Role::slider || role == Role::button || role == Role::toggleButton || role == Role::comboBox)
                        controls.push_back (c);

            const auto first = std::find (controls.begin(), controls.end(), neighbours.front());
            ASSERT_NE (first, controls.end());
            // Limits the run to what is left in the list. Were Mix the last control, the length
            // would be 1 instead of 3, and the comparison would fail on unequal sizes without
            // reading past the end.
            const auto length = juce::jmin ((std::ptrdiff_t) neighbours.size(), controls.end() - first);
            EXPECT_EQ (std::vector<juce::Component*> (first, first + length), neighbours)
                << (expanded ? "detail view, zone " : "compact view, zone ") << zone;
        }
    }
}

TEST_F (EditorFixture, ButtonsAreNamedAndTheLitOnesSaySo)
{
    auto& e = open (false);
    OnScreen window (e);
    // Selecting the rear zone from the compact view switches to the detail view, which is why the
    // table expects the view button to be called "COMPACT" and the rear button to be lit.
    e.selectZone (2);

    const std::tuple<juce::Button*, const char*, bool> buttons[] {
        { &e.zoneButtons[0], "Front zone", false },     { &e.zoneButtons[1], "Surround zone", false },
        { &e.zoneButtons[2], "Rear zone", true },       { &e.zoneButtons[3], "Height zone", false },
        { &e.topBar.aButton, "Setting A", true },       { &e.topBar.bButton, "Setting B", false },
        { &e.topBar.copyButton, "Copy setting", false }, { &e.resetMetersButton, "Reset meters", false },
        { &e.sizeButton, "Window size", false },         { &e.topBar.detailButton, "COMPACT", false },
        { &e.previousPresetButton, "Previous preset", false }, { &e.nextPresetButton, "Next preset", false },
    };
    for (const auto& [button, title, lit] : buttons)
    {
        EXPECT_EQ (handlerOf (*button).getTitle(), title);
        EXPECT_EQ (handlerOf (*button).getCurrentState().isChecked(), lit) << title;
    }
    // Checkable is a separate flag from checked, so the loop above does not cover it.
    EXPECT_TRUE (handlerOf (e.zoneButtons[2]).getCurrentState().isCheckable());
}

TEST_F (EditorFixture, MetersAndTheClarityReadoutSayTheirValuesAsText)
{
    auto& e = open (false);
    OnScreen window (e);

    // The numbers are chosen to exercise rounding to whole percent: 60.76 becomes 61, 15.5 goes up
    // to 16 and 12.42 goes down to 12.
    const float shares[] { 60.76f, 15.5f, 12.42f, 0.0f };
    for (int z = 0; z < 4; ++z)
        processor.meters.zoneWetPercent[z].store (shares[z]);
    // These two round to one decimal: 7.96 must read "8.0 dB" and -2.99 "-3.0 dB".
    processor.meters.c80Db.store (7.96f);
    processor.meters.guardGainDb.store (-2.99f);
    // The displays pick up the stored meter values in the timer callback, which the test has to
    // run itself.
    tickEditor();

    const std::tuple<juce::Component*, const char*, const char*> displays[] {
        { &e.zoneMeters[0], "Front wet contribution", "61%" },
        { &e.zoneMeters[1], "Surround wet contribution", "16%" },
        { &e.zoneMeters[2], "Rear wet contribution", "12%" },
        { &e.zoneMeters[3], "Height wet contribution", "0%" },
        { &e.guardMeter, "Clarity guard reduction", "-3.0 dB" },
        { &e.clarityReadout, "Clarity C80", "8.0 dB" },
    };
    for (const auto& [display, title, value] : displays)
    {
        EXPECT_EQ (handlerOf (*display).getTitle(), title);
        EXPECT_EQ (valueOf (*display), value) << title;
        // A read-only value tells the screen reader that the user cannot adjust the display.
        EXPECT_TRUE (handlerOf (*display).getValueInterface()->isReadOnly()) << title;
    }

    // At 36.0 the readout shows a dash in place of a number, and the spoken value has to follow
    // it.
    processor.meters.c80Db.store (36.0f);
    tickEditor();
    EXPECT_EQ (valueOf (e.clarityReadout), editortest::emDash);
}

// Nothing a user can operate is left nameless, in either view and with any zone open.
TEST_F (EditorFixture, EveryControlHasAName)
{
    for (const bool expanded : { false, true })
    {
        auto& e = open (expanded);
        OnScreen window (e);
        for (int zone = 0; zone < (expanded ? 4 : 1); ++zone)
        {
            if (expanded)
                e.selectZone (zone);

            // Collected anew for each zone, because the selection decides which zone knobs are
            // visible.
            std::vector<juce::Component*> all;
            // A std::function, because the lambda has to call itself by name. A hidden child is
            // skipped together with everything inside it.
            std::function<void (juce::Component&)> collect = [&] (juce::Component& parent) {
                for (auto* child : parent.getChildren())
                    if (child->isVisible())
                    {
                        all.push_back (child);
                        collect (*child);
                    }
            };
            collect (e);

            int controls = 0;
            for (auto* c : all)
            {
                auto* handler = c->getAccessibilityHandler();
                // Components without a handler are passed over here, whereas handlerOf would throw
                // and end the test.
                if (handler == nullptr)
                    continue;
                using Role = juce::AccessibilityRole;
                const auto role = handler->getRole();
                if (role == Role::slider || role == Role::button || role == Role::toggleButton
                    || role == Role::comboBox || role == Role::progressBar || role == Role::group)
                {
                    // Counting the controls keeps the test from passing on an empty or nearly
                    // empty window; the minimum is checked after the loop.
                    ++controls;
                    EXPECT_TRUE (handler->getTitle().isNotEmpty()) << typeid (*c).name() << " at " << c->getBounds().toString();
                }
            }
            EXPECT_GT (controls, expanded ? 40 : 20);
        }
    }
}
