/*
 * Translates between the engine's layouts and JUCE's channel sets. channelSetForLayout is the
 * single mapping, and the other two functions are built on it: bedOfChannelSet searches it
 * backwards, and bedRouting asks each set where its speakers sit in a buffer. A speaker is tied to
 * a buffer channel by its type, so the engine's speaker order and JUCE's channel order can differ.
 * The routing table is filled on the first call and only read after that.
 */
#include "SpeakerBeds.h"

namespace
{
using CT = juce::AudioChannelSet::ChannelType;

// The types must be the very ones JUCE puts in its sets, or the lookup in bedRouting gives -1.
// That is why the 5.x surrounds (Ls, Rs) and the 7.x side surrounds (Lss, Rss) stay apart, and why
// the middle height pair maps to topSide, the type JUCE uses for the heights of 5.1.2 and 7.1.2.
CT channelTypeOf (Speaker speaker)
{
    switch (speaker)
    {
        case Speaker::L: return CT::left;
        case Speaker::R: return CT::right;
        case Speaker::C: return CT::centre;
        case Speaker::LFE: return CT::LFE;
        case Speaker::Ls: return CT::leftSurround;
        case Speaker::Rs: return CT::rightSurround;
        case Speaker::Lss: return CT::leftSurroundSide;
        case Speaker::Rss: return CT::rightSurroundSide;
        case Speaker::Lrs: return CT::leftSurroundRear;
        case Speaker::Rrs: return CT::rightSurroundRear;
        case Speaker::Lw: return CT::wideLeft;
        case Speaker::Rw: return CT::wideRight;
        case Speaker::Ltf: return CT::topFrontLeft;
        case Speaker::Rtf: return CT::topFrontRight;
        case Speaker::Ltm: return CT::topSideLeft;
        case Speaker::Rtm: return CT::topSideRight;
        case Speaker::Ltr: return CT::topRearLeft;
        case Speaker::Rtr: return CT::topRearRight;
        default: return CT::unknown;
    }
}
} // namespace

juce::AudioChannelSet channelSetForLayout (OutputLayout layout)
{
    switch (layout)
    {
        case OutputLayout::mono: return juce::AudioChannelSet::mono();
        case OutputLayout::stereo: return juce::AudioChannelSet::stereo();
        case OutputLayout::surround5_0: return juce::AudioChannelSet::create5point0();
        case OutputLayout::surround5_1: return juce::AudioChannelSet::create5point1();
        case OutputLayout::surround7_0: return juce::AudioChannelSet::create7point0();
        case OutputLayout::surround7_1: return juce::AudioChannelSet::create7point1();
        case OutputLayout::surround5_1_2: return juce::AudioChannelSet::create5point1point2();
        case OutputLayout::surround5_1_4: return juce::AudioChannelSet::create5point1point4();
        case OutputLayout::surround7_0_2: return juce::AudioChannelSet::create7point0point2();
        case OutputLayout::surround7_0_4: return juce::AudioChannelSet::create7point0point4();
        case OutputLayout::surround7_1_2: return juce::AudioChannelSet::create7point1point2();
        case OutputLayout::surround7_1_4: return juce::AudioChannelSet::create7point1point4();
        case OutputLayout::surround7_1_6: return juce::AudioChannelSet::create7point1point6();
        case OutputLayout::surround9_1_6: return juce::AudioChannelSet::create9point1point6();
        case OutputLayout::unrecognised:
        default: return juce::AudioChannelSet::disabled();
    }
}

OutputLayout bedOfChannelSet (const juce::AudioChannelSet& set)
{
    // Sets compare equal only when they hold the same channel types. A new layout therefore needs
    // both an entry in knownLayouts and a case in channelSetForLayout before it is found here.
    for (auto layout : knownLayouts)
        if (set == channelSetForLayout (layout))
            return layout;
    return OutputLayout::unrecognised;
}

const BedRouting& bedRouting (OutputLayout layout)
{
    // Indexed by layout code; the framework decides the order of a set's channels, so each
    // speaker is looked up by its type.
    static const auto routings = [] {
        // Sized by the code of surround9_1_6, so every code in knownLayouts must not exceed it; a
        // layout with a higher code needs a larger table. Codes between known ones keep a default
        // routing with no channels.
        std::array<BedRouting, static_cast<size_t> (OutputLayout::surround9_1_6) + 1> table {};
        for (auto known : knownLayouts)
        {
            auto& routing = table[static_cast<size_t> (known)];
            const auto set = channelSetForLayout (known);
            routing.layout = known;
            routing.channels = channelCountForLayout (known);
            // JUCE orders 5.1 as L, R, C, LFE, Ls, Rs, so whichever engine channel is the centre
            // gets buffer channel 2.
            for (int i = 0; i < routing.channels; ++i)
                routing.bufferChannel[static_cast<size_t> (i)] = set.getChannelIndexForType (channelTypeOf (speakerAt (known, i)));
        }
        return table;
    }();
    // Static because a reference to it is returned. Its channel count of 0 makes a loop over the
    // channels do nothing.
    static const BedRouting none {};

    const auto code = static_cast<size_t> (layout);
    // Both tests come before the indexing, so a code that is unknown or past the table's end
    // yields the empty routing instead of a read out of bounds.
    return isKnownLayout (layout) && code < routings.size() ? routings[code] : none;
}
