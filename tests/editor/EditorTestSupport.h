#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace editortest
{
inline const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
inline const juce::String emDash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));

// Paints a component and its children at 1:1 into an image; no window is needed.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}
} // namespace editortest

// One processor and the editor on it. The test thread is the message thread; the editor's
// timer is ticked by hand, and the meter snapshot is written as the audio thread would.
class EditorFixture : public ::testing::Test
{
protected:
    HalvornOrielVaultProcessor processor;
    std::unique_ptr<HalvornOrielVaultEditor> editor;

    void TearDown() override { editor.reset(); }

    HalvornOrielVaultEditor& open (bool expanded = false)
    {
        editor.reset();
        processor.uiExpanded = expanded;
        editor = std::make_unique<HalvornOrielVaultEditor> (processor);
        return *editor;
    }

    void publishLayout (OutputLayout layout)
    {
        processor.meters.layoutCode.store (static_cast<int32_t> (layout));
        processor.meters.channelCount.store (channelCountForLayout (layout));
    }

    void tick() { editor->timerCallback(); }

    // A real click: posted to the button and delivered by the message loop, so a disabled
    // button ignores it and the button's own toggling rules apply.
    void click (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        if (p == nullptr)
            ADD_FAILURE() << "no parameter " << id;
        return *p;
    }

    void set (const juce::String& id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }
    float get (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // The painted text whose area starts at (x, y), if any.
    std::optional<PaintedText> textAt (float x, float y)
    {
        for (auto& t : editor->paintedTexts())
            if (std::abs (t.area.getX() - x) < 0.01f && std::abs (t.area.getY() - y) < 0.01f)
                return t;
        return std::nullopt;
    }
};
