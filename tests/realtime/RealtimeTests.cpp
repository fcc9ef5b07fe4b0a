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
// settings that move every block so the coefficient update and every glide and fade run too.
TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    HalvornOrielVaultProcessor processor;
    const auto bed = juce::AudioChannelSet::create7point1point4();
    ASSERT_TRUE (processor.setBusesLayout (inOut (bed, bed)));
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, "clarityGuard", 1.0f);
    setParameter (processor, "clarityThreshold", 12.0f);
    setParameter (processor, "binauralPreview", 1.0f);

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
            // every other kind of glide and fade too: delays, cuts, and the switches
            setParameter (processor, "frontPreDelay", 10.0f + 2.0f * (float) (b % 40));
            setParameter (processor, "surroundHighCut", 2000.0f + 100.0f * (float) (b % 30));
            setParameter (processor, "frontLowCut", 40.0f + 5.0f * (float) (b % 20));
            setParameter (processor, "dryWet", 30.0f + (float) (b % 40));
            setParameter (processor, "bypass", (b / 17) % 2 == 1 ? 1.0f : 0.0f);
            setParameter (processor, "lfeMode", (b / 13) % 2 == 1 ? 1.0f : 0.0f);
            setParameter (processor, "binauralPreview", (b / 11) % 3 == 0 ? 0.0f : 1.0f);
            setParameter (processor, "clarityGuard", (b / 19) % 3 == 0 ? 0.0f : 1.0f);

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
