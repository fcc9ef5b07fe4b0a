#include "BusLayouts.h"
#include "PresetLibrary.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The audio thread and the message thread at once, as in a host: blocks are processed without
// pause on a thread of their own while the message thread does everything it does in a session.
// Every value that crosses between the two must do so through the parameters' atomics, the meter
// snapshot or the reset flag; built with ThreadSanitizer (scripts/test.sh --sanitize thread),
// this test is where a race between them shows.
namespace
{
class AudioThread
{
public:
    explicit AudioThread (HalvornOrielVaultProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Returns once at least one more block has been processed, so each step of the message
    // thread overlaps a block.
    void waitForNextBlock() const
    {
        const auto seen = blocks.load();
        while (blocks.load() == seen && running.load())
            std::this_thread::yield();
    }

    int processed() const { return blocks.load(); }
    bool heardOnlyFiniteOutput() const { return ! nonFinite.load(); }

private:
    void run()
    {
        const auto channels = processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> buffer (channels, 256);
        juce::MidiBuffer midi;
        juce::Random random (11);
        while (running.load())
        {
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite = true;
            ++blocks;
        }
    }

    HalvornOrielVaultProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };
    std::thread thread;
};

std::vector<float> normalisedValues (HalvornOrielVaultProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}
} // namespace

TEST (AudioAndMessageThreads, EverySessionActionWhileBlocksRun)
{
    HalvornOrielVaultProcessor processor;
    const auto bed = juce::AudioChannelSet::create7point1point4();
    ASSERT_TRUE (processor.setBusesLayout (inOut (bed, bed)));
    processor.prepareToPlay (48000.0, 256);

    const auto& library = libraryPresets();
    ASSERT_FALSE (library.empty());
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    AudioThread audio (processor);
    juce::Random random (37);
    auto move = [&] (const char* id, float normalised) { processor.parameters.getParameter (id)->setValueNotifyingHost (normalised); };

    for (int round = 0; round < 240; ++round)
    {
        switch (round % 12)
        {
            case 0: move ("masterPreDelay", random.nextFloat()); break;
            case 1: move ("masterReverbTime", random.nextFloat()); break;
            case 2: processor.setParameterValue ("preset", (float) random.nextInt (5)); break;
            case 3: move ("surroundPreDelayL", random.nextFloat()); break;
            case 4: processor.selectAbSlot (round / 12 % 2); break;
            case 5: processor.copyAbSlotToOther(); break;
            case 6:
            {
                const auto& preset = library[(size_t) random.nextInt ((int) library.size())];
                processor.loadPreset ({ preset.name, preset.category, "library", preset.settings });
                break;
            }
            case 7: processor.getStateInformation (saved); break;
            case 8: processor.setStateInformation (saved.getData(), (int) saved.getSize()); break;
            case 9:
                // The window's timer: what it shows of the audio, and the meter reset it asks for.
                (void) processor.meters.c80Db.load();
                (void) processor.meters.zoneWetPercent[2].load();
                (void) processor.presetMatchesParameters (random.nextInt (5));
                processor.requestMeterReset();
                break;
            case 10: move ("zoneLink", random.nextBool() ? 1.0f : 0.0f); break;
            default: move ("frontDecay", random.nextFloat()); break;
        }
        processor.timerCallback();
        audio.waitForNextBlock();
    }

    // The last project restored while blocks run is what the processor holds, and saves, once
    // they have heard it.
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = normalisedValues (processor);
    for (int i = 0; i < 4; ++i)
    {
        audio.waitForNextBlock();
        processor.timerCallback();
    }
    audio.stop();

    EXPECT_GT (audio.processed(), 240);
    EXPECT_TRUE (audio.heardOnlyFiniteOutput());
    EXPECT_EQ (normalisedValues (processor), restored);
}
