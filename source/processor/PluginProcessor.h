#pragma once

#include "AbSlots.h"
#include "EngineSettings.h"
#include "HeardSettings.h"
#include "Layout.h"
#include "LinkedChanges.h"
#include "MeterSnapshot.h"
#include "PresetFiles.h"
#include "ParameterLayout.h"
#include "ZoneEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

class HalvornOrielVaultProcessor : public juce::AudioProcessor,
                                   private juce::Timer
{
public:
    HalvornOrielVaultProcessor();
    ~HalvornOrielVaultProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;

    // The "bypass" parameter doubles as the host's bypass switch, so hosts show one bypass and
    // the framework keeps no bypass state of its own in the saved blob.
    juce::AudioProcessorParameter* getBypassParameter() const override;

    EngineSettings buildEngineSettings() const;
    static OutputLayout layoutForChannelSet (const juce::AudioChannelSet& set);

    void requestMeterReset();
    void publishMeters();

    // Whether the values heard now equal factory preset `index` within its tolerances.
    bool presetMatchesParameters (int index) const;
    // Writes a parameter from the message thread, limited to its range and snapped.
    void setParameterValue (const juce::String& id, float value);

    // A library or user preset, chosen by name in the window or the renderer.
    struct LoadedPreset
    {
        juce::String name;
        juce::String category;
        juce::String source; // "library" or "user"
        EngineSettings settings;

        bool isUsers() const { return source == "user"; }
    };

    // Message thread: moves every control the preset carries as turning them by hand would
    // (they glide, and no link adds to them), sets the Preset control to Custom and remembers
    // the preset, so the window shows its name.
    void loadPreset (const LoadedPreset& preset);
    // The loaded library or user preset, while the Preset control still reads Custom.
    std::optional<LoadedPreset> currentLoadedPreset() const;
    // Whether a compared control has moved away from the loaded preset (the rule that turns a
    // factory preset "Custom").
    bool loadedPresetChanged() const;
    // The loaded user preset was renamed: only its name shown changes.
    void renameLoadedPreset (const juce::String& newName);

    // The loaded preset when it is one of the user's own.
    std::optional<LoadedPreset> loadedUserPreset() const;

    // Where the user's presets are kept; tests point it elsewhere.
    juce::File userPresetFolder = presetfiles::userPresetFolder();

    // A/B recall from the editor's top bar; the recall is not taken for user moves.
    void selectAbSlot (int index);
    // COPY from the top bar: stores what is heard, pending linked moves included, in the other slot.
    void copyAbSlotToOther();

    // One 33 ms tick: writes what presets and links changed into the parameters, so the host
    // records it; while no audio runs it also runs the preset and link rules itself.
    void timerCallback() override;

    juce::AudioProcessorValueTreeState parameters;
    ZoneEngine engine;
    MeterSnapshot meters;
    AbSlots abSlots;
    bool uiExpanded = false;
    // The window's size as a factor of its designed size; none until a window was opened or a
    // project restored, and then the window takes the machine's default.
    std::optional<float> uiScale;

    static constexpr int minimumEngineBlock = 32;
    static constexpr int timerPeriodMs = 33;
    // Ticks without any audio block after which the message thread runs the rules itself.
    static constexpr int quietTicksBeforeAudioCountsAsStopped = 3;
    static constexpr double tailLengthSeconds = 12.5;

private:
    void restoreParametersAndSlots (const juce::ValueTree& tree, const juce::ValueTree& ab);

    // Hands the engine a fresh settings record only when a heard value may have moved: most
    // blocks hear what the previous one heard, and on small blocks rebuilding the record (and
    // the engine's own work on taking it) is a sizeable part of the block.
    void handOverSettingsIfHeardValuesMoved();

    std::optional<LoadedPreset> loadedPreset; // message thread

    // Looked up once: the framework's wrapper asks for it on every audio callback.
    juce::AudioProcessorParameter* const bypassParameter { parameters.getParameter ("bypass") };
    LinkedChanges linkedChanges { parameters };
    const HeardSettings heardSettings { linkedChanges };
    // The heard-change count of the values the engine's settings were built from; none after
    // preparation, which hands the engine its settings without looking at the count.
    std::optional<uint32_t> settingsHeardAt;
    // The bed of the main output bus (unrecognised for any other set), for the audio thread.
    std::atomic<OutputLayout> busLayout { OutputLayout::stereo };
    std::atomic<bool> meterResetRequested { false };
    std::atomic<uint32_t> blocksProcessed { 0 };
    uint32_t blocksAtLastTick = 0;
    int quietTicks = quietTicksBeforeAudioCountsAsStopped;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornOrielVaultProcessor)
};
