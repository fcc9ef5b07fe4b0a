#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace hvui
{
// How the kit opens a menu for a control of a window: in the window's look-and-feel, as a child
// of the window under the control. So the menu is drawn at the window's scale and never leaves
// the window: where it is taller than the window allows, the framework gives it columns or lets
// it scroll. The item `selectedId` (if any, and at the menu's top level) starts highlighted.
juce::PopupMenu::Options menuOptions (juce::Component& target, juce::Component& window, int selectedId = 0);

// Opens the menu with those options; `chosen` gets the chosen item's ID, or 0 when the menu is
// dismissed.
void showMenu (juce::PopupMenu menu, juce::Component& target, juce::Component& window, std::function<void (int)> chosen,
               int selectedId = 0);
} // namespace hvui
