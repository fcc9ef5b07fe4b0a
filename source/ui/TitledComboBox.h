#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hvui
{
// A combo box that a screen reader names by its title (the parameter it sets) and whose value is
// the item shown; the framework's own box offers the shown item as its name.
class TitledComboBox : public juce::ComboBox
{
public:
    TitledComboBox() = default;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitledComboBox)
};
} // namespace hvui
