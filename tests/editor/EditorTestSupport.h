#pragma once

#include "ComponentImages.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace editortest
{
inline const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
inline const juce::String emDash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));

using componentimages::render;
inline int distance (juce::Colour a, juce::Colour b) { return componentimages::channelDistance (a, b); }
} // namespace editortest

// One processor and the editor on it. The test thread is the message thread; the editor's
// timer is ticked by hand, and the meter snapshot is written as the audio thread would.
class EditorFixture : public ProcessorFixture
{
protected:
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

    void tickEditor() { editor->timerCallback(); }

    // A real click: posted to the button and delivered by the message loop, so a disabled
    // button ignores it and the button's own toggling rules apply.
    void click (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // The painted text whose area starts at (x, y), if any.
    std::optional<PaintedText> textAt (float x, float y)
    {
        for (auto& t : editor->paintedTexts())
            if (std::abs (t.area.getX() - x) < 0.01f && std::abs (t.area.getY() - y) < 0.01f)
                return t;
        return std::nullopt;
    }
};
