/*
 * Stores a component's colour role as a string property and reads it back as an enum; matching is
 * exact and case-sensitive.
 */
#include "ColourRole.h"

namespace hvui
{
Role roleOf (const juce::Component& component)
{
    const auto value = component.getProperties()[roleProperty].toString();

    if (value == "accent")
        return Role::accent;

    if (value == "danger")
        return Role::danger;

    return Role::ink;
}

void setRole (juce::Component& component, const juce::String& role)
{
    component.getProperties().set (roleProperty, role);
}
} // namespace hvui
