#include "AudioThread.h"
#include "BusLayouts.h"
#include "PresetLibrary.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

// The audio thread and the message thread at once, as in a host: blocks are processed without
// pause on a thread of their own while the message thread does everything it does in a session.
// Every value that crosses between the two must do so through the parameters' atomics, the meter
// snapshot or the reset flag; built with ThreadSanitizer (scripts/test.sh --sanitize thread),
// this test is where a race between them shows.
namespace
{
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

    AudioThread audio (processor, 11);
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
