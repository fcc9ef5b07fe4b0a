/*
 * Ties the editor's controls to the processor and carries the processor's live state back to the
 * screen. Button clicks act on the processor or the editor's layout at once, while each timer tick
 * copies the meters into view, pushes changes into the child components and then repaints. The
 * painting code reads the same view, so the copy has to come first.
 */
#include "PluginEditor.h"

#include "PluginProcessor.h"

#include <cmath>

namespace
{
// An ID the parameter tree does not know counts as off.
bool parameterIsOn (juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    const auto* raw = parameters.getRawParameterValue (id);
    return raw != nullptr && raw->load() > 0.5f;
}
} // namespace

void HalvornOrielVaultEditor::wireTopBar()
{
    topBar.aButton.onClick = [this]
    {
        processor.selectAbSlot (0);
        topBar.setSelectedSlot (0);
    };
    topBar.bButton.onClick = [this]
    {
        processor.selectAbSlot (1);
        topBar.setSelectedSlot (1);
    };
    topBar.copyButton.onClick = [this] { processor.copyAbSlotToOther(); };
    topBar.detailButton.onClick = [this] { setExpanded (! expanded); };
}

void HalvornOrielVaultEditor::timerCallback()
{
    refreshFromProcessor();
    repaint (contentLeft, 80, contentWidth(), juce::jmax (0, getHeight() - 80));
}

void HalvornOrielVaultEditor::refreshFromProcessor()
{
    view.copyFrom (processor.meters);
    refreshPresetName();

    for (size_t z = 0; z < zoneMeters.size(); ++z)
    {
        auto& meter = zoneMeters[z];
        // meter.value moves only on a repaint, so slow drift adds up: steps of 0.004 repaint on
        // the third tick, at 0.012.
        if (std::abs (view.zoneWetPercent[z] - meter.value) > 0.01f)
        {
            meter.value = view.zoneWetPercent[z];
            meter.repaint();
        }
    }

    const auto c80 = c80Text (view.c80Db);
    if (c80.value != clarityReadout.value || c80.unit != clarityReadout.unit)
    {
        clarityReadout.value = c80.value;
        clarityReadout.unit = c80.unit;
        clarityReadout.repaint();
    }

    // Clamped before comparing, so a move from -13 to -15 dB stays at -12 and repaints nothing.
    const auto guard = juce::jlimit (-12.0f, 0.0f, view.guardGainDb);
    if (std::abs (guard - guardMeter.value) > 0.01f)
    {
        guardMeter.value = guard;
        guardMeter.repaint();
    }

    // The order is the priority: bypass hides the preview notice, and both hide the guard's.
    if (parameterIsOn (parameters, "bypass"))
        topBar.setStatus ("BYPASSED", true);
    else if (parameterIsOn (parameters, "binauralPreview"))
        topBar.setStatus (juce::String (juce::CharPointer_UTF8 ("BINAURAL PREVIEW \xc2\xb7 L/R ONLY")), true);
    else if (view.guardEngaged)
        topBar.setStatus (juce::String (juce::CharPointer_UTF8 ("CLARITY GUARD \xc2\xb7 ACTIVE")), true);
    else
        topBar.setStatus ({}, false);

    // Read back each tick, so a slot changed by something other than the two buttons shows as
    // well.
    topBar.setSelectedSlot (processor.abSlots.activeSlot);

    followLayout();
}

void HalvornOrielVaultEditor::selectZone (int zone)
{
    selectedZone = juce::jlimit (0, numZones - 1, zone);

    // The buttons of zones the layout lacks are disabled, and may be lit or need lighting.
    for (int i = 0; i < numZones; ++i)
        hvui::setLit (zoneButtons[(size_t) i], i == selectedZone);

    if (! expanded)
        setExpanded (true);

    layoutZoneControls();
    repaint();
}
