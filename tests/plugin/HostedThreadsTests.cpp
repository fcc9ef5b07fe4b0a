#include "AudioThread.h"
#include "BusLayouts.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

// The module hosted as a DAW runs it: blocks on an audio thread of their own while the message
// thread automates parameters, saves and restores the project and lets the plug-in's timer run.
// Built with ThreadSanitizer (scripts/test.sh --sanitize thread), this is where a race between
// the host's threads inside the module shows.
TEST (HostedThreads, ProjectSavesRestoresAndAutomationWhileBlocksRun)
{
    auto plugin = hostedplugin::load (48000.0, 256);
    ASSERT_NE (plugin, nullptr) << "could not load " << hostedplugin::bundlePath();
    const auto bed = juce::AudioChannelSet::create7point1point4();
    ASSERT_TRUE (plugin->setBusesLayout (inOut (bed, bed)));
    plugin->prepareToPlay (48000.0, 256);

    AudioThread audio (*plugin, 3);

    juce::MemoryBlock project;
    plugin->getStateInformation (project);
    juce::Random random (41);
    const char* const automated[] = { "masterPreDelay", "masterReverbTime", "preset", "frontDecay", "surroundPreDelayL", "dryWet" };
    for (int round = 0; round < 120; ++round)
    {
        if (round % 10 == 4)
            plugin->getStateInformation (project);
        else if (round % 10 == 9)
            plugin->setStateInformation (project.getData(), (int) project.getSize());
        else if (auto* p = hostedplugin::findParameter (*plugin, automated[round % std::size (automated)]))
            p->setValueNotifyingHost (random.nextFloat());
        // The plug-in's own timer, and whatever the host posts to the message thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        audio.waitForNextBlock();
    }

    audio.stop();
    plugin->releaseResources();
    EXPECT_GT (audio.processed(), 120);
    EXPECT_TRUE (audio.heardOnlyFiniteOutput());
}
