#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>

// A host's audio thread: blocks of quiet noise (256 samples, every output channel) processed
// without pause on a thread of its own, from construction until stop(), while the test's thread
// plays the message thread. Counts the blocks and notes any output sample that is not finite.
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& p, int noiseSeed) : processor (p), seed (noiseSeed), thread ([this] { run(); }) {}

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
        juce::Random random (seed);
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

    juce::AudioProcessor& processor;
    const int seed;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };
    std::thread thread; // last: it starts once the rest is set up
};
