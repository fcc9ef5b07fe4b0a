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

// A window without a window system: placing a component on the "desktop" through it gives the
// tree a peer (so accessibility handlers exist and the screen can be looked up) without asking
// the display server for anything.
class HeadlessPeer : public juce::ComponentPeer
{
public:
    using juce::ComponentPeer::ComponentPeer;

    void* getNativeHandle() const override { return const_cast<HeadlessPeer*> (this); }
    void setVisible (bool shouldBeVisible) override { visible = shouldBeVisible; }
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
#if JUCE_MAJOR_VERSION >= 8
    // Declared by the framework from version 8 on.
    bool isShowing() const override { return visible; }
#endif
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

private:
    juce::Rectangle<int> bounds;
    bool visible = false;
};

// Stands in for the host's plug-in frame: it holds the editor and measures it through the
// editor's transform, as the framework's VST3 wrapper sizes the host's window. putOnScreen()
// gives it a headless peer at the top left of the screen.
class HostFrame : public juce::Component
{
public:
    explicit HostFrame (juce::Component& e) : editor (e) { addAndMakeVisible (editor); }
    ~HostFrame() override
    {
        removeFromDesktop();
        removeChildComponent (&editor);
    }

    void putOnScreen()
    {
        setTopLeftPosition (0, 0);
        addToDesktop (0);
    }

    juce::Rectangle<int> window() { return getLocalArea (&editor, editor.getLocalBounds()); }
    juce::Rectangle<float> shown (juce::Component& c) { return getLocalArea (&c, c.getLocalBounds().toFloat()); }

    // The wrapper's answer to a host that sets the frame to the size it was asked for.
    void takeSizeBackFromHost() { hostSetsSize (window().getWidth(), window().getHeight()); }

    // What the wrapper does when the host sets its frame's size: the frame takes it, and the
    // editor is given the frame's area in its own (transformed) units.
    void hostSetsSize (int width, int height)
    {
        setSize (width, height);
        editor.setBounds (editor.getLocalArea (this, getLocalBounds()).withPosition (0, 0));
    }

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags); }

private:
    juce::Component& editor;
};
} // namespace editortest

// One processor and the editor on it. The test thread is the message thread; the editor's
// timer is ticked by hand, and the meter snapshot is written as the audio thread would.
class EditorFixture : public ProcessorFixture
{
protected:
    std::unique_ptr<HalvornOrielVaultEditor> editor;
    // The machine's default window size, kept away from the real one; no file until a test writes it.
    juce::TemporaryFile scaleSettings { ".txt" };

    void TearDown() override { editor.reset(); }

    HalvornOrielVaultEditor& open (bool expanded = false)
    {
        editor.reset();
        processor.uiExpanded = expanded;
        editor = std::make_unique<HalvornOrielVaultEditor> (processor, scaleSettings.getFile());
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
