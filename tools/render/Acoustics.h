#pragma once

#include <cstddef>
#include <vector>

// Room-acoustic measures of impulse responses: decay times by Schroeder backward integration,
// clarity C80 and tail correlation. Plain C++, so it is tested without the plug-in.
namespace acoustics
{
// Energy decay curve in dB (0 dB at the start) of a squared impulse response.
std::vector<double> schroederCurveDb (const std::vector<double>& energy);

// Reverb time from the least-squares slope of the decay curve between two levels, extrapolated
// to a 60 dB fall. Negative when the curve never reaches `lowerDb`.
double decayTimeSeconds (const std::vector<double>& curveDb, double sampleRate, double upperDb, double lowerDb);

inline double t30Seconds (const std::vector<double>& curveDb, double sampleRate) { return decayTimeSeconds (curveDb, sampleRate, -5.0, -35.0); }
inline double edtSeconds (const std::vector<double>& curveDb, double sampleRate) { return decayTimeSeconds (curveDb, sampleRate, 0.0, -10.0); }

// The response filtered to the 500 Hz to 2 kHz band (second-order high- and low-pass).
std::vector<double> clarityBand (const std::vector<float>& response, double sampleRate);

// Energy before `start + 80 ms` against energy after it, in dB, from squared samples.
// +inf-like 99 dB when there is no late energy.
double c80Db (const std::vector<double>& energy, double sampleRate, std::size_t start = 0);

// Normalised correlation at lag 0 of two signals from `start` on; 0 when either is silent.
double correlation (const std::vector<float>& a, const std::vector<float>& b, std::size_t start);

std::vector<double> squared (const std::vector<double>& x);
std::vector<double> squared (const std::vector<float>& x);
} // namespace acoustics
