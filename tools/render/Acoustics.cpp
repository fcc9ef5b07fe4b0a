#include "Acoustics.h"

#include "DspPrimitives.h"

#include <cmath>

namespace acoustics
{
std::vector<double> schroederCurveDb (const std::vector<double>& energy)
{
    std::vector<double> curve (energy.size(), 0.0);
    double remaining = 0.0;
    for (std::size_t i = energy.size(); i-- > 0;)
    {
        remaining += energy[i];
        curve[i] = remaining;
    }

    const double total = curve.empty() ? 0.0 : curve.front();
    for (auto& c : curve)
        c = (total > 0.0 && c > 0.0) ? 10.0 * std::log10 (c / total) : -400.0;
    return curve;
}

double decayTimeSeconds (const std::vector<double>& curveDb, double sampleRate, double upperDb, double lowerDb)
{
    std::size_t first = 0;
    while (first < curveDb.size() && curveDb[first] > upperDb)
        ++first;
    std::size_t last = first;
    while (last < curveDb.size() && curveDb[last] > lowerDb)
        ++last;
    // Near its end the curve of a cut-off response plunges whatever the decay: a fit that
    // reaches into the last tenth would measure the cut, not the room.
    if (last >= curveDb.size() * 9 / 10 || last <= first + 1 || sampleRate <= 0.0)
        return -1.0;

    // Least-squares line through (t, dB) over the range.
    const double n = static_cast<double> (last - first + 1);
    double sumT = 0.0, sumY = 0.0, sumTT = 0.0, sumTY = 0.0;
    for (std::size_t i = first; i <= last; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        sumT += t;
        sumY += curveDb[i];
        sumTT += t * t;
        sumTY += t * curveDb[i];
    }
    const double denominator = n * sumTT - sumT * sumT;
    if (denominator <= 0.0)
        return -1.0;
    const double slope = (n * sumTY - sumT * sumY) / denominator;
    return slope < 0.0 ? -60.0 / slope : -1.0;
}

std::vector<double> clarityBand (const std::vector<float>& response, double sampleRate)
{
    const auto highPass = makeHighPass (sampleRate, 500.0, butterworthQ);
    const auto lowPass = makeLowPass (sampleRate, 2000.0, butterworthQ);
    BiquadState hp, lp;

    std::vector<double> band (response.size());
    for (std::size_t i = 0; i < response.size(); ++i)
        band[i] = lp.process (lowPass, hp.process (highPass, static_cast<double> (response[i])));
    return band;
}

double c80Db (const std::vector<double>& energy, double sampleRate, std::size_t start)
{
    const auto boundary = start + static_cast<std::size_t> (std::lround (0.08 * sampleRate));
    double early = 0.0, late = 0.0;
    for (std::size_t i = start; i < energy.size(); ++i)
        (i < boundary ? early : late) += energy[i];

    if (late <= 0.0)
        return 99.0;
    if (early <= 0.0)
        return -99.0;
    return 10.0 * std::log10 (early / late);
}

double correlation (const std::vector<float>& a, const std::vector<float>& b, std::size_t start)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = start; i < a.size() && i < b.size(); ++i)
    {
        ab += static_cast<double> (a[i]) * b[i];
        aa += static_cast<double> (a[i]) * a[i];
        bb += static_cast<double> (b[i]) * b[i];
    }
    return (aa > 0.0 && bb > 0.0) ? ab / std::sqrt (aa * bb) : 0.0;
}

std::vector<double> squared (const std::vector<double>& x)
{
    std::vector<double> e (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        e[i] = x[i] * x[i];
    return e;
}

std::vector<double> squared (const std::vector<float>& x)
{
    std::vector<double> e (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        e[i] = static_cast<double> (x[i]) * x[i];
    return e;
}
} // namespace acoustics
