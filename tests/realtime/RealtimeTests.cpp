#include "BusLayouts.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> watching { false };
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void* countedAllocation (std::size_t size)
{
    if (watching.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using LockFunction = int (*) (pthread_mutex_t*);
    static auto* real = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (watching.load (std::memory_order_relaxed))
        locks.fetch_add (1, std::memory_order_relaxed);
    return real (mutex);
}

namespace
{
void setParameter (HalvornOrielVaultProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace

// Steady state with every stage busy: all zones, ducker, clarity guard, binaural preview, and
// settings that move every block so the coefficient update runs too, with master moves and
// preset changes that the audio thread follows itself.
TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    HalvornOrielVaultProcessor processor;
    const auto bed = juce::AudioChannelSet::create7point1point4();
    ASSERT_TRUE (processor.setBusesLayout (inOut (bed, bed)));
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, "clarityGuard", 1.0f);
    setParameter (processor, "clarityThreshold", 12.0f);
    setParameter (processor, "binauralPreview", 1.0f);
    setParameter (processor, "surroundPreDelayLink", 1.0f);

    juce::AudioBuffer<float> buffer (12, 700); // longer than the prepared block: chunked
    juce::MidiBuffer midi;
    juce::Random random (5);

    auto runBlocks = [&] (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            for (int ch = 0; ch < 12; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            setParameter (processor, "frontDecay", 1.0f + 0.01f * (float) (b % 50));
            setParameter (processor, "roomSize", 0.8f + 0.01f * (float) (b % 20));
            // Presets and links, carried out by the audio thread at the block.
            setParameter (processor, "masterPreDelay", 10.0f + (float) (b % 30));
            setParameter (processor, "masterReverbTime", 1.0f + 0.1f * (float) (b % 7));
            if (b % 10 == 0)
                setParameter (processor, "preset", (float) ((b / 10) % 6));

            watching = true;
            processor.processBlock (buffer, midi);
            watching = false;
        }
    };

    runBlocks (5);
    allocations = 0;
    locks = 0;
    runBlocks (200);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);

    // The watch itself sees what it is meant to see.
    juce::CriticalSection lock;
    watching = true;
    auto* probe = new int (3);
    lock.enter();
    lock.exit();
    watching = false;
    delete probe;
    EXPECT_EQ (allocations.load(), 1);
    EXPECT_EQ (locks.load(), 1);
}
