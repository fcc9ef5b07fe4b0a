#include "BusLayouts.h"
#include "FactoryPresets.h"
#include "LinkedChanges.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

// What a block hears must depend only on what the host delivered up to it, never on when the
// plug-in's own message-thread work (the 33 ms write-back, the rules it runs while audio is
// quiet) happened to run. A host is played here as the VST3 wrapper delivers changes: a value
// equal to the parameter's own is no change; a change is set and announced. Write-backs are
// caught as the host sees them and, in some schedules, sent back by the host as changes of its
// own (echoes) a block or two later.
namespace
{
constexpr double rate = 48000.0;
constexpr double seconds = 1.6;

struct LaneEvent
{
    double time;
    const char* id;      // nullptr: an A/B recall of `value`'s slot from the window
    float value;         // in the parameter's units
};

// Every kind of change at once: factory presets, each sent twice in a row, master moves that
// turn the preset "Custom" and the preset sent again, the Zone Link switched off and on, the
// surround pre-delay link, direct zone automation, and A/B recalls between blocks.
std::vector<LaneEvent> busyLane()
{
    std::vector<LaneEvent> lane {
        { 0.00, "dryWet", 100.0f },           { 0.00, "surroundPreDelayLink", 1.0f },
        { 0.05, "preset", 4.0f },             { 0.10, "preset", 4.0f },
        { 0.15, "masterPreDelay", 60.0f },    { 0.20, "preset", 4.0f },
        { 0.25, "masterReverbTime", 6.0f },   { 0.30, "surroundPreDelayL", 70.0f },
        { 0.35, "zoneLink", 0.0f },           { 0.35, "masterPreDelay", 20.0f },
        { 0.40, "zoneLink", 1.0f },           { 0.42, "masterPreDelay", 30.0f },
        { 0.45, "rearPreDelay", 90.0f },      { 0.45, "frontDecay", 3.3f },
        { 0.50, nullptr, 1.0f },              { 0.52, "masterPreDelay", 45.0f },
        { 0.55, nullptr, 0.0f },              { 0.58, "masterReverbTime", 1.5f },
    };
    juce::Random random (27);
    double t = 0.6;
    for (int preset = 0; preset < numFactoryPresets; ++preset)
    {
        lane.push_back ({ t, "preset", (float) preset });
        lane.push_back ({ t + 0.01, "preset", (float) preset });
        lane.push_back ({ t + 0.04, "masterPreDelay", 5.0f + 80.0f * random.nextFloat() });
        lane.push_back ({ t + 0.06, "surroundPreDelayL", 100.0f * random.nextFloat() });
        lane.push_back ({ t + 0.08, "masterReverbTime", 0.5f + 6.0f * random.nextFloat() });
        lane.push_back ({ t + 0.09, "heightDecay", 0.5f + 6.0f * random.nextFloat() });
        lane.push_back ({ t + 0.12, "preset", (float) preset }); // after Custom: restores it
        lane.push_back ({ t + 0.15, "zoneLink", (float) (preset % 2) });
        t += 0.19;
    }
    return lane;
}

// When the message thread's timer runs, counted in ticks after each block.
struct Schedule
{
    const char* name;
    std::function<int (int block)> ticksAfter;
    int echoDelayBlocks = 0; // 0: the host sends nothing back
};

struct Render
{
    std::vector<std::vector<float>> audio;
    std::vector<float> finalValues;    // what each parameter holds
    std::vector<float> finalRawValues; // what the host and the window were told
};

// The host's side of one instance: delivers lane values and echoes as the VST3 wrapper does,
// and catches what the plug-in announces on its own.
class Host : private juce::AudioProcessorListener
{
public:
    explicit Host (HalvornOrielVaultProcessor& p) : processor (p) { processor.addListener (this); }
    ~Host() override { processor.removeListener (this); }

    void deliver (const char* id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        deliverNormalised (p->getParameterIndex(), p->convertTo0to1 (value));
    }

    void deliverDueEchoes (int block)
    {
        while (! echoes.empty() && echoes.front().block <= block)
        {
            deliverNormalised (echoes.front().index, echoes.front().value);
            echoes.pop_front();
        }
    }

    int echoDelayBlocks = 0;
    int currentBlock = 0;

private:
    struct Echo
    {
        int block, index;
        float value;
    };

    void deliverNormalised (int index, float value)
    {
        auto* p = processor.getParameters()[index];
        if (std::equal_to<float>() (p->getValue(), value))
            return;
        delivering = true;
        p->setValueNotifyingHost (value);
        delivering = false;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! delivering && echoDelayBlocks > 0)
            echoes.push_back ({ currentBlock + echoDelayBlocks, index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    HalvornOrielVaultProcessor& processor;
    std::deque<Echo> echoes;
    bool delivering = false;
};

Render render (const juce::AudioChannelSet& bed, int blockSize, const Schedule& schedule)
{
    HalvornOrielVaultProcessor processor;
    Host host (processor);
    host.echoDelayBlocks = schedule.echoDelayBlocks;
    processor.setBusesLayout (inOut (bed, bed));
    processor.prepareToPlay (rate, blockSize);

    const int channels = bed.size();
    const int blocks = (int) (seconds * rate) / blockSize;
    const auto lane = busyLane();
    size_t next = 0;

    Render result;
    result.audio.resize ((size_t) channels);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        host.currentBlock = b;
        host.deliverDueEchoes (b);
        const double blockEnd = (double) (b + 1) * blockSize / rate;
        for (; next < lane.size() && lane[next].time < blockEnd; ++next)
        {
            if (lane[next].id == nullptr)
                processor.selectAbSlot ((int) lane[next].value);
            else
                host.deliver (lane[next].id, lane[next].value);
        }

        buffer.clear();
        for (int at = 0; at < blockSize; ++at)
            if ((b * blockSize + at) % 4800 == 0) // an impulse every 0.1 s into every speaker
                for (int c = 0; c < channels; ++c)
                    buffer.setSample (c, at, 0.5f);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            result.audio[(size_t) c].insert (result.audio[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);

        for (int t = schedule.ticksAfter (b); t > 0; --t)
            processor.timerCallback();
    }

    processor.timerCallback(); // the last values reach the host
    for (auto* p : processor.getParameters())
    {
        result.finalValues.push_back (p->getValue());
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        result.finalRawValues.push_back (*processor.parameters.getRawParameterValue (ranged->getParameterID()));
    }
    return result;
}

std::function<int (int)> randomTicks (int seed)
{
    auto random = std::make_shared<juce::Random> (seed);
    // Mostly none or one; now and then four in a row, long enough for the timer to take the
    // rules over as if audio had stopped.
    return [random] (int)
    {
        const int roll = random->nextInt (10);
        return roll < 5 ? 0 : roll < 9 ? 1 : 4;
    };
}

::testing::AssertionResult identical (const Render& a, const Render& b)
{
    if (a.audio.size() != b.audio.size())
        return ::testing::AssertionFailure() << "channel counts differ";
    for (size_t c = 0; c < a.audio.size(); ++c)
        if (a.audio[c].size() != b.audio[c].size()
            || std::memcmp (a.audio[c].data(), b.audio[c].data(), a.audio[c].size() * sizeof (float)) != 0)
        {
            float largest = 0.0f;
            for (size_t i = 0; i < std::min (a.audio[c].size(), b.audio[c].size()); ++i)
                largest = std::max (largest, std::abs (a.audio[c][i] - b.audio[c][i]));
            return ::testing::AssertionFailure() << "channel " << c << " differs by up to " << largest;
        }
    if (a.finalValues != b.finalValues)
        return ::testing::AssertionFailure() << "final parameter values differ";
    if (a.finalRawValues != b.finalRawValues)
        return ::testing::AssertionFailure() << "final values told to the host differ";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (MessageThreadSchedule, NeverChangesWhatABusyLaneSounds)
{
    const std::vector<Schedule> schedules {
        { "after every block", [] (int) { return 1; } },
        { "every third block", [] (int b) { return b % 3 == 2 ? 1 : 0; } },
        { "random, seed 1", randomTicks (1) },
        { "random, seed 2", randomTicks (2) },
        { "random, seed 3", randomTicks (3) },
        { "after every block, echoed a block later", [] (int) { return 1; }, 1 },
        { "every third block, echoed two blocks later", [] (int b) { return b % 3 == 2 ? 1 : 0; }, 2 },
        { "random, echoed a block later", randomTicks (4), 1 },
    };
    const Schedule never { "never", [] (int) { return 0; } };

    struct Case
    {
        juce::AudioChannelSet bed;
        int blockSize;
    };
    for (const auto& c : { Case { juce::AudioChannelSet::create7point1point4(), 16 },
                           Case { juce::AudioChannelSet::create7point1point4(), 64 },
                           Case { juce::AudioChannelSet::create5point1(), 512 } })
    {
        SCOPED_TRACE (c.bed.getDescription() + ", blocks of " + juce::String (c.blockSize));
        const auto reference = render (c.bed, c.blockSize, never);
        for (const auto& schedule : schedules)
            EXPECT_TRUE (identical (render (c.bed, c.blockSize, schedule), reference)) << schedule.name;
    }
}

namespace
{
class PresetSentAgain : public ::testing::Test, public DrivenProcessor
{
protected:
    PresetSentAgain() { processor.prepareToPlay (rate, 512); }

    void block()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // As the host's wrapper: a value equal to the parameter's own is no change.
    void hostSends (const char* id, float value)
    {
        auto& p = param (id);
        if (std::not_equal_to<float>() (p.getValue(), p.convertTo0to1 (value)))
            set (id, value);
    }

    float heardMasterPreDelay() { return processor.buildEngineSettings().masterPreDelay; }
};
} // namespace

// The case an export got wrong: Custom written back or not, the preset sent again is a choice.
TEST_F (PresetSentAgain, AfterAMasterMoveRestoresThePresetWhetherOrNotCustomWasWrittenBack)
{
    for (bool writtenBack : { false, true })
    {
        SCOPED_TRACE (writtenBack ? "written back" : "not written back");
        hostSends ("preset", 0.0f);
        block();
        hostSends ("masterPreDelay", 80.0f);
        block();
        EXPECT_NEAR (heardMasterPreDelay(), 80.0f, 1e-4f);
        EXPECT_NEAR (processor.buildEngineSettings().zones[2].preDelayL, 94.0f, 1e-4f) << "the rear zone moved with it";
        if (writtenBack)
            tick();

        hostSends ("preset", 0.0f);
        block();
        EXPECT_NEAR (heardMasterPreDelay(), 18.0f, 1e-4f);
        EXPECT_NEAR (processor.buildEngineSettings().zones[2].preDelayL, 32.0f, 1e-4f);
        tick();
        EXPECT_EQ (get ("preset"), 0.0f);
    }
}

// A write-back the host sends back after the rules moved on is not a move of the host's own.
TEST_F (PresetSentAgain, AStaleEchoOfAWriteBackChangesNothing)
{
    hostSends ("masterPreDelay", 30.0f);
    block();
    tick(); // the host is told: rear pre-delay 44 ms
    const float told = param ("rearPreDelay").getValue();

    hostSends ("masterPreDelay", 40.0f);
    block(); // rear pre-delay 54 ms now
    param ("rearPreDelay").setValueNotifyingHost (told); // the host sends 44 back
    block();
    EXPECT_NEAR (processor.buildEngineSettings().zones[2].preDelayL, 54.0f, 1e-4f);
    tick();
    EXPECT_NEAR (get ("rearPreDelay"), 54.0f, 1e-4f) << "and the host is told again";

    // Long after, the same value from the host is a move of its own.
    for (uint32_t b = 0; b <= LinkedChanges::echoWindowBlocks; ++b)
        block();
    hostSends ("rearPreDelay", 44.0f);
    block();
    EXPECT_NEAR (processor.buildEngineSettings().zones[2].preDelayL, 44.0f, 1e-4f);
}
