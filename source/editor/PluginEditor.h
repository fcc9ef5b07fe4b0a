#pragma once

#include "EngineSettings.h"
#include "Hvui.h"
#include "Layout.h"
#include "MeterView.h"
#include "PresetBrowser.h"
#include "WindowScale.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class HalvornOrielVaultProcessor;

// One text the editor paints itself, exactly as drawn (case included), never ellipsised.
struct PaintedText
{
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification;
    juce::Colour colour;
    juce::Font font;
};

// A section heading: its text, upper-cased when drawn, followed by a rule to the area's end.
struct SectionHeading
{
    juce::String text;
    juce::Rectangle<float> area;

    static juce::Font font();
    // The box the upper-cased text is drawn in, as wide as the text itself.
    juce::Rectangle<float> textArea() const;
    // The 1 px rule from 12 px after the text to the area's end; empty when the text leaves no room.
    juce::Rectangle<float> ruleArea() const;
};

// The knobs of one zone, in screen order, and the zone's pre-delay link switch if it has one.
struct ZoneControls
{
    std::vector<std::unique_ptr<hvui::Knob>> knobs;
    std::unique_ptr<hvui::Toggle> link;
};

// The plug-in window: a compact view with the global controls and a detail view that adds the
// selected zone's knobs and the room, ducker, clarity guard and LFE controls. Both are laid out
// and painted at their designed size; the window shows them scaled by the user's size times the
// host's display scale. Reads the processor's parameters and meter snapshot only; never the engine.
class HalvornOrielVaultEditor : public juce::AudioProcessorEditor,
                                public juce::Timer
{
public:
    // The settings file holds the machine's default size for new windows.
    explicit HalvornOrielVaultEditor (HalvornOrielVaultProcessor&,
                                      juce::File scaleSettingsFile = windowscale::machineSettingsFile());
    ~HalvornOrielVaultEditor() override;

    static constexpr int compactWidth = 1292, compactHeight = 456;
    static constexpr int detailWidth = 1320, detailHeight = 846;
    static constexpr int contentLeft = 262;
    static constexpr int refreshIntervalMs = 50;
    static constexpr int gripSize = 16;
    // What a host's window frame and title bar take around the window, at most, when fitting it.
    static constexpr juce::Point<int> hostFrameAllowance { 8, 40 };

    void paint (juce::Graphics&) override;
    void resized() override;

    // Public so a host-less driver (tests, the snapshot tool) can tick the display itself.
    void timerCallback() override;
    void refreshFromProcessor();

    void setExpanded (bool shouldExpand);

    // The preset browser: the menu of every preset, the arrows, the loaded preset's name (marked
    // " *" once a compared control moved away from it) and the user's own presets.
    void showPresetMenu();
    void presetMenuChosen (const PresetCatalogue& catalogue, int result);
    void choosePreset (const CatalogueEntry& entry);
    void stepPreset (int direction);
    void refreshPresetName();
    int presetInUse (const PresetCatalogue& catalogue) const;
    PresetCatalogue readPresetCatalogue() const;
    presetfiles::SaveResult saveUserPreset (const juce::String& name, const juce::String& category, bool overwrite);
    bool renameLoadedUserPreset (const juce::String& newName);
    bool deleteLoadedUserPreset();

    // Window size. The chosen scale is the user's, saved with the project and as the machine's
    // default; the shown scale is the chosen one made smaller where the screen needs it; the
    // host's display scale multiplies the shown one.
    float chosenScale() const noexcept { return userScale; }
    float shownScale() const noexcept { return displayedScale; }
    float hostScale() const noexcept { return hostDisplayScale; }
    // The size the current view is laid out and painted at, before any scale.
    juce::Point<int> designedSize() const noexcept;
    // The user picked a size (menu or corner): shown as asked, even beyond the screen, and remembered.
    void chooseScale (float scale);
    // The host's display scale (VST3 content scale), called by the framework's wrapper.
    void setScaleFactor (float newHostScale) override;
    // Makes the shown scale as large as the chosen one but no larger than the usable area of the
    // window's screen allows (when it is on one); a size the user has just picked is left alone.
    void fitToScreen();
    void fitToArea (juce::Rectangle<int> usableArea);
    void showSizeMenu();
    void parentHierarchyChanged() override;
    void layoutZoneControls();
    void selectZone (int zone);

    int contentWidth() const noexcept { return juce::jmax (0, getWidth() - 288); }
    // The Space row holds Spread and Diffusion in the compact view; the detail view shows them in
    // its Room section, beside the crossfeeds. The zone wet contribution follows the Space row.
    int spaceRowKnobs() const noexcept { return expanded ? 3 : 5; }
    int spaceRowWidth() const noexcept { return 116 * spaceRowKnobs() - 12; }
    int wetContributionLeft() const noexcept { return 262 + spaceRowWidth() + 34; }
    int wetBarLeft() const noexcept { return wetContributionLeft() + 126; }
    int wetBarWidth() const noexcept { return juce::jmax (0, 262 + contentWidth() - 62 - wetBarLeft()); }

    // What paint draws besides the controls, built afresh from the current view and mode.
    std::vector<SectionHeading> sectionHeadings() const;
    std::vector<PaintedText> paintedTexts() const;

    // The speakers of a zone in a layout, named as an engineer reads them (L, C, R, then the
    // wides; left before right, front to rear); empty where the layout lacks the zone.
    static juce::StringArray zoneSpeakerNames (OutputLayout layout, int zone);
    static juce::String zoneButtonCaption (OutputLayout layout, int zone);
    static juce::String zoneTitle (OutputLayout layout, int zone);
    static bool isZonePresent (OutputLayout layout, int zone);
    // The zone buttons' captions and tooltips for the layout in view.
    void nameZoneButtons();
    // At each tick: the names, which zone buttons are enabled, and the LFE switch.
    void followLayout();

    HalvornOrielVaultProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    hvui::LookAndFeel lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    hvui::BrandPanel brandPanel;
    hvui::TopBar topBar;
    PresetBox presetBox;
    hvui::ChevronButton previousPresetButton { "Previous preset", hvui::ChevronButton::Direction::left };
    hvui::ChevronButton nextPresetButton { "Next preset", hvui::ChevronButton::Direction::right };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> presetAttachment;
    hvui::Toggle bypassToggle;

    hvui::Knob preDelayKnob;
    hvui::Knob decayKnob;
    hvui::Knob mixKnob;

    std::array<hvui::BarMeter, numZones> zoneMeters;
    std::array<juce::TextButton, numZones> zoneButtons;

    hvui::Toggle binauralToggle;
    hvui::Toggle zoneLinkToggle;
    juce::TextButton resetMetersButton;

    hvui::Readout clarityReadout;
    hvui::BarMeter guardMeter;
    hvui::Toggle clarityGuardToggle;
    hvui::Knob guardThresholdKnob;
    hvui::Knob maxDuckKnob;

    std::array<ZoneControls, numZones> zoneControls;

    hvui::Knob roomSizeKnob;
    hvui::Knob erCrossfeedKnob;
    hvui::Knob lateCrossfeedKnob;
    hvui::Knob spreadKnob;
    hvui::Knob diffusionKnob;
    hvui::Knob outputKnob;
    hvui::Toggle duckerToggle;
    hvui::Knob duckerThresholdKnob;
    hvui::Knob duckerDepthKnob;
    hvui::Knob duckerReleaseKnob;
    hvui::ChoiceSegment lfeSegment;

    juce::TextButton sizeButton { "SIZE" };
    hvui::ResizeGrip resizeGrip;

    int selectedZone = 0;
    bool expanded = false;
    MeterView view;

private:
    // Shows `scale` (times the host's) and tells the host the window's new size.
    void showScale (float scale, bool userAsked);
    // Keeps the chosen scale in the project and as the default for new windows.
    void rememberChosenScale();
    void wireWindowSize();
    // The window was given a size other than its designed one. A pixel off is the host rounding the
    // scaled size; inside a frame (the host's), any other size picks the scale at which the window
    // fills the frame, aspect kept, as the user's choice. True when the size was taken over.
    bool followHostFrame();
    // Tells the host's frame which sizes it may take: 75 to 200 % of the designed size times the
    // host's scale, in the designed aspect.
    void updateHostFrameLimits();
    void describeForScreenReaders();

    const juce::File scaleSettingsFile;
    float userScale = 1.0f;
    float displayedScale = 1.0f;
    float hostDisplayScale = 1.0f;
    float scaleAtDragStart = 1.0f;
    // The shown size is the user's own pick, so no fit to the screen shrinks it.
    bool userAskedForSize = false;

    // In the window's own units, which the framework's wrapper checks a host's frame size against.
    juce::ComponentBoundsConstrainer hostFrameLimits;

    // A host's frame moves in many small steps: the default for new windows is written once it
    // has stood still a moment, not at every step.
    struct DeferredCall : juce::Timer
    {
        std::function<void()> call;
        void timerCallback() override
        {
            stopTimer();
            call();
        }
    };
    DeferredCall defaultScaleWrite;
    static constexpr int frameSettleMs = 400;

    // The controls only detail mode shows, besides the zone knobs.
    std::array<juce::Component*, 11> detailControls() noexcept;

    void buildZoneControls();
    void wireTopBar();
    void wirePresetBrowser();
    juce::File userPresetFile (const juce::String& name) const;
    void askToSaveUserPreset();
    void askToRenameUserPreset();
    void askToDeleteUserPreset();
    static void drawSectionHeading (juce::Graphics&, const SectionHeading&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornOrielVaultEditor)
};
