#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Parameters that came after projects, A/B slots and user presets were first saved. A new
// instance starts each at its parameter's default; a saved project, slot or preset that holds no
// value for it loads the value that sounds as it did when it was saved, before the parameter
// existed. (Any other parameter a project lacks takes its default, as the framework sets it:
// every version saves all of those.)
struct AddedParameter
{
    const char* id;
    float valueWhenAbsent; // in the parameter's units
};

inline constexpr AddedParameter addedParameters[] = {
    { "spread", 0.0f },    // the zoned design: each zone's network hears only its own speakers
    { "diffusion", 0.0f }, // no diffusion inside the late networks
};

// The value a saved project, slot or preset without `id` loads for it; none for parameters
// every saved state holds.
inline std::optional<float> valueWhenAbsent (const juce::String& id)
{
    for (const auto& added : addedParameters)
        if (id == added.id)
            return added.valueWhenAbsent;
    return std::nullopt;
}
