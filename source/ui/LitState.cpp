/*
 * Sets a button's toggle state silently, even when the button is disabled.
 */
#include "LitState.h"

namespace hvui
{
void setLit (juce::Button& button, bool lit)
{
    if (button.getToggleState() == lit)
        return;

    const auto* parent = button.getParentComponent();
    // isEnabled() is also false under a disabled parent, which enabling the button would not
    // change.
    const bool disabledByItself = ! button.isEnabled() && (parent == nullptr || parent->isEnabled());

    if (disabledByItself)
        button.setEnabled (true);

    button.setToggleState (lit, juce::dontSendNotification);

    if (disabledByItself)
        button.setEnabled (false);
}
} // namespace hvui
