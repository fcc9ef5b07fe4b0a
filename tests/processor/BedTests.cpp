#include "BusLayouts.h"
#include "ExactlyEqual.h"
#include "PluginProcessor.h"
#include "ZonedSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

// Every bed the plug-in takes, driven through the processor as a host drives it: the bus is
// accepted and named, and a click on each speaker stays in that speaker's zone. The zone of a
// bus channel comes from its framework channel type here, not from the plug-in's own tables.
namespace
{
using Set = juce::AudioChannelSet;
constexpr int lfeZone = -1, front = 0, surround = 1, rear = 2, height = 3;

int zoneOfType (Set::ChannelType type)
{
    auto isOneOf = [type] (std::initializer_list<Set::ChannelType> types)
    { return std::find (types.begin(), types.end(), type) != types.end(); };

    if (type == Set::LFE)
        return lfeZone;
    if (isOneOf ({ Set::left, Set::right, Set::centre, Set::wideLeft, Set::wideRight }))
        return front;
    if (isOneOf ({ Set::leftSurround, Set::rightSurround, Set::leftSurroundSide, Set::rightSurroundSide }))
        return surround;
    if (isOneOf ({ Set::leftSurroundRear, Set::rightSurroundRear }))
        return rear;
    return height; // every top speaker
}

struct Bed
{
    Set set;
    const char* name;
};

const Bed beds[] = {
    { Set::mono(), "Mono" },
    { Set::stereo(), "Stereo" },
    { Set::create5point0(), "5.0" },
    { Set::create5point1(), "5.1" },
    { Set::create7point0(), "7.0" },
    { Set::create7point1(), "7.1" },
    { Set::create5point1point2(), "5.1.2" },
    { Set::create5point1point4(), "5.1.4" },
    { Set::create7point0point2(), "7.0.2" },
    { Set::create7point0point4(), "7.0.4" },
    { Set::create7point1point2(), "7.1.2" },
    { Set::create7point1point4(), "7.1.4" },
    { Set::create7point1point6(), "7.1.6" },
    { Set::create9point1point6(), "9.1.6" },
};

void setParameter (HalvornOrielVaultProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Output energy per bus channel after a click on one channel: within the first 60 ms (the
// direct click is not there: the mix is all wet) and from 150 ms on.
struct ClickResponse
{
    std::vector<double> early, late;
    bool lfeSilent = true; // every sample of every LFE channel exactly zero
};

constexpr int blockSize = 512;
constexpr int earlyEnd = 2880, lateStart = 7200, responseLength = 28800; // at 48 kHz

ClickResponse clickResponse (HalvornOrielVaultProcessor& p, const Set& set, int clickedChannel)
{
    p.releaseResources();
    p.prepareToPlay (48000.0, blockSize);
    const int channels = set.size();
    ClickResponse r { std::vector<double> ((size_t) channels), std::vector<double> ((size_t) channels) };

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < responseLength; start += blockSize)
    {
        buffer.clear();
        if (start == 0)
            buffer.setSample (clickedChannel, 0, 1.0f);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const double x = buffer.getSample (ch, i);
                const int t = start + i;
                if (t < earlyEnd)
                    r.early[(size_t) ch] += x * x;
                else if (t >= lateStart)
                    r.late[(size_t) ch] += x * x;
                if (set.getTypeOfChannel (ch) == Set::LFE && ! exactlyEqual (x, 0.0))
                    r.lfeSilent = false;
            }
    }
    return r;
}

// All wet, no ducker, the LFE passing its dry input (so that reverb in it would be heard), and
// the zoned sound these tests describe.
void prepareForClicks (HalvornOrielVaultProcessor& p, bool crossfeed)
{
    zonedsound::select (p);
    setParameter (p, "dryWet", 100.0f);
    setParameter (p, "duckerOn", 0.0f);
    setParameter (p, "lfeMode", 1.0f);
    if (! crossfeed)
    {
        setParameter (p, "erCrossfeed", 0.0f);
        setParameter (p, "lateCrossfeed", 0.0f);
    }
}
} // namespace

TEST (ProcessorBeds, EveryBedIsAcceptedNamedAndPrepared)
{
    for (const auto& bed : beds)
    {
        HalvornOrielVaultProcessor p;
        EXPECT_TRUE (p.checkBusesLayoutSupported (inOut (bed.set, bed.set))) << bed.name;
        const auto layout = HalvornOrielVaultProcessor::layoutForChannelSet (bed.set);
        EXPECT_STREQ (layoutName (layout), bed.name);

        ASSERT_TRUE (p.setBusesLayout (inOut (bed.set, bed.set))) << bed.name;
        p.prepareToPlay (48000.0, blockSize);
        EXPECT_EQ (p.engine.getLayout(), layout) << bed.name;
        EXPECT_EQ (p.engine.getNumChannels(), bed.set.size()) << bed.name;
        EXPECT_EQ (p.meters.layoutCode.load(), (int32_t) layout) << bed.name;
        EXPECT_EQ (p.meters.channelCount.load(), bed.set.size()) << bed.name;
    }
}

// Without crossfeed a zone is closed: a click on a speaker reaches its own zone only, its own
// early reflections come first and loudest, and the zone's network feeds every speaker of the
// zone. With the default crossfeed most of the late energy still stays in the zone. No reverb
// ever reaches an LFE channel.
TEST (ProcessorBeds, AClickOnEachSpeakerStaysInItsZone)
{
    for (const auto& bed : beds)
    {
        HalvornOrielVaultProcessor closed, crossfed;
        ASSERT_TRUE (closed.setBusesLayout (inOut (bed.set, bed.set)));
        ASSERT_TRUE (crossfed.setBusesLayout (inOut (bed.set, bed.set)));
        prepareForClicks (closed, false);
        prepareForClicks (crossfed, true);

        for (int clicked = 0; clicked < bed.set.size(); ++clicked)
        {
            const int zone = zoneOfType (bed.set.getTypeOfChannel (clicked));
            if (zone == lfeZone)
                continue;
            const auto where = juce::String (bed.name) + ", "
                               + Set::getAbbreviatedChannelTypeName (bed.set.getTypeOfChannel (clicked));

            const auto r = clickResponse (closed, bed.set, clicked);
            EXPECT_TRUE (r.lfeSilent) << where;
            for (int ch = 0; ch < bed.set.size(); ++ch)
            {
                const int chZone = zoneOfType (bed.set.getTypeOfChannel (ch));
                if (chZone != zone)
                {
                    EXPECT_EQ (r.early[(size_t) ch] + r.late[(size_t) ch], 0.0) << where << " -> channel " << ch;
                    continue;
                }
                EXPECT_GT (r.late[(size_t) ch], 1e-6) << where << " -> channel " << ch;
                if (ch != clicked)
                {
                    EXPECT_GT (r.early[(size_t) clicked], 2.0 * r.early[(size_t) ch]) << where << " -> channel " << ch;
                }
            }

            const auto c = clickResponse (crossfed, bed.set, clicked);
            EXPECT_TRUE (c.lfeSilent) << where;
            double inZone = 0.0, total = 0.0;
            for (int ch = 0; ch < bed.set.size(); ++ch)
            {
                total += c.late[(size_t) ch];
                if (zoneOfType (bed.set.getTypeOfChannel (ch)) == zone)
                    inZone += c.late[(size_t) ch];
            }
            EXPECT_GT (inZone, 0.5 * total) << where;
        }
    }
}

// 7.1 and 5.1.2 have eight channels, 7.1.2 and 5.1.4 ten: the bus's speakers decide, and a host
// that switches between two such beds without preparing again gets the new bed at the next block.
TEST (ProcessorBeds, BedsOfOneChannelCountAreToldApartAndFollowedWithoutPrepare)
{
    struct Pair { Set a, b; int channel; int zoneInA, zoneInB; };
    const Pair pairs[] = {
        { Set::create7point1(), Set::create5point1point2(), 6, rear, height },
        { Set::create7point1point2(), Set::create5point1point4(), 6, rear, height },
    };
    for (const auto& pair : pairs)
    {
        const auto layoutA = HalvornOrielVaultProcessor::layoutForChannelSet (pair.a);
        const auto layoutB = HalvornOrielVaultProcessor::layoutForChannelSet (pair.b);
        ASSERT_NE (layoutA, layoutB);

        HalvornOrielVaultProcessor p;
        prepareForClicks (p, false);
        ASSERT_TRUE (p.setBusesLayout (inOut (pair.a, pair.a)));
        p.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> buffer (pair.a.size(), blockSize);
        juce::MidiBuffer midi;
        // Noise on one channel for a while, then the zone meters tell where it went.
        auto feed = [&] {
            juce::Random random (3);
            for (int b = 0; b < 40; ++b)
            {
                buffer.clear();
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (pair.channel, i, random.nextFloat() - 0.5f);
                p.processBlock (buffer, midi);
            }
        };
        auto zoneHeard = [&] {
            int loudest = -1;
            for (int z = 0; z < 4; ++z)
                if (p.meters.zoneWetPercent[z].load() > 99.0f)
                    loudest = z;
            return loudest;
        };

        for (int round = 0; round < 2; ++round)
        {
            for (const bool inB : { false, true })
            {
                const auto& set = inB ? pair.b : pair.a;
                if (round > 0 || inB)
                {
                    ASSERT_TRUE (p.setBusesLayout (inOut (set, set))); // no prepareToPlay
                }
                feed();
                EXPECT_EQ (p.engine.getLayout(), inB ? layoutB : layoutA) << layoutName (layoutA) << " round " << round;
                EXPECT_EQ (p.meters.layoutCode.load(), (int32_t) (inB ? layoutB : layoutA));
                EXPECT_EQ (zoneHeard(), inB ? pair.zoneInB : pair.zoneInA)
                    << layoutName (inB ? layoutB : layoutA) << ", buffer channel " << pair.channel;
            }
        }
    }
}
