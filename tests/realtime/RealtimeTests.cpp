#include "BusLayouts.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace
{
// Set only on the thread inside a watched call, so work that other threads of the process do
// meanwhile (the framework's timer and message threads) is never blamed on the audio path.
// Constant-initialised, so reading it from the allocation hook allocates nothing itself.
thread_local bool watchingThisThread = false;
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void* countedAllocation (std::size_t size)
{
    if (watchingThisThread)
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

template <typename Work>
void watched (Work&& work)
{
    watchingThisThread = true;
    work();
    watchingThisThread = false;
}

void resetCounts()
{
    allocations = 0;
    locks = 0;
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
    if (watchingThisThread)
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

// The processor with a lock and an allocation placed in its audio callback, as a careless
// change would place them: the watch must count both in every block.
class FaultyProcessor : public HalvornOrielVaultProcessor
{
public:
    using HalvornOrielVaultProcessor::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        HalvornOrielVaultProcessor::processBlock (buffer, midi);
        const juce::ScopedLock hold (lock);
        scratch = std::make_unique<float[]> ((size_t) buffer.getNumSamples());
    }

private:
    juce::CriticalSection lock;
    std::unique_ptr<float[]> scratch;
};

// Steady state with every stage busy: all zones, ducker, clarity guard, binaural preview, and
// settings that move every block so the coefficient update and every glide and fade run too,
// with master moves and preset changes that the audio thread follows itself. Returns after
// counting what `blocks` watched audio callbacks did, the first few warm-up blocks left out.
void runWatchedBlocks (HalvornOrielVaultProcessor& processor, int blocks,
                       const juce::AudioChannelSet& bed = juce::AudioChannelSet::create7point1point4())
{
    ASSERT_TRUE (processor.setBusesLayout (inOut (bed, bed)));
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, "clarityGuard", 1.0f);
    setParameter (processor, "clarityThreshold", 12.0f);
    setParameter (processor, "binauralPreview", 1.0f);
    setParameter (processor, "surroundPreDelayLink", 1.0f);

    const int channels = bed.size();
    juce::AudioBuffer<float> buffer (channels, 700); // longer than the prepared block: chunked
    juce::MidiBuffer midi;
    juce::Random random (5);

    const auto run = [&] (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            setParameter (processor, "frontDecay", 1.0f + 0.01f * (float) (b % 50));
            setParameter (processor, "roomSize", 0.8f + 0.01f * (float) (b % 20));
            // every other kind of glide and fade too: delays, cuts, and the switches
            setParameter (processor, "frontPreDelay", 10.0f + 2.0f * (float) (b % 40));
            setParameter (processor, "surroundHighCut", 2000.0f + 100.0f * (float) (b % 30));
            setParameter (processor, "frontLowCut", 40.0f + 5.0f * (float) (b % 20));
            setParameter (processor, "dryWet", 30.0f + (float) (b % 40));
            setParameter (processor, "spread", 5.0f * (float) (b % 21));
            setParameter (processor, "diffusion", 100.0f - 4.0f * (float) (b % 26));
            setParameter (processor, "bypass", (b / 17) % 2 == 1 ? 1.0f : 0.0f);
            setParameter (processor, "lfeMode", (b / 13) % 2 == 1 ? 1.0f : 0.0f);
            setParameter (processor, "binauralPreview", (b / 11) % 3 == 0 ? 0.0f : 1.0f);
            setParameter (processor, "clarityGuard", (b / 19) % 3 == 0 ? 0.0f : 1.0f);
            // Presets and links, carried out by the audio thread at the block.
            setParameter (processor, "masterPreDelay", 10.0f + (float) (b % 30));
            setParameter (processor, "masterReverbTime", 1.0f + 0.1f * (float) (b % 7));
            if (b % 10 == 0)
                setParameter (processor, "preset", (float) ((b / 10) % 6));

            watched ([&] { processor.processBlock (buffer, midi); });
        }
    };

    run (5);
    resetCounts();
    run (blocks);
}
} // namespace

// In 7.1.4, in the largest bed, in one with an LFE among its eight channels and in one
// without any.
TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    using Set = juce::AudioChannelSet;
    for (const auto& bed : { Set::create7point1point4(), Set::create9point1point6(), Set::create5point1point2(),
                             Set::create7point0point4() })
    {
        HalvornOrielVaultProcessor processor;
        runWatchedBlocks (processor, 200, bed);
        EXPECT_EQ (allocations.load(), 0) << bed.getDescription();
        EXPECT_EQ (locks.load(), 0) << bed.getDescription();
    }
}

// The watch itself: it sees a lock and an allocation inside the audio callback, and only on the
// thread that runs it.
TEST (AudioThread, WatchCatchesWorkInTheCallbackAndOnlyThere)
{
    FaultyProcessor faulty;
    runWatchedBlocks (faulty, 20);
    EXPECT_EQ (allocations.load(), 20);
    EXPECT_EQ (locks.load(), 20);

    // Another thread locks and allocates while the watched call is running.
    std::atomic<int> stage { 0 };
    std::thread other ([&stage]
    {
        while (stage.load() != 1)
            std::this_thread::yield();
        juce::CriticalSection lock;
        lock.enter();
        std::vector<int> scratch (64);
        lock.exit();
        stage = 2;
    });

    resetCounts();
    watched ([&stage]
    {
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
    });
    other.join();
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);
}
