#include "RoomSpread.h"

#include "ExactlyEqual.h"
#include "ZoneMix.h"

#include <algorithm>
#include <cmath>

namespace roomspread
{
double ownToOtherRatio (double lateCrossfeed) noexcept
{
    return 1.3 - 0.3 * std::clamp (lateCrossfeed, 0.0, 1.0);
}

NetworkShares networkShares (double spread, double lateCrossfeed, int zones) noexcept
{
    NetworkShares shares;
    if (zones < 2 || ! (spread > 0.0))
        return shares;
    // At full spread: own = ratio * other, own^2 + (zones - 1) * other^2 = 1.
    const double ratio = ownToOtherRatio (lateCrossfeed);
    const double fullOther = 1.0 / std::sqrt (ratio * ratio + zones - 1);
    shares.other = std::min (spread, 1.0) * fullOther;
    shares.own = std::sqrt (1.0 - (zones - 1) * shares.other * shares.other);
    return shares;
}

RoomEarlyCluster roomEarlyClusterFor (int channel, int zone, const bool* zonePresent, double sampleRate) noexcept
{
    RoomEarlyCluster cluster;
    SeedStream stream ((static_cast<uint32_t> (channel + 1) * 2246822519u ^ static_cast<uint32_t> (zone + 7) * 374761393u) | 1u);
    const double samplesPerMs = 0.001 * sampleRate;
    double atMs = 1.0 + stream.next();
    for (int t = 0; t < roomEarlyTaps; ++t)
    {
        if (t > 0)
            atMs += 1.5 + 4.0 * stream.next();
        cluster.delay[t] = static_cast<int> (std::lround (atMs * samplesPerMs));
        const double sign = t == 0 || stream.next() >= 0.5 ? 1.0 : -1.0;
        cluster.gain[t] = sign / std::sqrt (static_cast<double> (roomEarlyTaps));
    }

    for (int z = 0; z < numZones; ++z)
        if (z != zone && zonePresent[z])
            cluster.zones[cluster.zoneCount++] = z;
    if (cluster.zoneCount == 1)
        cluster.zones[cluster.zoneCount++] = zone; // the one other zone against the speaker's own
    // One zone against the rest: the speaker's draw picks which, and the overall sign.
    const int odd = std::min (static_cast<int> (stream.next() * cluster.zoneCount), cluster.zoneCount - 1);
    const double sign = stream.next() < 0.5 ? -1.0 : 1.0;
    // Gains that sum to zero, scaled to a unit sum of squares: 1 and -1, or -2, 1 and 1 (one
    // zone against the rest).
    const double against = -(cluster.zoneCount - 1.0);
    const double norm = std::sqrt (against * against + (cluster.zoneCount - 1.0));
    for (int k = 0; k < cluster.zoneCount; ++k)
        cluster.zoneGain[k] = sign * (k == odd ? against : 1.0) / norm;
    return cluster;
}

namespace
{
// The reflections' balance is worked out for sound that every speaker plays alike (an impulse
// into all of them, as the room's clarity and level are measured): the crossfeed's inputs then
// add up as amplitudes, where the shared means at the outputs added up as energies, the
// speakers' reflection patterns being unrelated. It keeps the clarity of such sound where it was
// without spread. Unrelated material in every speaker (whose inputs add up as energies too)
// comes out with its reflections that much quieter, 2 to 3 dB at the factory presets' ER
// crossfeeds, before the tap clusters, which such material does reach (and which leave sound
// alike in every zone alone), add more than that back: 1 to 2.5 dB louder than without spread.

// The energy of a channel's early signal, the channels' reflections taken as unrelated and of
// equal energy, at an output crossfeed x.
double earlyEnergy (int zone, double x, const ChannelRow* channels, int count) noexcept
{
    int inZone = 0;
    for (int c = 0; c < count; ++c)
        inZone += channels[c].zone == zone ? 1 : 0;
    const double zoneWeight = inZone > 0 ? zoneShare / inZone : 0.0;
    const double roomWeight = roomShare / count;
    const double own = 1.0 - x + x * (zoneWeight + roomWeight);
    const double sameZone = x * (zoneWeight + roomWeight);
    const double otherZone = x * roomWeight;
    return own * own + (inZone - 1) * sameZone * sameZone + (count - inZone) * otherZone * otherZone;
}

// The energy of channel m's late signal at a spread and an output crossfeed x: its coefficients
// on the eight lines of every network, each network's lines taken as unrelated and of equal
// energy (as they are for an impulse into every speaker, whatever the spread).
double lateEnergy (int m, double spread, double x, const ChannelRow* channels, int count, const ZoneLateNetwork* networks) noexcept
{
    constexpr int lines = ZoneLateNetwork::numLines;
    auto tap = [&] (int c, int k) {
        const auto& network = networks[channels[c].zone];
        const double own = network.getOutputTap (channels[c].row, k);
        return own + (network.getSpreadTap (channels[c].row, k) - own) * spread;
    };
    const int zone = channels[m].zone;
    int inZone = 0;
    for (int c = 0; c < count; ++c)
        inZone += channels[c].zone == zone ? 1 : 0;

    double coefficients[numZones][lines] = {};
    for (int c = 0; c < count; ++c)
    {
        const bool same = channels[c].zone == zone;
        const double weight = (c == m ? 1.0 - x : 0.0) + x * ((same ? zoneShare / inZone : 0.0) + roomShare / count);
        for (int k = 0; k < lines; ++k)
            coefficients[channels[c].zone][k] += weight * tap (c, k);
    }
    double energy = 0.0;
    for (const auto& network : coefficients)
        for (double value : network)
            energy += value * value;
    return energy;
}
} // namespace

Balance balanceFor (double spread, double erCrossfeed, double lateCrossfeed, const ChannelRow* channels, int count,
                    const ZoneLateNetwork* networks) noexcept
{
    Balance balance;
    if (! (spread > 0.0) || count < 1)
        return balance;
    spread = std::min (spread, 1.0);
    erCrossfeed = std::clamp (erCrossfeed, 0.0, 1.0);
    lateCrossfeed = std::clamp (lateCrossfeed, 0.0, 1.0);

    for (int zone = 0; zone < numZones; ++zone)
    {
        double lateWithout = 0.0, lateWith = 0.0;
        int inZone = 0;
        for (int m = 0; m < count; ++m)
        {
            if (channels[m].zone != zone)
                continue;
            ++inZone;
            lateWithout += lateEnergy (m, 0.0, lateCrossfeed, channels, count, networks);
            lateWith += lateEnergy (m, spread, outputCrossfeed (lateCrossfeed, spread), channels, count, networks);
        }
        if (inZone == 0)
            continue;
        if (lateWith > 1e-12)
            balance.late[zone] = std::sqrt (lateWithout / lateWith);
        const double earlyWithout = earlyEnergy (zone, erCrossfeed, channels, count);
        const double earlyWith = earlyEnergy (zone, outputCrossfeed (erCrossfeed, spread), channels, count);
        if (earlyWith > 1e-12)
            balance.early[zone] = std::sqrt (earlyWithout / earlyWith);
    }
    return balance;
}
} // namespace roomspread
