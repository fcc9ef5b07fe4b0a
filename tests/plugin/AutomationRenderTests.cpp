#include "BusLayouts.h"
#include "ExactlyEqual.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Presets and links under host automation, rendered through the hosted VST3 as a DAW renders a
// project: a change of a master control, a link or the preset must sound exactly like
// automating the zone controls it moves, at the same block, whether the host renders at real-time
// pace with its message thread running between blocks (playback) or as fast as it can without
// it (an export). Meanwhile the plug-in's own message thread writes the moved controls back at
// its own pace (on Linux it runs on a thread of its own until an editor is opened).
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numChannels = 12;
constexpr int numBlocks = 120;          // 0.64 s
constexpr int changeBlock = 20;         // 107 ms
constexpr int impulseSamples[] = { 2400, 9600 }; // one before the change, one after

enum class MessageThread { neverRuns, realTimePace };

// A host's transport that is playing, so the plug-in takes parameter changes only from the
// blocks the host processes, as in playback and export.
struct PlayingTransport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (sample);
        return info;
    }
    juce::int64 sample = 0;
};

// A parameter change the host delivers with a block: host parameter index, normalised value.
struct Move
{
    int block;
    int parameter;
    float value;
};

struct IdMove
{
    int blockOffset; // from changeBlock
    const char* id;
    const char* text; // the value as a user types it
};

struct Case
{
    const char* name;
    std::vector<IdMove> setup; // before the first block
    std::vector<IdMove> changes;
};

int indexOf (juce::AudioPluginInstance& plugin, const char* id)
{
    auto* p = hostedplugin::findParameter (plugin, id);
    return p != nullptr ? p->getParameterIndex() : -1;
}

float normalised (juce::AudioPluginInstance& plugin, const char* id, const char* text)
{
    auto* p = hostedplugin::findParameter (plugin, id);
    return p != nullptr ? p->getValueForText (text) : 0.0f;
}

std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* p : plugin.getParameters())
        values.push_back (p->getValue());
    return values;
}

void runMessageThread (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

using Channels = std::vector<std::vector<float>>;

// Renders the same moves through `instances` instances side by side in one process, as a
// project with the plug-in on several tracks; the channels of each.
std::vector<Channels> renderInstances (const std::vector<Move>& setup, const std::vector<Move>& moves,
                                       MessageThread messageThread, int instances)
{
    struct Instance
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        PlayingTransport transport;
        juce::AudioBuffer<float> audio;
    };
    std::vector<std::unique_ptr<Instance>> all;
    for (int i = 0; i < instances; ++i)
    {
        auto instance = std::make_unique<Instance>();
        instance->plugin = hostedplugin::load (sampleRate, blockSize);
        if (instance->plugin == nullptr)
            return {};
        const auto bed = juce::AudioChannelSet::create7point1point4();
        instance->plugin->setBusesLayout (inOut (bed, bed));
        instance->plugin->setPlayHead (&instance->transport);
        instance->plugin->prepareToPlay (sampleRate, blockSize);

        instance->audio.setSize (numChannels, numBlocks * blockSize);
        instance->audio.clear();
        for (int ch = 0; ch < numChannels; ++ch)
            for (int at : impulseSamples)
                instance->audio.setSample (ch, at, 1.0f);
        all.push_back (std::move (instance));
    }

    // The setup goes to every instance just before the first block, once all are loaded: an
    // instance that holds a setup change unheard while the others load runs its rules on its own
    // message thread after a tick without audio (as it should while a host is stopped), and its
    // render would then depend on how long the loading took.
    for (auto& instance : all)
    {
        auto& parameters = instance->plugin->getParameters();
        for (const auto& m : setup)
            parameters[m.parameter]->setValueNotifyingHost (m.value);
    }

    juce::MidiBuffer midi;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (int b = 0; b < numBlocks; ++b)
    {
        for (auto& instance : all)
        {
            auto& parameters = instance->plugin->getParameters();
            for (const auto& m : moves)
                if (m.block == b)
                    parameters[m.parameter]->setValueNotifyingHost (m.value);

            instance->transport.sample = (juce::int64) b * blockSize;
            juce::AudioBuffer<float> block (instance->audio.getArrayOfWritePointers(), numChannels, b * blockSize, blockSize);
            instance->plugin->processBlock (block, midi);
        }

        if (messageThread == MessageThread::realTimePace)
        {
            const double due = started + 1000.0 * (b + 1) * blockSize / sampleRate;
            runMessageThread (juce::jmax (1, (int) std::lround (due - juce::Time::getMillisecondCounterHiRes())));
        }
    }

    std::vector<Channels> rendered;
    for (auto& instance : all)
    {
        instance->plugin->releaseResources();
        Channels channels;
        for (int ch = 0; ch < numChannels; ++ch)
            channels.emplace_back (instance->audio.getReadPointer (ch), instance->audio.getReadPointer (ch) + instance->audio.getNumSamples());
        rendered.push_back (std::move (channels));
    }
    return rendered;
}

Channels render (const std::vector<Move>& setup, const std::vector<Move>& moves, MessageThread messageThread)
{
    auto rendered = renderInstances (setup, moves, messageThread, 1);
    return rendered.empty() ? Channels {} : std::move (rendered.front());
}

std::vector<Move> resolve (juce::AudioPluginInstance& plugin, const std::vector<IdMove>& moves, int firstBlock)
{
    std::vector<Move> resolved;
    for (const auto& m : moves)
        resolved.push_back ({ firstBlock + m.blockOffset, indexOf (plugin, m.id), normalised (plugin, m.id, m.text) });
    return resolved;
}

// The zone (and other) controls a change moves, with the values the plug-in itself gives them:
// asked of an instance that plays nothing, whose own message thread carries the change out.
// Returned as direct automation of those controls at the blocks of the changes.
std::vector<Move> directAutomationFor (const Case& c)
{
    auto plugin = hostedplugin::load (sampleRate, blockSize);
    if (plugin == nullptr)
        return {};
    const int notAutomatedDirectly[] = { indexOf (*plugin, "preset"), indexOf (*plugin, "masterPreDelay"),
                                         indexOf (*plugin, "masterReverbTime") };
    auto& parameters = plugin->getParameters();

    for (const auto& m : resolve (*plugin, c.setup, 0))
        parameters[m.parameter]->setValueNotifyingHost (m.value);
    runMessageThread (150);

    std::vector<Move> direct;
    for (const auto& change : c.changes)
    {
        const auto before = valuesOf (*plugin);
        for (const auto& m : resolve (*plugin, { change }, changeBlock))
            parameters[m.parameter]->setValueNotifyingHost (m.value);
        runMessageThread (150);
        const auto after = valuesOf (*plugin);

        for (int i = 0; i < (int) after.size(); ++i)
            if (! exactlyEqual (after[(size_t) i], before[(size_t) i]) && std::find (std::begin (notAutomatedDirectly), std::end (notAutomatedDirectly), i) == std::end (notAutomatedDirectly))
                direct.push_back ({ changeBlock + change.blockOffset, i, after[(size_t) i] });
    }
    return direct;
}

// Bit for bit, or the largest difference.
::testing::AssertionResult sameAudio (const Channels& a, const Channels& b)
{
    if (a.size() != b.size() || a.empty())
        return ::testing::AssertionFailure() << "renders missing";
    bool identical = true;
    float largest = 0.0f;
    for (size_t ch = 0; ch < a.size(); ++ch)
    {
        identical = identical && std::memcmp (a[ch].data(), b[ch].data(), a[ch].size() * sizeof (float)) == 0;
        for (size_t i = 0; i < a[ch].size(); ++i)
            largest = std::max (largest, std::abs (a[ch][i] - b[ch][i]));
    }
    if (identical)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "largest difference " << largest;
}

const Case cases[] = {
    { "master reverb time 2.4 -> 8 s", { { 0, "dryWet", "100" } }, { { 0, "masterReverbTime", "8" } } },
    { "master pre-delay 18 -> 60 ms", { { 0, "dryWet", "100" } }, { { 0, "masterPreDelay", "60" } } },
    { "preset -> Cathedral Space", { { 0, "dryWet", "100" } }, { { 0, "preset", "Cathedral Space" } } },
    { "preset, then a master move 5 ms later",
      { { 0, "dryWet", "100" } },
      { { 0, "preset", "Cathedral Space" }, { 1, "masterPreDelay", "60" } } },
    { "surround pre-delay L with the L/R link on",
      { { 0, "dryWet", "100" }, { 0, "surroundPreDelayLink", "On" } },
      { { 0, "surroundPreDelayL", "70" } } },
};
} // namespace

TEST (LinkedChangesUnderAutomation, SoundLikeDirectZoneAutomationWhetherOrNotTheMessageThreadRuns)
{
    auto probe = hostedplugin::load (sampleRate, blockSize);
    ASSERT_NE (probe, nullptr) << "could not load " << hostedplugin::bundlePath();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto setup = resolve (*probe, c.setup, 0);
        const auto linked = resolve (*probe, c.changes, changeBlock);
        const auto direct = directAutomationFor (c);
        ASSERT_GE (direct.size(), 2u) << "the change moves zone controls";

        const auto expected = render (setup, direct, MessageThread::neverRuns);
        EXPECT_TRUE (sameAudio (render (setup, linked, MessageThread::neverRuns), expected)) << "export";
        EXPECT_TRUE (sameAudio (render (setup, linked, MessageThread::realTimePace), expected)) << "playback";
    }
}

// A lane that chooses presets, moves the masters in between (each move turns the preset
// "Custom") and chooses the same preset again, with the Zone Link switched off and on: every
// render is the same, as fast as the host can go or at real-time pace, with one instance or two
// side by side, while the plug-in's own message thread writes back at its own pace.
TEST (LinkedChangesUnderAutomation, APresetAndMasterLaneRendersTheSameEveryTime)
{
    auto probe = hostedplugin::load (sampleRate, blockSize);
    ASSERT_NE (probe, nullptr) << "could not load " << hostedplugin::bundlePath();

    const auto setup = resolve (*probe, { { 0, "dryWet", "100" } }, 0);
    const auto lane = resolve (*probe,
                               {
                                   { 0, "preset", "Classic Concert Hall" },
                                   { 2, "masterPreDelay", "80" },
                                   { 8, "preset", "Classic Concert Hall" },
                                   { 10, "masterReverbTime", "5" },
                                   { 14, "preset", "Cathedral Space" },
                                   { 15, "preset", "Cathedral Space" },
                                   { 18, "masterPreDelay", "10" },
                                   { 22, "zoneLink", "Off" },
                                   { 24, "masterPreDelay", "40" },
                                   { 28, "zoneLink", "On" },
                                   { 30, "masterReverbTime", "1.2" },
                                   { 34, "preset", "Cathedral Space" },
                                   { 40, "preset", "Chamber Room" },
                                   { 44, "masterPreDelay", "60" },
                                   { 48, "preset", "Chamber Room" },
                               },
                               0);

    const auto reference = render (setup, lane, MessageThread::neverRuns);
    ASSERT_FALSE (reference.empty());

    for (int run = 0; run < 3; ++run)
        EXPECT_TRUE (sameAudio (render (setup, lane, MessageThread::neverRuns), reference)) << "export " << run;
    EXPECT_TRUE (sameAudio (render (setup, lane, MessageThread::realTimePace), reference)) << "playback";

    for (auto messageThread : { MessageThread::neverRuns, MessageThread::realTimePace })
    {
        const auto two = renderInstances (setup, lane, messageThread, 2);
        ASSERT_EQ (two.size(), 2u);
        for (const auto& instance : two)
            EXPECT_TRUE (sameAudio (instance, reference)) << "two instances"
                                                          << (messageThread == MessageThread::neverRuns ? ", export" : ", playback");
    }
}

TEST (LinkedChangesUnderAutomation, TheHostSeesTheMovedZoneControls)
{
    auto plugin = hostedplugin::load (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    const auto bed = juce::AudioChannelSet::create7point1point4();
    ASSERT_TRUE (plugin->setBusesLayout (inOut (bed, bed)));
    PlayingTransport transport;
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (sampleRate, blockSize);

    auto* master = hostedplugin::findParameter (*plugin, "masterPreDelay");
    auto* rear = hostedplugin::findParameter (*plugin, "rearPreDelay");
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    master->setValueNotifyingHost (master->getValueForText ("28"));
    for (int b = 0; b < 200 && rear->getCurrentValueAsText() != "42.0 ms"; ++b)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        runMessageThread (5);
    }
    for (int b = 0; b < 20; ++b) // and it stays there
    {
        plugin->processBlock (buffer, midi);
        runMessageThread (5);
    }
    EXPECT_EQ (rear->getCurrentValueAsText(), "42.0 ms") << "moved once by the master's 10 ms, and written back";
    plugin->releaseResources();
}
