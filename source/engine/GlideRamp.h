#pragma once

#include "ExactlyEqual.h"

#include <algorithm>

// A value that moves to a new target over a fixed number of samples, so a gain set once per
// block changes without a step. The path is a cubic that eases into its target and leaves its
// start at the speed the value already had: a glide from rest eases out of it (a smoothstep),
// and a new target that arrives while a glide is under way bends the path without a corner.
// A corner in the path of a gain, heard as a faint click on a steady tone, would come with
// every automation point. The value stays within the span of its last two targets and the
// value it came from (its start speed is lessened as far as that needs), so a value carried on
// by its speed never leaves the range its owner set. It is worked out from the samples still
// to go rather than summed up step by step: copies that have gone equally far hold the same
// value, and the last sample of a glide is exactly the target.
class GlideRamp
{
public:
    // Starts at the value at once (no glide).
    void jumpTo (double value) noexcept
    {
        target = lowest = highest = value;
        distance = 0.0;
        startSpeed = 0.0;
        remaining = 0;
    }

    // Glides from where the value is now, at the speed it has, to the new target over
    // `samples`; 0 or less jumps. A target equal to the current one leaves a glide under way
    // as it is.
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
        const double speed = currentSpeed();
        lowest = std::min ({ from, target, value });
        highest = std::max ({ from, target, value });
        target = value;
        remaining = samples;
        length = samples;
        distance = value - from;
        startSpeed = speedKeptInside (from, speed * samples);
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
        const double path = pathAt (static_cast<double> (remaining) / length);
        return exactlyEqual (startSpeed, 0.0) ? path : std::clamp (path, lowest, highest);
    }
    double getTarget() const noexcept { return target; }
    int getRemaining() const noexcept { return remaining; }

private:
    // The glide's path at w, which runs from 1 at the start to 0 at the target. The start
    // speed's share fades as (1 - w) w^2, which leaves the start at that speed and arrives at
    // rest.
    double pathAt (double w) const noexcept
    {
        const double eased = target - distance * (w * w * (3.0 - 2.0 * w));
        return exactlyEqual (startSpeed, 0.0) ? eased : eased + startSpeed * ((1.0 - w) * w * w);
    }

    // The start speed (per glide length), scaled down as far as needed for the path from `from`
    // to keep to [lowest, highest]: a path held at the edge instead would turn a corner there.
    // The path has one turning point inside the glide, where 6 d u + m (1 - 3 u) = 0.
    double speedKeptInside (double from, double speed) const noexcept
    {
        auto keepsInside = [&] (double m) {
            const double denominator = 3.0 * m - 6.0 * distance;
            const double u = exactlyEqual (denominator, 0.0) ? 0.0 : m / denominator;
            if (! (u > 0.0 && u < 1.0))
                return true; // no turn: the path runs straight from `from` to the target
            const double w = 1.0 - u;
            const double turn = from + distance * (u * u * (3.0 - 2.0 * u)) + m * (u * w * w);
            return turn >= lowest && turn <= highest;
        };
        if (keepsInside (speed))
            return speed;
        double kept = 0.0, refused = 1.0; // shares of the speed, halved in between
        for (int i = 0; i < 16; ++i)
        {
            const double share = 0.5 * (kept + refused);
            (keepsInside (speed * share) ? kept : refused) = share;
        }
        return speed * kept;
    }

    // Per sample, of the value current() gives.
    double currentSpeed() const noexcept
    {
        if (remaining <= 0)
            return 0.0;
        const double w = static_cast<double> (remaining) / length;
        const double u = 1.0 - w;
        const double path = pathAt (w);
        if (path < lowest || path > highest)
            return 0.0; // held at the edge of its range
        return (distance * 6.0 * u * w + startSpeed * w * (1.0 - 3.0 * u)) / length;
    }

    double target = 0.0;
    double distance = 0.0;   // of the glide under way, from its start to its target
    double startSpeed = 0.0; // of the glide under way, per glide length (per sample times length)
    double lowest = 0.0, highest = 0.0; // the span the value keeps to
    int remaining = 0;
    int length = 1;          // samples of the glide under way
};
