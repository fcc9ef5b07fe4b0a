#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Numbers as users type them and as the plug-in writes them ("12.5 ms").
namespace numbertext
{
// The number a text starts with, e.g. "12.5" of "12.5 ms".
inline juce::String leadingNumber (const juce::String& text)
{
    return text.trim().initialSectionContainingOnly ("0123456789.-+eE");
}

// The whole text is one finite number.
inline bool parse (const juce::String& text, double& value)
{
    const auto t = text.trim();
    if (t.isEmpty() || leadingNumber (t) != t)
        return false;
    value = t.getDoubleValue();
    return std::isfinite (value);
}
} // namespace numbertext
