/*
 * Gives the combo box an accessibility handler that reads the shown item's text as its value and
 * opens the popup for both the press and the show-menu action.
 */
#include "TitledComboBox.h"

#include "Accessibility.h"

namespace hvui
{
std::unique_ptr<juce::AccessibilityHandler> TitledComboBox::createAccessibilityHandler()
{
    const auto open = [this] { showPopup(); };
    return makeValueDisplayHandler (*this, juce::AccessibilityRole::comboBox, [this] { return getText(); },
                                    juce::AccessibilityActions()
                                        .addAction (juce::AccessibilityActionType::press, open)
                                        .addAction (juce::AccessibilityActionType::showMenu, open));
}
} // namespace hvui
