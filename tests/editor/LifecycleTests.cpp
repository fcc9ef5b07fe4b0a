// Opening and closing the window over and over on one processor whose audio keeps running.
// Built with the leak sanitizer where the toolchain has it: anything an editor leaves behind
// fails the run at exit.

#include "AudioThread.h"
#include "BusLayouts.h"
#include "EditorTestSupport.h"

TEST (EditorLifecycle, OpensAndClosesAHundredTimesWhileAudioRuns)
{
    HalvornOrielVaultProcessor processor;
    const auto bed = juce::AudioChannelSet::create7point1point4();
    ASSERT_TRUE (processor.setBusesLayout (inOut (bed, bed)));
    processor.prepareToPlay (48000.0, 256);

    AudioThread audio (processor, 7);

    for (int round = 0; round < 100; ++round)
    {
        processor.uiExpanded = round % 2 == 1;
        std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditorIfNeeded());
        auto* editor = dynamic_cast<HalvornOrielVaultEditor*> (opened.get());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor);

        editor->timerCallback();
        if (round % 10 == 0)
        {
            editor->selectZone (round % 4);
            EXPECT_TRUE (editortest::render (*editor).isValid());
        }
        // Let the editor's own timer and any posted repaints run as they would in a host.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

        // The host's side of closing: the wrapper tells the processor before it deletes.
        processor.editorBeingDeleted (editor);
        opened.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    audio.stop();
    EXPECT_GT (audio.processed(), 0);
    // The last open left the mode it was closed in.
    EXPECT_TRUE (processor.uiExpanded);
}
