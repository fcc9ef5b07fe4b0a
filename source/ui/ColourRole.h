#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hvui
{
// A control's colour role lives in its component properties under "agRole", so any framework
// button can carry one without a kit subclass.
inline const juce::Identifier roleProperty { "agRole" };

enum class Role
{
    ink,
    accent,
    danger
};

// Missing or unknown role strings read as ink.
Role roleOf (const juce::Component& component);

void setRole (juce::Component& component, const juce::String& role);

// Accent and danger both light up in the accent colour when on.
inline bool isAccentLike (Role role) noexcept { return role != Role::ink; }
} // namespace hvui
