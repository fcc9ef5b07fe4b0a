#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The module hosted as a DAW runs it: blocks on an audio thread of their own while the message
// thread automates parameters, saves and restores the project and lets the plug-in's timer run.
// Built with ThreadSanitizer (scripts/test.sh --sanitize thread), this is where a race between
// the host's threads inside the module shows.
TEST (HostedThreads, ProjectSavesRestoresAndAutomationWhileBlocksRun)
{
    auto plugin = hostedplugin::load (48000.0, 256);
    ASSERT_NE (plugin, nullptr) << "could not load " << hostedplugin::bundlePath();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create7point1point4());
    layout.outputBuses.add (juce::AudioChannelSet::create7point1point4());
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (12, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (running.load())
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));
            plugin->processBlock (buffer, midi);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite = true;
            ++blocks;
        }
    });
    auto waitForNextBlock = [&]
    {
        const auto seen = blocks.load();
        while (blocks.load() == seen)
            std::this_thread::yield();
    };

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
        waitForNextBlock();
    }

    running = false;
    audio.join();
    plugin->releaseResources();
    EXPECT_GT (blocks.load(), 120);
    EXPECT_FALSE (nonFinite.load());
}
