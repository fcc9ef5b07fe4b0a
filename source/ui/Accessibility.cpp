/*
 * Wraps a caller's callback as read-only accessible text, which a new handler owns and queries
 * afresh each time the value is asked for.
 */
#include "Accessibility.h"

namespace hvui
{
namespace
{
class ValueText : public juce::AccessibilityTextValueInterface
{
public:
    explicit ValueText (std::function<juce::String()> textIn) : text (std::move (textIn)) {}

    bool isReadOnly() const override { return true; }
    // Calling an empty std::function would throw, so a missing callback reads as empty text.
    juce::String getCurrentValueAsString() const override { return text != nullptr ? text() : juce::String(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> text;
};
} // namespace

// The handler keeps the callback, so whatever it captures must outlive the handler.
std::unique_ptr<juce::AccessibilityHandler> makeValueDisplayHandler (juce::Component& component,
                                                                      juce::AccessibilityRole role,
                                                                      std::function<juce::String()> valueText,
                                                                      juce::AccessibilityActions actions)
{
    return std::make_unique<juce::AccessibilityHandler> (
        component, role, std::move (actions),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ValueText> (std::move (valueText)) });
}
} // namespace hvui
