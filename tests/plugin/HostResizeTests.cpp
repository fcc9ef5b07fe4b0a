// The plug-in's window in a host whose frame edge resizes it: the built VST3's editor view
// embedded in the framework's host window, as a DAW shows it.

#include "HostedPlugin.h"
#include "StateBlobs.h"
#include "WindowScale.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
void runMessageThread (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// The scale the plug-in saves with the project (100 % when it saves none).
float rememberedScale (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    if (auto xml = juce::parseXML (stateblobs::xmlText (hostedplugin::componentState (state))))
        return (float) xml->getDoubleAttribute ("uiScale", 1.0);
    return -1.0f;
}

// The machine's default for new windows is the plug-in's own file: whatever it held before the
// test is put back afterwards.
class KeptMachineDefault
{
public:
    KeptMachineDefault()
    {
        if (file.existsAsFile())
            before = file.loadFileAsString();
        file.deleteFile();
    }
    ~KeptMachineDefault()
    {
        if (before.has_value())
            file.replaceWithText (*before);
        else
            file.deleteFile();
    }

    const juce::File file = windowscale::machineSettingsFile();

private:
    std::optional<juce::String> before;
};

class HostedWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = hostedplugin::load();
        ASSERT_NE (plugin, nullptr) << "could not load " << hostedplugin::bundlePath();
        window.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        window->addToDesktop (0);
        window->setVisible (true);
        runMessageThread (200);
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
    }

    // The user drags the host's frame: the host asks the plug-in which size it can take, sets
    // its frame to that and tells the plug-in.
    juce::Rectangle<int> dragFrameTo (int width, int height)
    {
        window->setSize (width, height);
        runMessageThread (50);
        return window->getLocalBounds();
    }

    // The size the plug-in itself reports for its view, which a host reads when it shows the
    // window again: what is drawn.
    juce::Rectangle<int> drawn()
    {
        window->setVisible (false);
        window->setVisible (true);
        runMessageThread (50);
        return window->getLocalBounds();
    }

    KeptMachineDefault machineDefault;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};
} // namespace

// Compact view, 1292 x 456 at 100 %; then the host's display scale of 1.5 on top.
TEST_F (HostedWindow, FrameEdgeResizesWithinTheLimitsAspectKeptAndIsRemembered)
{
    EXPECT_EQ (window->getLocalBounds(), juce::Rectangle<int> (1292, 456));

    struct Case
    {
        const char* what;
        float hostScale;
        int askedWidth, askedHeight;
        int width, height;
        float scale;
    };
    const Case cases[] {
        { "150 %", 1.0f, 1938, 684, 1938, 684, 1.5f },
        { "too wide: the height decides", 1.0f, 1938, 500, 1417, 500, 500.0f / 456.0f },
        { "beyond 200 %", 1.0f, 5000, 3000, 2584, 912, 2.0f },
        { "below 75 %", 1.0f, 300, 200, 969, 342, 0.75f },
        { "beyond 200 % on a host scale of 1.5", 1.5f, 5000, 3000, 3876, 1368, 2.0f },
        { "125 % on a host scale of 1.5", 1.5f, 2423, 855, 2423, 855, 1.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        window->setScaleFactor (c.hostScale);
        runMessageThread (50);

        // The wrapper checks a proposed size in whole units of the window as it was shown, so the
        // frame lands within one such unit (and a pixel of rounding) of the exact size.
        const auto slack = c.hostScale * rememberedScale (*plugin) + 1.0f;
        const auto frame = dragFrameTo (c.askedWidth, c.askedHeight);
        EXPECT_NEAR (frame.getWidth(), c.width, slack);
        EXPECT_NEAR (frame.getHeight(), c.height, slack);
        EXPECT_NEAR (rememberedScale (*plugin), c.scale, slack / (float) c.height * c.scale);
        EXPECT_GE (rememberedScale (*plugin), 0.75f);
        EXPECT_LE (rememberedScale (*plugin), 2.0f);

        // Drawn at the frame's size: neither stretched nor cut.
        const auto view = drawn();
        EXPECT_NEAR (view.getWidth(), frame.getWidth(), 1);
        EXPECT_NEAR (view.getHeight(), frame.getHeight(), 1);
    }

    // Once the frame stands still, the last size is also the default for new windows.
    const auto last = rememberedScale (*plugin);
    runMessageThread (800);
    EXPECT_NEAR (windowscale::readDefaultScale (machineDefault.file), last, 1.0e-5f);

    // A new window on the same instance, in a host without a display scale, opens at the size the
    // frame left it.
    window.reset();
    window.reset (plugin->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    window->addToDesktop (0);
    window->setVisible (true);
    runMessageThread (200);
    const auto reopened = drawn();
    EXPECT_NEAR (reopened.getWidth(), 1292.0f * last, 1.0f);
    EXPECT_NEAR (reopened.getHeight(), 456.0f * last, 1.0f);
}
