#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// How long a render runs on after its input, unless told otherwise: room for the longest zone's
// tail to die away.
inline double renderTailSeconds (double longestZoneDecaySeconds) { return 1.5 * longestZoneDecaySeconds + 0.5; }

// Measures of the plug-in's impulse response (an impulse on every input channel at once):
// per channel and per zone the decay times of the wet signal, the clarity of the whole
// response in the 500 Hz to 2 kHz band, the wet level, and the correlation of the tails.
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
        double tailCorrelation = 0.0; // zones: mean over their channel pairs
        bool hasWet = false;
        std::vector<double> decayCurveDb; // Schroeder curve of the wet energy, decimated
    };

    double sampleRate = 48000.0;
    double curveStepSeconds = 0.005;
    juce::String layoutName, presetName;
    std::array<double, 4> zoneDecaySettings { 0, 0, 0, 0 };
    std::vector<Measures> channels;
    std::vector<Measures> zones;                 // only the zones present
    std::vector<std::vector<double>> tailCorrelations; // channel x channel

    static ImpulseReport measure (const juce::AudioBuffer<float>& response, const juce::AudioChannelSet& layout,
                                  double sampleRate);

    juce::String toTable() const;
    juce::String toJson() const;
    juce::Image plot (int width, int height) const;
};

const char* zoneName (int zone);
