/*
 * Binds the window's controls to the plug-in's parameters, names the zone buttons after the
 * speaker layout, and places everything for the compact and the detail view. The constructor
 * builds and wires the controls, then settles the scale, and only then calls setExpanded(), which
 * sizes the window and runs the first layout. Later sizes arrive in resized(), where
 * followHostFrame() may turn them into a scale, so the coordinates here stay in designed units.
 * The view mode, the scale and the active slot live in the processor and so outlast the window.
 * The layout code in the meter copy decides which zones are enabled.
 */
#include "PluginEditor.h"

#include "ParameterLayout.h"
#include "PluginProcessor.h"
#include "ReverbProduct.h"

namespace
{
// The braced return builds the meter directly in its array element. A juce component cannot be
// copied, so the four elements need four calls rather than copies of one meter.
hvui::BarMeter makeZoneMeter() { return { hvui::BarMeter::horizontal, 0.0f, 100.0f }; }
} // namespace

// Members are initialised in the order the header declares them, not the order of this list, so
// `parameters` must stay declared ahead of the controls that bind through it.
HalvornOrielVaultEditor::HalvornOrielVaultEditor (HalvornOrielVaultProcessor& owner, juce::File settingsFile)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      parameters (owner.parameters),
      lookAndFeel (hvui::Palette::accent, hvui::Palette::paper),
      brandPanel (reverbProduct()),
      bypassToggle (parameters, "bypass", "BYPASS", "danger"),
      preDelayKnob (parameters, "masterPreDelay", "Pre-Delay", {}),
      decayKnob (parameters, "masterReverbTime", "Decay", {}),
      mixKnob (parameters, "dryWet", "Mix", {}),
      zoneMeters { { makeZoneMeter(), makeZoneMeter(), makeZoneMeter(), makeZoneMeter() } },
      binauralToggle (parameters, "binauralPreview", "BINAURAL PREVIEW", "accent"),
      zoneLinkToggle (parameters, "zoneLink", "ZONE LINK", "accent"),
      resetMetersButton ("RESET METERS"),
      clarityReadout ("Clarity  C80"),
      guardMeter (hvui::BarMeter::bipolar, 0.0f, -12.0f),
      clarityGuardToggle (parameters, "clarityGuard", "CLARITY GUARD", "accent"),
      guardThresholdKnob (parameters, "clarityThreshold", "Guard Threshold", {}),
      maxDuckKnob (parameters, "clarityDuck", "Max Duck", {}),
      roomSizeKnob (parameters, "roomSize", "Room Size", {}),
      erCrossfeedKnob (parameters, "erCrossfeed", "ER Crossfeed", {}),
      lateCrossfeedKnob (parameters, "lateCrossfeed", "Late Crossfeed", {}),
      spreadKnob (parameters, "spread", "Spread", {}),
      diffusionKnob (parameters, "diffusion", "Diffusion", {}),
      outputKnob (parameters, "outputTrim", "Output", {}),
      duckerToggle (parameters, "duckerOn", "DUCKER", "accent"),
      duckerThresholdKnob (parameters, "duckerThreshold", "Ducker Threshold", {}),
      duckerDepthKnob (parameters, "duckerDepth", "Ducker Depth", {}),
      duckerReleaseKnob (parameters, "duckerRelease", "Ducker Release", {}),
      lfeSegment (parameters, "lfeMode", {}),
      scaleSettingsFile (std::move (settingsFile))
{
    setLookAndFeel (&lookAndFeel);
    // Has to come before nameZoneButtons() and setExpanded(): both read view.layoutCode, which
    // would still be the stereo default.
    view.copyFrom (processor.meters); // the bed's names from the start
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 250);

    addAndMakeVisible (brandPanel);
    addAndMakeVisible (topBar);

    presetBox.addItemList (presetChoiceNames(), 1);
    presetBox.setTooltip ("Preset: factory, library or your own");
    // The items must be in the box first: the attachment selects the parameter's current choice as
    // it is made, and works out the index from the number of items.
    presetAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, "preset",
                                                                                                 presetBox);

    // The slots only point at members of the editor, which keeps ownership; addAndMakeVisible
    // makes each one a child of the bar, not of the window.
    topBar.leftSlot = &presetBox;
    topBar.addAndMakeVisible (presetBox);
    topBar.leftSlotPrevious = &previousPresetButton;
    topBar.addAndMakeVisible (previousPresetButton);
    topBar.leftSlotNext = &nextPresetButton;
    topBar.addAndMakeVisible (nextPresetButton);
    topBar.rightSlot = &bypassToggle;
    topBar.addAndMakeVisible (bypassToggle);
    topBar.toolSlot = &sizeButton;
    topBar.addAndMakeVisible (sizeButton);
    topBar.resized();

    wireTopBar();
    wirePresetBrowser();
    // The processor holds the active slot, so a reopened window shows the one in use.
    topBar.setSelectedSlot (processor.abSlots.activeSlot);

    for (auto* c : std::initializer_list<juce::Component*> { &preDelayKnob, &decayKnob, &mixKnob, &binauralToggle,
                                                             &zoneLinkToggle, &resetMetersButton, &clarityReadout,
                                                             &clarityGuardToggle, &guardMeter })
        addAndMakeVisible (c);

    for (int z = 0; z < numZones; ++z)
    {
        auto& button = zoneButtons[(size_t) z];
        hvui::setRole (button, "accent");
        // Lit only by selectZone, never by the click itself.
        button.setClickingTogglesState (false);
        // z is captured by value, because the loop counter is gone by the time a click arrives.
        button.onClick = [this, z] { selectZone (z); };
        addAndMakeVisible (button);

        auto& meter = zoneMeters[(size_t) z];
        meter.colour = hvui::Palette::accent;
        meter.repaint();
        addAndMakeVisible (meter);
    }

    binauralToggle.setTooltip ("Binaural preview: the multichannel output is folded down to L/R only");
    clarityGuardToggle.setTooltip ("Ducks 200-800 Hz of the Surround and Height reverb while C80 is under the threshold");
    resetMetersButton.setTooltip ("Clear the peak holds and the C80 history. Processing is not affected.");
    resetMetersButton.onClick = [this] { processor.requestMeterReset(); };

    // Added without being shown; setExpanded() decides their visibility, so the compact view never
    // flashes them.
    for (auto* c : detailControls())
        addChildComponent (c);
    // In both views: the compact view's Space row, the detail view's Room section.
    addAndMakeVisible (spreadKnob);
    addAndMakeVisible (diffusionKnob);
    nameZoneButtons();

    buildZoneControls();

    // Above everything, in the bottom-right corner.
    addAndMakeVisible (resizeGrip);
    resizeGrip.setAlwaysOnTop (true);
    wireWindowSize();
    describeForScreenReaders();

    // A project's own size, else the machine's default for new windows.
    userScale = windowscale::limited (processor.uiScale.value_or (windowscale::readDefaultScale (scaleSettingsFile)));
    // Written back at once, so the project has a size of its own from now on, even if the user
    // never picks one, and a later change of the machine's default leaves it alone.
    processor.uiScale = userScale;
    showScale (userScale, false);

    // Needs the zone controls and the scale from above, as it shows or hides the former and
    // computes the host's limits from the latter.
    setExpanded (processor.uiExpanded);

    // Sized by its SIZE menu and corner, and by the host's frame within the limits.
    setConstrainer (&hostFrameLimits);
    // Promises that paint() covers the whole area: juce no longer draws what lies behind the
    // window.
    setOpaque (true);
    startTimer (refreshIntervalMs);
}

HalvornOrielVaultEditor::~HalvornOrielVaultEditor()
{
    stopTimer();
    // A host frame that moved less than 400 ms ago still has its write pending. followHostFrame()
    // has already put the scale in the project, but the default for new windows would be lost
    // without this.
    if (defaultScaleWrite.isTimerRunning())
    {
        defaultScaleWrite.stopTimer();
        rememberChosenScale();
    }
    // The base class outlives the lookAndFeel member, so its pointer to it is cleared before the
    // members are destroyed.
    setLookAndFeel (nullptr);
}

// The 11 must match the list. Removing a control without lowering it leaves a null pointer at the
// end, which setExpanded() would dereference.
std::array<juce::Component*, 11> HalvornOrielVaultEditor::detailControls() noexcept
{
    return { &guardThresholdKnob, &maxDuckKnob,         &roomSizeKnob,    &erCrossfeedKnob,
             &lateCrossfeedKnob,  &outputKnob,          &duckerToggle,    &duckerThresholdKnob,
             &duckerDepthKnob,    &duckerReleaseKnob,   &lfeSegment };
}

// The order of the addKnob calls is the order on screen, since layoutZoneControls() places knobs
// by index. A zone with a right pre-delay gets seven knobs, the others six.
void HalvornOrielVaultEditor::buildZoneControls()
{
    for (int z = 0; z < numZones; ++z)
    {
        auto& controls = zoneControls[(size_t) z];
        const auto addKnob = [this, &controls] (ZoneSlot slot, int zone, const char* label)
        {
            // Each knob is allocated on its own, so the vector can grow without moving a component
            // the window already holds as a child.
            controls.knobs.push_back (std::make_unique<hvui::Knob> (parameters, zoneParameterId (zone, slot), label,
                                                                    juce::String()));
            addChildComponent (*controls.knobs.back());
        };

        if (zoneHasSlot (z, ZoneSlot::preDelayR))
        {
            addKnob (ZoneSlot::preDelay, z, "Pre-Delay L");
            addKnob (ZoneSlot::preDelayR, z, "Pre-Delay R");
        }
        else
        {
            addKnob (ZoneSlot::preDelay, z, "Pre-Delay");
        }

        addKnob (ZoneSlot::er, z, "ER Level");
        addKnob (ZoneSlot::late, z, "Late Level");
        addKnob (ZoneSlot::decay, z, "Reverb Time");
        addKnob (ZoneSlot::lowCut, z, "Low Cut");
        addKnob (ZoneSlot::highCut, z, "High Cut");

        if (zoneHasSlot (z, ZoneSlot::preDelayLink))
        {
            controls.link = std::make_unique<hvui::Toggle> (parameters, zoneParameterId (z, ZoneSlot::preDelayLink),
                                                            "PRE-DELAY L/R LINK", "accent");
            addChildComponent (*controls.link);
        }
    }
}

void HalvornOrielVaultEditor::describeForScreenReaders()
{
    // The knobs, switches and the LFE row name themselves after their parameters; here the rest.
    if (auto* preset = parameters.getParameter ("preset"))
        presetBox.setTitle (preset->getName (1024));

    for (int z = 0; z < numZones; ++z)
    {
        auto& button = zoneButtons[(size_t) z];
        // The title is fixed, unlike the Front button's caption, which changes with the layout.
        button.setTitle (juce::String (zoneDisplayNames[z]) + " zone");
        // Checkable, so a screen reader says which zone is open.
        button.setToggleable (true);

        auto& meter = zoneMeters[(size_t) z];
        meter.setTitle (juce::String (zoneDisplayNames[z]) + " wet contribution");
        meter.valueText = [] (float percent) { return wetPercentText (percent); };
    }

    guardMeter.setTitle ("Clarity guard reduction");
    guardMeter.valueText = [] (float db) { return oneDecimal (db) + " dB"; };
    clarityReadout.setTitle ("Clarity C80");
    resetMetersButton.setTitle ("Reset meters");
    sizeButton.setTitle ("Window size");
}

// Walks the naming order and looks each speaker up in the layout, so the result does not depend on
// the channel order. A speaker absent from namingOrder is never named, so a new one has to be
// added there too.
juce::StringArray HalvornOrielVaultEditor::zoneSpeakerNames (OutputLayout layout, int zone)
{
    static constexpr Speaker namingOrder[] = { Speaker::L,   Speaker::C,   Speaker::R,   Speaker::Lw,  Speaker::Rw,
                                               Speaker::Ls,  Speaker::Rs,  Speaker::Lss, Speaker::Rss, Speaker::Lrs,
                                               Speaker::Rrs, Speaker::Ltf, Speaker::Rtf, Speaker::Ltm, Speaker::Rtm,
                                               Speaker::Ltr, Speaker::Rtr };
    juce::StringArray names;
    for (auto speaker : namingOrder)
    {
        if (speakerInfo (speaker).zone != zone)
            continue;
        for (int c = 0; c < channelCountForLayout (layout); ++c)
            if (speakerAt (layout, c) == speaker)
                names.add (speakerName (speaker));
    }
    return names;
}

// The Front button names its speakers; the other zones' buttons their zone, whose speakers the
// meter rows, the tooltips and the detail heading name.
juce::String HalvornOrielVaultEditor::zoneButtonCaption (OutputLayout layout, int zone)
{
    // The middle dot as UTF-8 bytes; juce::String expects plain ASCII from a bare char literal,
    // hence the explicit pointer type.
    const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
    switch (zone)
    {
        case 0:
        {
            const auto names = zoneSpeakerNames (layout, 0);
            if (names.isEmpty())
                return "L " + dot + " C " + dot + " R";
            // Up to three names keep spaces around the dot, as in "L · C · R"; from four on the
            // spaces go, because the button is only 112 units wide.
            return names.joinIntoString (names.size() > 3 ? dot : " " + dot + " ").toUpperCase();
        }
        case 1: return "SURROUND";
        case 2: return "REAR";
        case 3: return "HEIGHT";
        default: return {};
    }
}

// Captions and tooltips are compared before they are set, so repeated calls with the same layout
// leave the buttons untouched.
void HalvornOrielVaultEditor::nameZoneButtons()
{
    const auto layout = view.layoutCode;
    for (int z = 0; z < numZones; ++z)
    {
        auto& button = zoneButtons[(size_t) z];
        const auto caption = zoneButtonCaption (layout, z);
        if (button.getButtonText() != caption)
            button.setButtonText (caption);
        const auto names = zoneSpeakerNames (layout, z);
        const auto tooltip = names.isEmpty() ? "This layout has no " + juce::String (zoneDisplayNames[z]) + " speakers"
                                             : juce::String (zoneDisplayNames[z]) + ": "
                                                   + names.joinIntoString (juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")));
        if (button.getTooltip() != tooltip)
            button.setTooltip (tooltip);
    }
}

// Covers the zone buttons and the LFE switch only. The selected zone's knobs take their enabled
// state from layoutZoneControls(), so a layout change needs that call as well.
void HalvornOrielVaultEditor::followLayout()
{
    nameZoneButtons();
    for (int z = 0; z < numZones; ++z)
        zoneButtons[(size_t) z].setEnabled (isZonePresent (view.layoutCode, z));
    // Without an LFE channel the switch has nothing to act on.
    lfeSegment.setEnabled (hasLfeChannel (view.layoutCode));
}

bool HalvornOrielVaultEditor::isZonePresent (OutputLayout layout, int zone)
{
    const auto channels = channelCountForLayout (layout);
    for (int c = 0; c < channels; ++c)
        if (speakerInfo (layout, c).zone == zone)
            return true;
    return false;
}

void HalvornOrielVaultEditor::setExpanded (bool shouldExpand)
{
    // Set before setSize() below, which calls resized() and through it followHostFrame(). With the
    // old mode still in place, going from 1292 x 456 to 1320 x 846 would look like a host's frame
    // 28 by 390 units off the designed size and could be taken for a new scale.
    expanded = shouldExpand;
    processor.uiExpanded = shouldExpand;

    brandPanel.compact = ! shouldExpand;
    brandPanel.repaint();

    const juce::String detailText (shouldExpand ? "COMPACT" : "DETAIL");
    if (topBar.detailButton.getButtonText() != detailText)
    {
        topBar.detailButton.setButtonText (detailText);
        topBar.detailButton.repaint();
    }

    // Shows the knobs of all zones for the moment; layoutZoneControls() further down hides those
    // of the unselected ones again.
    for (auto& zone : zoneControls)
    {
        for (auto& knob : zone.knobs)
            knob->setVisible (shouldExpand);
        if (zone.link != nullptr)
            zone.link->setVisible (shouldExpand);
    }
    for (auto* c : detailControls())
        c->setVisible (shouldExpand);

    if (shouldExpand)
        setSize (detailWidth, detailHeight);
    else
        setSize (compactWidth, compactHeight);

    // The chosen size carries over; a view that grows past the screen is shown smaller.
    userAskedForSize = false;
    // The designed size has changed, and with it the limits: at a shown scale of 1 the smallest
    // width goes from 969 (75 % of 1292) to 990 (75 % of 1320). fitToScreen() may return without
    // reaching showScale(), so it cannot be relied on for this.
    updateHostFrameLimits();
    // Does nothing during construction, when the window has no peer yet; parentHierarchyChanged()
    // fits it later.
    fitToScreen();

    // Needed for the compact view, where resized() returns before it reaches the zone controls.
    layoutZoneControls();
    // setSize() calls resized() only when the size really changes, so a call that keeps the
    // current mode would otherwise skip the layout.
    resized();
    repaint();
}

// The zones share one row of places and only the selected zone's knobs are visible. A selected
// zone the layout lacks keeps its knobs on screen, but disabled.
void HalvornOrielVaultEditor::layoutZoneControls()
{
    for (int z = 0; z < numZones; ++z)
    {
        const bool selected = z == selectedZone;
        const bool enabled = selected && isZonePresent (view.layoutCode, z);
        auto& controls = zoneControls[(size_t) z];

        for (size_t k = 0; k < controls.knobs.size(); ++k)
        {
            auto& knob = *controls.knobs[k];
            // A pitch of 116 puts the seventh knob (k = 6) at 262 + 696 = 958, ending at 1062,
            // just short of the column that starts at 1082.
            knob.setBounds (contentLeft + 116 * (int) k, 380, 104, 116);
            knob.setVisible (expanded && selected);
            knob.setEnabled (enabled);
        }

        if (controls.link != nullptr)
        {
            controls.link->setBounds (378, 500, 150, 24);
            // Only zone 1's link is ever shown; it sits under the second knob, whose left edge is
            // also 378.
            controls.link->setVisible (expanded && selected && z == 1);
        }
    }
}

void HalvornOrielVaultEditor::resized()
{
    // True means the designed size was restored by a nested setSize(). That ran this method again
    // and did the layout, so the outer call has nothing left to do.
    if (followHostFrame())
        return;

    const int H = getHeight();
    const int cw = contentWidth();

    brandPanel.setBounds (0, 0, 236, H);
    resizeGrip.setBounds (getWidth() - gripSize, H - gripSize, gripSize, gripSize);
    topBar.setBounds (contentLeft, 18, cw, 32);

    preDelayKnob.setBounds (262, 86, 104, 116);
    decayKnob.setBounds (378, 86, 104, 116);
    mixKnob.setBounds (494, 86, 104, 116);

    for (int i = 0; i < numZones; ++i)
    {
        // The bars take what the Space row leaves: compact starts at 990 and is 214 wide, detail
        // starts at 758 and is 474 wide.
        zoneMeters[(size_t) i].setBounds (wetBarLeft(), 96 + 32 * i, wetBarWidth(), 12);
        zoneButtons[(size_t) i].setBounds (262 + 112 * i, 246, 112, 30);
    }

    clarityReadout.setBounds (732, 246, 140, 76);
    clarityGuardToggle.setBounds (882, 246, 150, 30);
    guardMeter.setBounds (882, 288, 150, 12);
    binauralToggle.setBounds (262, 292, 200, 30);
    zoneLinkToggle.setBounds (472, 292, 120, 30);
    resetMetersButton.setBounds (602, 292, 120, 30);

    // Compact mode leaves the hidden detail controls where they were.
    if (! expanded)
    {
        // Continues the row's 116 pitch after Mix at 494: 610, then 726.
        spreadKnob.setBounds (610, 86, 104, 116);
        diffusionKnob.setBounds (726, 86, 104, 116);
        return;
    }

    // Focus and screen readers go row by row: Spread and Diffusion follow the crossfeeds, their
    // row just above the surround pre-delay link's, which would come between them otherwise.
    erCrossfeedKnob.setBounds (1082, 380, 104, 116);
    lateCrossfeedKnob.setBounds (1198, 380, 104, 116);
    spreadKnob.setBounds (1082, 498, 104, 116);
    diffusionKnob.setBounds (1198, 498, 104, 116);
    // Third row of the column; the rows are 118 apart, at 380, 498 and 616.
    roomSizeKnob.setBounds (1082, 616, 104, 116);
    outputKnob.setBounds (1198, 616, 104, 116);
    duckerToggle.setBounds (262, 552, 120, 30);
    duckerThresholdKnob.setBounds (262, 584, 104, 116);
    duckerDepthKnob.setBounds (378, 584, 104, 116);
    duckerReleaseKnob.setBounds (494, 584, 104, 116);
    guardThresholdKnob.setBounds (642, 584, 104, 116);
    maxDuckKnob.setBounds (758, 584, 104, 116);
    lfeSegment.setBounds (262, 740, 240, 30);

    layoutZoneControls();
}
