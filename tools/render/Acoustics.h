#pragma once

#include <cstddef>
#include <vector>

// Room-acoustic measures of impulse responses: decay times by Schroeder backward integration,
// clarity C80, how alike the speakers' tails are, how smooth a late spectrum is and how soon a
// tail is dense. Plain C++, so it is tested, and the engine's tests use it, without the plug-in.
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

// ---- How alike the speakers are

// A channel-by-channel table, symmetric; entries < 0 where either channel is silent.
using CorrelationMatrix = std::vector<std::vector<double>>;

// The largest |normalised cross-correlation| of every pair of signals over the samples
// [begin, end), within +-maxLag samples of lag:
//     rho = max over |k| <= maxLag of |sum a(n) b(n + k)| / sqrt (sum a^2 * sum b^2),
// both signals taken as zero outside the range, so a copy delayed by up to `maxLag` reads 1.
// 1 on the diagonal of a live signal.
CorrelationMatrix peakCorrelations (const std::vector<std::vector<float>>& signals, std::size_t begin,
                                    std::size_t end, std::size_t maxLag);

constexpr double correlationLagSeconds = 0.02; // lags within which two speakers count as alike
// The tail starts 100 ms after the impulse, past the early reflections and every pre-delay.
constexpr double tailStartSeconds = 0.1;

// From 100 ms after the impulse at `impulseAt` to the end, within 20 ms of lag.
CorrelationMatrix tailCorrelations (const std::vector<std::vector<float>>& signals, double sampleRate,
                                    std::size_t impulseAt = 0);
// Over the first 100 ms after the impulse, within 20 ms of lag.
CorrelationMatrix earlyCorrelations (const std::vector<std::vector<float>>& signals, double sampleRate,
                                     std::size_t impulseAt = 0);

// ---- Tail quality

// Where a response starts: its first sample above 1 % of its peak magnitude; the response's
// length when it is silent.
std::size_t onsetOf (const std::vector<float>& response);

// How far a late spectrum departs from that of a diffuse tail. From 50 ms after the onset, for
// 0.6 T20 (held between 0.15 and 0.5 s): the decay removed by a line fitted to the log RMS of
// 10 ms frames, a Hann window, the magnitude spectrum in dB from 300 Hz to 6 kHz, each bin taken
// against the local level (the running median over a third of an octave around it, raised by
// the 1.59 dB a Rayleigh magnitude's RMS lies above its median). Decaying Gaussian noise gives a
// ripple of about 5.6 dB and a share of about 0.005 %; resolved modes give more of both.
struct LateSpectrum
{
    double rippleDb = -1.0;     // standard deviation of the bins' levels; < 0 when not measurable
    double sharePercent = -1.0; // bins more than 10 dB above the local level
};

LateSpectrum lateSpectrum (const std::vector<float>& response, double sampleRate, std::size_t onset);

// Normalised echo density (Abel and Huang) over the first second after the onset, one value a
// millisecond: the share of a 20 ms Hann window's samples whose magnitude exceeds the window's
// standard deviation, divided by the share Gaussian noise gives (erfc (1/sqrt 2)), so that a
// diffuse tail reads about 1 and sparse echoes read less.
std::vector<double> echoDensityProfile (const std::vector<float>& response, double sampleRate, std::size_t onset);
constexpr double echoDensityStepSeconds = 0.001;

// Seconds after the onset at which the echo density first reaches `level`; < 0 when it does not
// within the first second.
double echoDensitySeconds (const std::vector<float>& response, double sampleRate, std::size_t onset, double level = 0.95);
} // namespace acoustics
