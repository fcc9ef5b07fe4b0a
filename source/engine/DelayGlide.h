#pragma once

#include "DoublePair.h"
#include "DspPrimitives.h"
#include "ExactlyEqual.h"

#include <cmath>

// How a delay length moves to a new setting while audio plays: two one-pole stages in a row,
// each limited in speed. The speed of the delay (the pitch bend) thus changes smoothly even
// when the setting arrives as a staircase of one value per block, a large change bends the
// pitch by a bounded amount instead of sweeping through the memory in a few samples, and the
// last step lands exactly on the target, so a glide ends in the very state a jump leaves.
// The first stage's limit matters when a new setting arrives while a long glide is under way:
// unlimited, it would swing past the heard value within a few samples and turn the pitch bend
// round from up to down at once, a click; limited, it turns the bend round over some 10 ms.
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
        eased += safeClamp ((target - eased) * coefficient, -maxStep, maxStep);
        if (std::fabs (target - eased) <= snapDistance)
            eased = target;
        value += safeClamp ((eased - value) * coefficient, -maxStep, maxStep);
        if (exactlyEqual (eased, target) && std::fabs (target - value) <= snapDistance)
            value = target;
    }
};

// A glide and the state its owner keeps for it, so that several owners' glides can be stepped
// side by side.
struct GlideLane
{
    const DelayGlide* glide;
    double* eased;
    double* value;
    double target;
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
    const double c1 = x1 - xm1 * (1.0 / 3.0) - x0 * 0.5 - x2 * (1.0 / 6.0);
    const double c2 = (xm1 + x1) * 0.5 - x0;
    const double c3 = (x2 - xm1) * (1.0 / 6.0) + (x0 - x1) * 0.5;
    return ((c3 * t + c2) * t + c1) * t + x0;
}

// The wrap guard (see FloatRing) a memory read by readCubicPair must hold, kept up to date.
inline constexpr int cubicPairGuard = 3;

// The same for two reads side by side (two memories, or one twice); positions are not negative
// and at most the ring size. The four neighbours come in one straight load from the masked
// first one, running into the guard: exactly the samples the masked single reads take.
inline DoublePair readCubicPair (const float* buffer0, const float* buffer1, int mask, DoublePair position) noexcept
{
    const IntPair whole = position.truncate();
    const DoublePair t = position - DoublePair::fromInts (whole);
    const IntPair first = (whole + -1) & mask;
    DoublePair x[4]; // the neighbours at -1, 0, 1 and 2
    uint32_t first0, first1;
    first.nonNegativeLanes (first0, first1);
    DoublePair::loadFourNeighbours (buffer0 + first0, buffer1 + first1, x);
    const DoublePair xm1 = x[0], x0 = x[1], x1 = x[2], x2 = x[3];
    const DoublePair half (0.5), third (1.0 / 3.0), sixth (1.0 / 6.0);
    const DoublePair c1 = x1 - xm1 * third - x0 * half - x2 * sixth;
    const DoublePair c2 = (xm1 + x1) * half - x0;
    const DoublePair c3 = (x2 - xm1) * sixth + (x0 - x1) * half;
    return ((c3 * t + c2) * t + c1) * t + x0;
}
