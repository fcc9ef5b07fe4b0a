#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// How long a render runs on after its input, unless told otherwise: room for the longest zone's
// tail to die away.
inline double renderTailSeconds (double longestZoneDecaySeconds) { return 1.5 * longestZoneDecaySeconds + 0.5; }

// Measures of the plug-in's impulse response (an impulse on every input channel at once, or on
// one): per channel and per zone the decay times of the wet signal, the clarity of the whole
// response in the 500 Hz to 2 kHz band, the wet level and the correlation of the tails; per
// channel how alike its tail is to the others', how smooth its late spectrum is and how soon
// its tail is dense.
struct ImpulseReport
{
    struct Measures
    {
        juce::String name;     // the framework's abbreviation ("Tfl"), or the zone's name
        juce::String speaker;  // channels: as the engine's speaker table names it ("Ltf")
        int zone = 0;          // 0..3, -1 for the LFE
        double t30 = -1.0;     // s, < 0 when not measurable
        double edt = -1.0;     // s
        double t30Mid = -1.0;  // s, in the 500 Hz to 2 kHz band
        double c80 = 0.0;      // dB
        double wetDb = -200.0; // wet energy against the impulse, dB
        double tailCorrelation = 0.0; // zones: mean over their channel pairs, at lag 0
        // Channels; each < 0 when not measurable.
        double maxTailCorrelation = -1.0; // largest peak tail correlation with another reverb channel
        double rippleDb = -1.0;           // of the late spectrum
        double sharePercent = -1.0;       // of late-spectrum bins 10 dB above their neighbourhood
        double echoDensitySeconds = -1.0; // after the wet onset, to an echo density of 0.95
        bool hasWet = false;
        std::vector<double> decayCurveDb; // Schroeder curve of the wet energy, decimated
    };

    double sampleRate = 48000.0;
    double curveStepSeconds = 0.005;
    juce::String layoutName, presetName;
    juce::String sourceSpeaker; // the one channel the impulse went into; empty: every channel
    // For the correlation picture's title: the preset the render started from (presetName reads
    // "Custom" once a setting moved away from it) and the settings in force worth naming.
    juce::String startingPreset, settingsText;
    std::array<double, 4> zoneDecaySettings { 0, 0, 0, 0 };
    std::vector<Measures> channels;
    std::vector<Measures> zones;                 // only the zones present
    std::vector<std::vector<double>> tailCorrelations; // channel x channel, lag 0
    // Channel x channel, the largest within 20 ms of lag, over the tail (from 100 ms) and over
    // the first 100 ms; < 0 for the LFE and silent channels.
    std::vector<std::vector<double>> peakTailCorrelations, peakEarlyCorrelations;

    // The speakers' tail figures (correlations, late spectrum, echo density) cost several times
    // what the decay, clarity and level figures cost; a caller that reads only those can skip them.
    enum class Figures { decayAndClarity, all };

    static ImpulseReport measure (const juce::AudioBuffer<float>& response, const juce::AudioChannelSet& layout,
                                  double sampleRate, Figures figures = Figures::all);

    juce::String toTable() const;
    juce::String toJson() const;
    juce::Image plot (int width, int height) const;

    // The channels the correlation picture shows, grouped by zone in bus order: the reverb
    // speakers whose tails are live. With fewer than two there is no matrix to draw.
    std::vector<size_t> correlatedChannels() const;
    // The tail correlation matrix of those channels as a grid, each cell shaded from 0 (light)
    // to 1 (dark) with its value printed, under a title naming the render.
    juce::Image correlationPicture (int width, int height) const;
};

const char* zoneName (int zone);
