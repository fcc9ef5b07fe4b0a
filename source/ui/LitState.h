#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hvui
{
// Lights or darkens a button without notifying its listeners, whether or not it is enabled.
// Framework versions disagree on a disabled button: up to 8.0.10 setToggleState changes it,
// from 8.0.11 on the change is ignored. So a button disabled by its own flag is enabled for the
// moment of the change and disabled again; nothing is touched when the state already matches.
// A button disabled through a disabled ancestor is out of reach: the kit and the editor never
// disable a component that holds buttons.
void setLit (juce::Button& button, bool lit);
} // namespace hvui
