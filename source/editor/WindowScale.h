#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// How large the window is drawn: the user's scale of the designed size, its limits, the fit to a
// screen, and the machine-wide default kept in a small settings file.
namespace windowscale
{
// The sizes the SIZE menu offers, as factors of the designed size.
inline constexpr std::array<float, 7> steps { 0.75f, 0.9f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };
inline constexpr float smallest = 0.75f;
inline constexpr float largest = 2.0f;

// A window that must shrink to fit its screen never goes below this, however small the screen.
inline constexpr float smallestFitted = 0.5f;

// A corner drag ends this close to a listed step lands on the step, so 100 % is easy to find again.
inline constexpr float snapDistance = 0.02f;

// Into 75..200 %; anything that is not a number becomes 100 %.
float limited (float scale);

// A dragged scale, limited and pulled onto a listed step when it is within snapDistance of one.
float snappedToStep (float scale);

// The menu's text for a scale: "75 %", "125 %".
juce::String percentText (float scale);

// The largest scale at most `wanted` at which the window fits the screen's usable area, given
// the window's current bounds on that screen at scale `current`. Never below smallestFitted.
float fittedToArea (float wanted, float current, juce::Rectangle<int> windowOnScreen, juce::Rectangle<int> usableArea);

// The machine-wide default: <user application data>/Halvorn/Oriel Vault/window-scale.txt.
juce::File machineSettingsFile();

// The scale a settings text names: one number, 0.75 to 2. Anything else names none.
std::optional<float> parseScale (const juce::String& text);

// The default scale for a new window: the file's scale, or 1 (100 %) for any fault.
float readDefaultScale (const juce::File& file);

// Stores the scale as the default for new windows. Called on the message thread after the user
// picked a size; false when the file could not be written.
bool writeDefaultScale (const juce::File& file, float scale);
} // namespace windowscale
