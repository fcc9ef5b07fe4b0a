#pragma once

#include <juce_core/juce_core.h>

// What the command line asks the renderer to do.
struct RenderOptions
{
    enum class Source { file, impulse, noise, sweep };

    Source source = Source::impulse;
    juce::File inputFile;
    double sourceSeconds = 0.0;      // length of a generated noise burst or sweep
    juce::String sourceSpeaker;      // the one speaker a generated signal goes into; empty: all
    juce::String layoutName;         // empty: from the input file's channel count
    double sampleRate = 0.0;         // 0: the file's rate, or 48000 for generated signals
    int blockSize = 512;
    juce::String preset;             // empty: the plug-in's current (default) preset
    juce::File presetFolder;         // the user's presets; none: where the plug-in keeps them
    bool listPresets = false;        // print every preset that can be loaded, and stop
    juce::StringPairArray overrides; // parameter ID -> value in display units, in given order
    juce::StringArray overrideOrder;
    double tailSeconds = -1.0;       // < 0: long enough for the longest zone decay
    juce::File output;
    juce::File plugin;
    bool report = false;
    bool timing = false;             // print the CPU time spent in the plug-in's processing
    bool quiet = false;
    bool help = false;
    bool version = false;            // print the renderer's version, and stop
};

// Parses the arguments (without the program name). Returns an error message, empty on success.
juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& options);

juce::String renderUsage();

// "oriel-render MAJOR.MINOR.PATCH": the release this renderer was built for, from VERSION.
juce::String renderVersion();
