#pragma once

#include "EngineSettings.h"
#include "LateNetwork.h"

// How far the room spreads, worked out from the Spread control. At 0 every zone's network hears
// its own speakers and a crossfed speaker hears one mean shared by its zone and the room: a
// source in one zone leaves the others silent, or fills them with one copy of itself. As Spread
// rises, the crossfeeds move from the outputs to the inputs, where every speaker's own
// reflections and every zone's own network make a version of the room's sound of their own,
// and each network's output rows turn mutually orthogonal.
namespace roomspread
{
// At full spread a source in one zone reaches its own zone's network this much louder (as an
// amplitude ratio) than each other zone's: 1.3 with no late crossfeed (2.3 dB), falling to 1 (an
// even room) at full late crossfeed, which at full spread sets how evenly the room fills.
double ownToOtherRatio (double lateCrossfeed) noexcept;

// The network's own zone's and each other zone's input share at a spread (0..1), with `zones`
// zones present. Their squares add up to 1 over the zones: the energy a network takes in stays
// what it was, for sources alike or unlike across the zones (the other zones come in through
// patterns orthogonal to the own one).
struct NetworkShares
{
    double own = 1.0, other = 0.0;
};
NetworkShares networkShares (double spread, double lateCrossfeed, int zones) noexcept;

// At full spread every speaker's reflection pattern also hears the other zones, at this share
// (an amplitude), through a cluster of roomEarlyTaps taps of the speaker's own: a source in one
// zone then reaches every other speaker first through that speaker's own reflections, a
// different pattern in each, as early sound from every direction does in a room. (A zone's
// speakers share one pattern of tap times, shifted; without the clusters their reflections of
// one source would be shifted copies of each other, and in a large room with long pre-delays the
// first pass of one late line would be all they play alike in their first 100 ms.) The
// cluster's first tap comes 1 to 2 ms after the sound, the next ones 1.5 to 5.5 ms apart, with
// gains +-1/sqrt(roomEarlyTaps). The zones come in with gains that sum to zero (1 and -1, or
// -2, 1 and 1 over the square root of their squares' sum; with a single other zone, it against
// the speaker's own), so sound that every zone plays alike leaves the clusters silent: the
// room's early energy and clarity for such sound stay what they are without the clusters, and
// the balance below does not change with them.
constexpr double earlyOtherShare = 1.5;
constexpr int roomEarlyTaps = 4;
constexpr double roomEarlyLongestSeconds = 0.02; // no cluster tap comes later

struct RoomEarlyCluster
{
    int delay[roomEarlyTaps] = {}; // samples
    double gain[roomEarlyTaps] = {};
    int zones[numZones - 1] = {};       // the zones heard
    double zoneGain[numZones - 1] = {}; // summing to zero
    int zoneCount = 0;
};
// The cluster of a speaker (engine channel) in `zone`, with the zones present.
RoomEarlyCluster roomEarlyClusterFor (int channel, int zone, const bool* zonePresent, double sampleRate) noexcept;

// The crossfeed amount still applied at the outputs, (1 - spread) of it; the rest is applied at
// the reflections' inputs.
inline double outputCrossfeed (double crossfeed, double spread) noexcept { return crossfeed * (1.0 - spread); }

// The gains that keep a zone's early and late energy at a spread what it is without spread, for
// an impulse into every speaker at once; exactly 1 at spread 0. Worked out from the crossfeeds,
// the layout's channel counts and the networks' output rows.
struct Balance
{
    double early[numZones] = { 1.0, 1.0, 1.0, 1.0 };
    double late[numZones] = { 1.0, 1.0, 1.0, 1.0 };
};

// One active channel: its zone and its row in the zone's network.
struct ChannelRow
{
    int zone = 0;
    int row = 0;
};
Balance balanceFor (double spread, double erCrossfeed, double lateCrossfeed, const ChannelRow* channels, int count,
                    const ZoneLateNetwork* networks) noexcept;
} // namespace roomspread
