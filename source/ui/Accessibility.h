#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace hvui
{
// An accessibility handler for a control that shows a value it does not let the user type: a
// meter, a readout, a row of choices. Its title is the component's title and its value the text
// `valueText` returns at the moment a screen reader asks.
std::unique_ptr<juce::AccessibilityHandler> makeValueDisplayHandler (juce::Component& component,
                                                                      juce::AccessibilityRole role,
                                                                      std::function<juce::String()> valueText,
                                                                      juce::AccessibilityActions actions = {});
} // namespace hvui
