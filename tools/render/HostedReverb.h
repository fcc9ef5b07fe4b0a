#pragma once

#include "PresetCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// The plug-in as a DAW sees it: loaded from its VST3 bundle through the framework's hosting,
// addressed by parameter IDs and display texts only.
class HostedReverb
{
public:
    // Each returns an error message, empty on success.
    juce::String load (const juce::File& bundle);
    juce::String configure (const juce::AudioChannelSet& layout, double sampleRate, int blockSize);
    // A factory preset by name or index, else a library or user preset of `catalogue` by name.
    juce::String choosePreset (const juce::String& nameOrIndex, const PresetCatalogue& catalogue);
    juce::String setParameter (const juce::String& id, const juce::String& value);

    // Lets the plug-in's own message-thread work (preset writes, parameter links) happen.
    void settle();

    // Processes the whole buffer in place, block by block. Returns the CPU time the calling
    // thread spent in the block loop, which does nothing but hand blocks to the plug-in (and
    // report progress, when asked to).
    double process (juce::AudioBuffer<float>& audio, const std::function<void (double)>& progress);

    // A parameter's current value in display units (the leading number of its text).
    double displayValue (const juce::String& id) const;
    juce::String displayText (const juce::String& id) const;
    juce::String displayName (const juce::String& id) const; // "Dry/Wet"

    juce::AudioPluginInstance& instance() { return *plugin; }

    // The library or user preset chosen by name; empty for factory presets, which the Preset
    // control names itself.
    juce::String chosenPresetName;

private:
    juce::AudioProcessorParameter* find (const juce::String& id) const;
    juce::String setPresetValues (const EngineSettings& settings);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    int blockSize = 512;
};

// The layouts the plug-in accepts, by the names the command line uses.
juce::AudioChannelSet channelSetForName (const juce::String& name);
juce::AudioChannelSet channelSetForCount (int channels);
juce::String nameOfChannelSet (const juce::AudioChannelSet& set);
juce::String layoutNames(); // "mono, stereo, 5.1, ..."; the names --layout takes

// The reverb zone a bus channel belongs to: 0 Front, 1 Surround, 2 Rear, 3 Height, -1 LFE.
int zoneOfChannel (const juce::AudioChannelSet& set, int channel);

// The bus channel of a speaker, named as the engine's speaker table names it ("Ltf") or by the
// framework's abbreviation ("Tfl"), in any case: -1 when the layout has no such speaker.
int channelOfSpeaker (const juce::AudioChannelSet& set, const juce::String& name);
// The name the engine's speaker table gives the speaker at a bus channel ("Ltf"); the framework's
// abbreviation ("Tfl") for a layout the plug-in does not take.
juce::String engineSpeakerName (const juce::AudioChannelSet& set, int channel);
// Whether any layout has a speaker of that name.
bool isSpeakerName (const juce::String& name);
// The layout's speakers in bus order, with the framework's abbreviation where it differs:
// "L, R, C, LFE, Lss, Rss, Lrs, Rrs, Ltf (Tfl), ...".
juce::String speakerNamesOf (const juce::AudioChannelSet& set);
