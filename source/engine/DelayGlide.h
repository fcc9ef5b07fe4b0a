#pragma once

#include "DspPrimitives.h"

#include <cmath>

// How a delay length moves to a new setting while audio plays: two one-pole stages in a row,
// the second limited in speed. The speed of the delay (the pitch bend) thus changes smoothly
// even when the setting arrives as a staircase of one value per block, a large change bends the
// pitch by a bounded amount instead of sweeping through the memory in a few samples, and the
// last step lands exactly on the target, so a glide ends in the very state a jump leaves.
struct DelayGlide
{
    double coefficient = 1.0; // share of the remaining distance covered per sample, per stage
    double maxStep = 1.0;     // per sample, in the glided value's own unit
    double snapDistance = 1e-7;

    static DelayGlide make (double sampleRate, double stageSeconds, double maxStep, double snapDistance) noexcept
    {
        DelayGlide g;
        g.coefficient = 1.0 - std::exp (-1.0 / (stageSeconds * sampleRate));
        g.maxStep = maxStep;
        g.snapDistance = snapDistance;
        return g;
    }

    // One sample: `eased` follows the target, `value` (the one heard) follows `eased`.
    void step (double& eased, double& value, double target) const noexcept
    {
        eased += (target - eased) * coefficient;
        if (std::fabs (target - eased) <= snapDistance)
            eased = target;
        value += safeClamp ((eased - value) * coefficient, -maxStep, maxStep);
        if (eased == target && std::fabs (target - value) <= snapDistance)
            value = target;
    }
};

// Third-order Lagrange interpolation between four neighbours of a power-of-two float memory,
// for reads whose position moves from sample to sample: the linear read's level and phase
// error would then sweep with the fraction and ring as a tone of its own.
// `position` is at least 1 and the two samples after its whole part must already be written.
inline double readCubic (const float* buffer, int mask, double position) noexcept
{
    const double whole = std::floor (position);
    const double t = position - whole;
    const int i = static_cast<int> (whole);
    const double xm1 = buffer[(i - 1) & mask];
    const double x0 = buffer[i & mask];
    const double x1 = buffer[(i + 1) & mask];
    const double x2 = buffer[(i + 2) & mask];
    const double tp1 = t + 1.0, tm1 = t - 1.0, tm2 = t - 2.0;
    return -t * tm1 * tm2 / 6.0 * xm1 + tp1 * tm1 * tm2 / 2.0 * x0 - tp1 * t * tm2 / 2.0 * x1 + tp1 * t * tm1 / 6.0 * x2;
}
