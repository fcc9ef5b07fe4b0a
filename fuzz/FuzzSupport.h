#pragma once

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: the framework set up once per process, and the way a target
// reports a broken invariant (a crash libFuzzer keeps, with the input that caused it).
namespace fuzzsupport
{
// The framework's message manager, which parameter trees, timers and plug-in hosting rely on,
// on the fuzzing thread. Created on first use and never shut down: libFuzzer ends the process
// with exit(), and the framework's shutdown would then run after some of its own statics are
// gone. Objects a target keeps across inputs are never destroyed either, for the same reason.
inline void initialiseFramework()
{
    [[maybe_unused]] static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
}

// An object made once and kept, reachable, until the process ends.
template <typename T>
T& kept()
{
    initialiseFramework();
    static auto* object = new T();
    return *object;
}

[[noreturn]] inline void fail (const juce::String& what)
{
    std::fprintf (stderr, "invariant broken: %s\n", what.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

inline void require (bool holds, const juce::String& what)
{
    if (! holds)
        fail (what);
}

// A value inside [start, end], never NaN or infinite.
inline bool isWithin (float value, float start, float end) { return std::isfinite (value) && value >= start && value <= end; }
} // namespace fuzzsupport
