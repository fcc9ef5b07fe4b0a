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
        juce::String name;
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
};

const char* zoneName (int zone);
