#include "Menus.h"

namespace hvui
{
juce::PopupMenu::Options menuOptions (juce::Component& target, juce::Component& window, int selectedId)
{
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&target)
                       .withParentComponent (&window)
                       .withMinimumWidth (target.getWidth());
    return selectedId != 0 ? options.withInitiallySelectedItem (selectedId) : options;
}

void showMenu (juce::PopupMenu menu, juce::Component& target, juce::Component& window, std::function<void (int)> chosen,
               int selectedId)
{
    // A menu draws with the look-and-feel it is given, not with its target's.
    menu.setLookAndFeel (&window.getLookAndFeel());
    menu.showMenuAsync (menuOptions (target, window, selectedId), std::move (chosen));
}
} // namespace hvui
