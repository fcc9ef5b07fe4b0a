#pragma once

#include "AbSlots.h"
#include "EngineSettings.h"
#include "Layout.h"
#include "MeterSnapshot.h"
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

    // The "bypass" parameter doubles as the host's bypass switch, so hosts show one bypass and
    // the framework keeps no bypass state of its own in the saved blob.
    juce::AudioProcessorParameter* getBypassParameter() const override;

    EngineSettings buildEngineSettings() const;
    static OutputLayout layoutForChannelSet (const juce::AudioChannelSet& set);

    void requestMeterReset();
    void publishMeters();

    // Factory presets: written into the parameters by the timer when "preset" changes.
    void applyFactoryPreset (int index);
    bool presetMatchesParameters (int index) const;
    // The one way the processor writes a parameter from the message thread.
    void setParameterValue (const juce::String& id, float value);

    // The zone link and the surround pre-delay link, run by the timer after preset tracking.
    void applyZoneLink();
    void followSurroundPreDelayLink();

    // A/B recall from the editor's top bar; keeps the timer from taking the recall for user moves.
    void selectAbSlot (int index);

    // One 33 ms tick: preset tracking, then the links.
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
    static constexpr double tailLengthSeconds = 12.5;

private:
    float rawValue (const char* id) const;
    bool trackPreset();
    void rememberLinkedValues();

    std::atomic<bool> applyingPreset { false };
    std::atomic<bool> meterResetRequested { false };
    int32_t lastPresetIndex = 0;
    float lastMasterPreDelay = 0.0f;
    float lastMasterReverbTime = 0.0f;
    float lastSurroundPreDelayL = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornOrielVaultProcessor)
};
