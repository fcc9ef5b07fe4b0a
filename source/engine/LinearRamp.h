#pragma once

#include "ExactlyEqual.h"

#include <algorithm>

// A value that moves to a new target over a fixed number of samples, so a gain set once per
// block changes without a step. It eases out of its start and into its target (a smoothstep
// curve): the speed has no corner at either end, where a straight line's corners would be
// heard as a faint click on a steady tone. The value is worked out from the samples still to
// go rather than summed up step by step: copies that have gone equally far hold the same
// value, and the last sample of a glide is exactly the target.
class LinearRamp
{
public:
    // Starts at the value at once (no glide).
    void jumpTo (double value) noexcept
    {
        target = value;
        distance = 0.0;
        remaining = 0;
    }

    // Glides from where the value is now to the new target over `samples`; 0 or less jumps.
    // A target equal to the current one leaves a glide under way as it is.
    void moveTo (double value, int samples) noexcept
    {
        if (samples <= 0)
        {
            jumpTo (value);
            return;
        }
        if (exactlyEqual (value, target))
            return;
        const double from = current();
        target = value;
        remaining = samples;
        length = samples;
        distance = value - from;
    }

    // The value of the next sample.
    double next() noexcept
    {
        if (remaining > 0)
            --remaining;
        return current();
    }

    // Moves on by n samples, as n calls of next would.
    void advance (int n) noexcept { remaining = std::max (remaining - std::max (n, 0), 0); }

    // Ends a glide at its target.
    void settle() noexcept { remaining = 0; }

    bool isGliding() const noexcept { return remaining > 0; }
    double current() const noexcept
    {
        if (remaining <= 0)
            return target;
        const double u = static_cast<double> (remaining) / length;
        return target - distance * (u * u * (3.0 - 2.0 * u));
    }
    double getTarget() const noexcept { return target; }
    int getRemaining() const noexcept { return remaining; }

private:
    double target = 0.0;
    double distance = 0.0; // of the glide under way, from its start to its target
    int remaining = 0;
    int length = 1;        // samples of the glide under way
};
