/*
 * Checks that controls bound to audio parameters read, write and draw them correctly. A minimal
 * processor supplies the parameter tree, and each test builds kit controls on it by parameter ID.
 * Changes come from two sides: mouse events, typed text or clicks on the control, and value writes
 * that stand for host automation. Button clicks are posted as messages, so the message loop must
 * run before their effect is asserted, whereas a host write made on the message thread reaches the
 * control at once.
 */
#include "KitTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

using namespace kittest;

namespace
{
// A stand-in processor whose parameters copy the plug-in's ranges and texts for the few
// parameters the controls are exercised with.
class TestProcessor : public juce::AudioProcessor
{
public:
    // The null argument is the undo manager, so parameter changes are not recorded for undo.
    // createLayout is static because it runs while this object is still being constructed.
    TestProcessor() : state (*this, nullptr, "TEST", createLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::NormalisableRange<float> release (20.0f, 2000.0f, 1.0f);
        // The skew puts 250 ms at proportion 0.5, where a linear range would put it at (250 - 20)
        // / 1980, about 0.12. The typing and dragging tests rely on this midpoint.
        release.setSkewForCentre (250.0f);

        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Only the text output is customised. For typed input the parameter keeps JUCE's default,
        // which reads the leading number, so "250 ms" gives 250.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "duckerRelease", 1 }, "Ducker Release", release, 300.0f,
            juce::AudioParameterFloatAttributes().withLabel ("ms").withStringFromValueFunction (
                [] (float v, int) { return juce::String (v) + " ms"; })));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "dryWet", 1 }, "Dry/Wet", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 35.0f,
            juce::AudioParameterFloatAttributes().withLabel ("%").withStringFromValueFunction (
                [] (float v, int) { return juce::String (v, 1) + " %"; })));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "lfeMode", 1 }, "LFE",
                                                                  juce::StringArray { "Mute", "Bypass" }, 0));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
        return layout;
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};

// Counts what reaches the parameter, to tell user writes from echoes.
struct WriteCounter : juce::AudioProcessorParameter::Listener
{
    // Listens for as long as the counter lives, so the parameter must outlive it. Created after a
    // control, it does not count what the control did to the parameter while being built.
    explicit WriteCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~WriteCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++values; }
    // Counts gesture starts alone, so a begin and end pair adds 1. hostSets begins no gesture,
    // which is what separates a user's write from the host's.
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }

    juce::AudioProcessorParameter& parameter;
    int values = 0;
    int gestures = 0;
};

// GoogleTest constructs a new fixture for each test, so parameters start from their defaults (300
// ms, 35 %, Mute, not bypassed) whatever another test did.
class KitBinding : public ::testing::Test
{
protected:
    // The ID must be one from createLayout: the lookup gives null for an unknown one, and the
    // result is dereferenced.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.state.getParameter (id); }
    float value (const char* id) { return processor.state.getRawParameterValue (id)->load(); }

    // A host-side change, as automation would make it.
    void hostSets (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        // The host side works in 0..1, so the plain value goes through the range first: 250 ms
        // becomes 0.5. The call also notifies listeners, which is how WriteCounter hears of it.
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // Pumps messages for about 30 ms. triggerClick only posts its click, so without this the
    // assertions after it would see the state from before the click.
    static void runMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // Builds an event to hand straight to a component's mouse methods. The press position is
    // separate because a drag is measured from it; when the two positions differ, the event is
    // also flagged as a drag.
    static juce::MouseEvent mouse (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt,
                                   juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, clicks, at != downAt };
    }

    static juce::Label* valueBox (juce::Slider& slider)
    {
        // The value box is a Label child owned by the slider. The slider rebuilds it on a
        // look-and-feel change, so a pointer fetched before setLookAndFeel would go stale.
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;

        return nullptr;
    }

    EditorLookAndFeel laf;
    TestProcessor processor;
};

TEST_F (KitBinding, KnobIsARotaryControlWithDefaultReset)
{
    hvui::Knob knob (processor.state, "duckerRelease", "Ducker Release", {});
    knob.setLookAndFeel (&laf);
    knob.setBounds (0, 0, 104, 116);
    auto& slider = knob.slider;

    constexpr double pi = juce::MathConstants<double>::pi;
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from twelve o'clock, so the dial starts at 225 degrees, lower left, and
    // sweeps 270 degrees to the lower right.
    EXPECT_NEAR (slider.getRotaryParameters().startAngleRadians, 1.25 * pi, 1e-5);
    EXPECT_NEAR (slider.getRotaryParameters().endAngleRadians, 2.75 * pi, 1e-5);
    EXPECT_TRUE (slider.getRotaryParameters().stopAtEnd);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getTooltip(),
               "Ducker Release  |  Shift+drag: fine   Click value: type   Double-click: default");
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "300 ms") << "the parameter's own text";

    hostSets ("duckerRelease", 1000.0f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 1000.0);

    slider.mouseDoubleClick (mouse (slider, { 50, 40 }, { 50, 40 }, {}, 2));
    EXPECT_FLOAT_EQ (value ("duckerRelease"), 300.0f);

    // Moves away from the default again, so that the reset by Alt-click is visible.
    hostSets ("duckerRelease", 1000.0f);
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown (mouse (slider, { 50, 40 }, { 50, 40 }, alt));
    slider.mouseUp (mouse (slider, { 50, 40 }, { 50, 40 }, alt));
    EXPECT_FLOAT_EQ (value ("duckerRelease"), 300.0f) << "Alt-click resets too";

    knob.setLookAndFeel (nullptr);
}

TEST_F (KitBinding, TypedValueIsParsedByTheParameter)
{
    hvui::Knob knob (processor.state, "duckerRelease", "Ducker Release", {});
    knob.setLookAndFeel (&laf);
    knob.setBounds (0, 0, 104, 116);
    auto* boxPointer = valueBox (knob.slider);
    ASSERT_NE (boxPointer, nullptr);
    auto& box = *boxPointer;

    box.showEditor();
    ASSERT_NE (box.getCurrentTextEditor(), nullptr) << "one click on the value starts typing";
    box.getCurrentTextEditor()->setText ("250 ms", false);
    // The argument says whether to discard the typed text; false commits it, which sends it
    // through the slider to the parameter.
    box.hideEditor (false);

    EXPECT_FLOAT_EQ (value ("duckerRelease"), 250.0f);
    EXPECT_NEAR (knob.slider.valueToProportionOfLength (knob.slider.getValue()), 0.5, 1e-4) << "250 ms is mid-travel";
    EXPECT_EQ (box.getText(), "250 ms");

    knob.setLookAndFeel (nullptr);
}

TEST_F (KitBinding, ShiftMakesDraggingSixTimesFiner)
{
    hvui::Knob knob (processor.state, "duckerRelease", "Ducker Release", {});
    knob.setBounds (0, 0, 104, 116);
    auto& slider = knob.slider;
    const auto& range = parameter ("duckerRelease").getNormalisableRange();
    const juce::ModifierKeys plain (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const juce::Point<float> start { 50, 40 }, right110 { 160, 40 };

    // 110 px right: half the travel normally (220 px for the full range).
    hostSets ("duckerRelease", 20.0f);
    slider.mouseDown (mouse (slider, start, start, plain));
    EXPECT_EQ (slider.getMouseDragSensitivity(), 220);
    slider.mouseDrag (mouse (slider, right110, start, plain));
    slider.mouseUp (mouse (slider, right110, start, plain));
    EXPECT_NEAR (value ("duckerRelease"), 250.0f, 1.0f);

    // With Shift, a twelfth (1320 px for the full range) ...
    hostSets ("duckerRelease", 20.0f);
    slider.mouseDown (mouse (slider, start, start, shift));
    EXPECT_EQ (slider.getMouseDragSensitivity(), 1320);
    slider.mouseDrag (mouse (slider, right110, start, shift));
    // 110 / 1320 is about 0.083, which the skew turns into about 20.9 ms, snapped to 21. The
    // expectation is computed from the range because travel and milliseconds are far from
    // proportional here.
    EXPECT_NEAR (value ("duckerRelease"), range.snapToLegalValue (range.convertFrom0to1 (110.0f / 1320.0f)), 1.0f);

    // ... and letting go of Shift mid-drag is normal sensitivity again at the next event.
    slider.mouseDrag (mouse (slider, right110, start, plain));
    // The pointer has not moved since the last event. The whole 110 px from the press count at the
    // normal scale again, giving 250 ms rather than a small step onwards from 21.
    EXPECT_EQ (slider.getMouseDragSensitivity(), 220);
    EXPECT_NEAR (value ("duckerRelease"), 250.0f, 1.0f);
    slider.mouseUp (mouse (slider, right110, start, plain));
}

TEST_F (KitBinding, KnobForAnUnknownParameterIsUnbound)
{
    hvui::Knob knob (processor.state, "noSuchParameter", "Nothing", {});
    knob.setBounds (0, 0, 104, 116);

    EXPECT_TRUE (knob.slider.getTooltip().isEmpty());
    EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
    knob.slider.setValue (7.0);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 7.0);
}

TEST_F (KitBinding, KnobLayoutLeavesRoomForTheCaption)
{
    hvui::Knob knob (processor.state, "dryWet", "Mix", {});
    // The slider gets the knob's height less 19 px for the caption: 116 - 19 = 97. For a height of
    // 15 the difference would be negative, and the slider's height stops at 0.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 0, 0, 104, 116 }, { 0, 0, 104, 97 } },
        { { 0, 0, 60, 15 }, { 0, 0, 60, 0 } },
    };

    for (const auto& [bounds, sliderBounds] : cases)
    {
        knob.setBounds (bounds);
        EXPECT_EQ (knob.slider.getBounds(), sliderBounds);
        // The value box spans the knob and keeps its 21 px even when the slider has no height
        // left.
        EXPECT_EQ (knob.slider.getTextBoxWidth(), bounds.getWidth());
        EXPECT_EQ (knob.slider.getTextBoxHeight(), 21);
    }

    hvui::Knob withUnit (processor.state, "dryWet", "Mix", "pct");
    EXPECT_EQ (withUnit.slider.getTextValueSuffix(), " pct");
}

TEST_F (KitBinding, ToggleFollowsAndWritesItsParameter)
{
    hvui::Toggle bypass (processor.state, "bypass", "BYPASS", "danger");
    hvui::Toggle unbound (processor.state, "noSuchParameter", "GHOST", "accent");

    EXPECT_EQ (bypass.getTooltip(), "BYPASS  |  Bypass");
    EXPECT_EQ (unbound.getTooltip(), "GHOST  |  ");
    EXPECT_EQ (bypass.getProperties()["agRole"].toString(), "danger");

    WriteCounter writes (parameter ("bypass"));
    bypass.triggerClick();
    runMessages();
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_EQ (writes.gestures, 1);

    hostSets ("bypass", 0.0f);
    EXPECT_FALSE (bypass.getToggleState());

    unbound.triggerClick();
    runMessages();
    EXPECT_TRUE (unbound.getToggleState()) << "latches even when bound to nothing";
}

TEST_F (KitBinding, SegmentClickWritesTheChoiceAndHostChangesRelightWithoutWritingBack)
{
    // An empty label list takes the parameter's own choices. Button texts are upper-cased, while
    // tooltips keep the choice as written.
    hvui::ChoiceSegment lfe (processor.state, "lfeMode", {});
    ASSERT_EQ (lfe.segments.size(), 2);
    EXPECT_EQ (lfe.segments[0]->getButtonText(), "MUTE");
    EXPECT_EQ (lfe.segments[1]->getTooltip(), "LFE  |  Bypass");
    EXPECT_EQ (lfe.segments[1]->getProperties()["agRole"].toString(), "accent");

    const auto lit = [&lfe] { return std::make_pair (lfe.segments[0]->getToggleState(), lfe.segments[1]->getToggleState()); };
    EXPECT_EQ (lit(), std::make_pair (true, false)) << "the current choice is lit from the start";

    WriteCounter writes (parameter ("lfeMode"));
    lfe.segments[1]->triggerClick();
    runMessages();
    EXPECT_EQ (value ("lfeMode"), 1.0f);
    EXPECT_EQ (writes.gestures, 1);
    EXPECT_EQ (lit(), std::make_pair (false, true));

    lfe.segments[1]->triggerClick();
    runMessages();
    EXPECT_EQ (writes.gestures, 1) << "clicking the lit segment writes nothing";
    EXPECT_EQ (lit(), std::make_pair (false, true)) << "and does not toggle it off";

    const auto valuesBefore = writes.values;
    hostSets ("lfeMode", 0.0f);
    // Gives a write-back that was posted rather than made at once time to arrive before the counts
    // are read.
    runMessages();
    EXPECT_EQ (lit(), std::make_pair (true, false));
    EXPECT_EQ (writes.values, valuesBefore + 1) << "only the host's own write";
    EXPECT_EQ (writes.gestures, 1);
}

TEST_F (KitBinding, SegmentsShareTheWidthAndOverlapByOnePixel)
{
    hvui::ChoiceSegment segment (processor.state, "lfeMode", { "ab", "cdefgh", "ijkl" });
    ASSERT_EQ (segment.segments.size(), 3);

    // Natural widths 38.4, 71.2 and 54.8 scaled to 300 px.
    segment.setSize (300, 28);
    // The scale is 300 / 164.4, so the edges fall at 0, 70, 200 and 300. Each segment but the last
    // is 1 px wider than its share, so neighbours share a border: 0..71, 70..201, 200..300.
    EXPECT_EQ (segment.segments[0]->getBounds(), juce::Rectangle<int> (0, 0, 71, 28));
    EXPECT_EQ (segment.segments[1]->getBounds(), juce::Rectangle<int> (70, 0, 131, 28));
    EXPECT_EQ (segment.segments[2]->getBounds(), juce::Rectangle<int> (200, 0, 100, 28));

    segment.setSize (0, 28);
    // With no width the edges all fall at 0, and the first two segments keep just their overlap
    // pixel.
    EXPECT_EQ (segment.segments[0]->getBounds(), juce::Rectangle<int> (0, 0, 1, 28));
    EXPECT_EQ (segment.segments[1]->getBounds(), juce::Rectangle<int> (0, 0, 1, 28));
    EXPECT_EQ (segment.segments[2]->getBounds(), juce::Rectangle<int> (0, 0, 0, 28));
}

TEST_F (KitBinding, SegmentForAMissingParameterDrawsButIsUnbound)
{
    hvui::ChoiceSegment segment (processor.state, "noSuchParameter", { "On", "Off" });
    ASSERT_EQ (segment.segments.size(), 2);
    segment.segments[0]->triggerClick();
    runMessages();
    // A click on an unbound segment lights nothing, whereas an unbound Toggle keeps a state of its
    // own and does change.
    EXPECT_FALSE (segment.segments[0]->getToggleState());

    hvui::ChoiceSegment nothing (processor.state, "noSuchParameter", {});
    EXPECT_EQ (nothing.segments.size(), 0);
}

TEST_F (KitBinding, BoundControlsDrawTheirParameterState)
{
    juce::Component sheet;
    sheet.setLookAndFeel (&laf);
    sheet.setBounds (0, 0, 420, 160);
    hvui::ChoiceSegment lfe (processor.state, "lfeMode", {});
    hvui::Toggle bypass (processor.state, "bypass", "BYPASS", "danger");
    hvui::Knob release (processor.state, "duckerRelease", "Ducker Release", {});
    hvui::Knob mix (processor.state, "dryWet", "Mix", {});
    hvui::BarMeter meter (1, 0.0f, 100.0f);
    for (auto* c : std::initializer_list<juce::Component*> { &lfe, &bypass, &release, &mix, &meter })
        sheet.addAndMakeVisible (c);
    lfe.setBounds (0, 0, 150, 30);
    bypass.setBounds (160, 0, 100, 30);
    release.setBounds (0, 40, 104, 116);
    mix.setBounds (116, 40, 104, 116);
    meter.setBounds (240, 60, 160, 12);
    meter.value = 62.0f;
    // Choice 1 lights the right-hand segment. Ducker Release is left at its default of 300 ms,
    // about 0.53 of its travel.
    hostSets ("lfeMode", 1.0f);
    hostSets ("bypass", 1.0f);
    hostSets ("dryWet", 0.0f);

    const auto image = render (sheet);
    saveForReview (sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 2.0f), "control-sheet");

    EXPECT_TRUE (pixelIs (image, 4, 4, hvui::Palette::paper)) << "unlit segment";
    EXPECT_TRUE (pixelIs (image, 146, 4, hvui::Palette::accent)) << "lit segment";
    EXPECT_TRUE (pixelIs (image, 164, 4, hvui::Palette::accent)) << "bypass on";

    // The value box shows the parameter's text in ink: "300 ms" under the dial.
    EXPECT_EQ (valueBox (release.slider)->getText(), "300 ms");
    // The value box starts at y 116: the knob's top at 40, plus the slider's 97 px, less the box's
    // own 21 px.
    EXPECT_LE (rgbDistance (strongestInk (image, { 10, 40 + 97 - 21, 84, 21 }, {}), hvui::Palette::ink), 2);

    // Mix at its minimum shows no value arc; the release knob (mid-travel) does.
    const auto shades = hvui::knobShades (hvui::Palette::accent);
    // The 76 px are the slider's 97 less the value box, so the value's text cannot add to the
    // count.
    EXPECT_EQ (countNear (image, { 0, 40, 104, 76 }, shades[6], 3) > 20, true);
    EXPECT_EQ (countNear (image, { 116, 40, 104, 76 }, shades[6], 3), 0);

    sheet.setLookAndFeel (nullptr);
}
} // namespace
