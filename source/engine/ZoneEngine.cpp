#include "ZoneEngine.h"

#include "AvxKernels.h"
#include "ExactlyEqual.h"

#include <algorithm>
#include <type_traits>

namespace
{
// Input weights of the late networks before each zone's row is normalised.
float zoneInputWeight (int32_t zone, bool centre)
{
    switch (zone)
    {
        case 0: return centre ? 0.6f : 0.34f;
        case 1: return 0.55f;
        case 2: return 0.6f;
        case 3: return 0.42f;
        default: return 0.0f;
    }
}

// Input samples the host should never send: non-finite or absurdly loud (above +120 dBFS).
// They become silence before they can reach an output or a delay memory.
inline float sanitiseInput (float x) noexcept { return std::fabs (x) <= 1.0e6f ? x : 0.0f; }

bool zoneMoved (const ZoneSettings& a, const ZoneSettings& b)
{
    auto moved = [] (float x, float y, float tolerance) { return ! (std::fabs (x - y) <= tolerance); };
    return moved (a.erLevel, b.erLevel, 1e-4f) || moved (a.lateLevel, b.lateLevel, 1e-4f)
        || moved (a.preDelayL, b.preDelayL, 1e-4f) || moved (a.preDelayR, b.preDelayR, 1e-4f)
        || moved (a.decay, b.decay, 1e-5f) || moved (a.highCut, b.highCut, 0.01f) || moved (a.lowCut, b.lowCut, 0.01f);
}
} // namespace

ZoneEngine::ZoneEngine()
{
    meters.channelCount = numChannels;
    meters.layoutCode = static_cast<int32_t> (layout);
}

void ZoneEngine::prepare (double newSampleRate, int newMaxBlockSize, OutputLayout requestedLayout)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlockSize = std::max (newMaxBlockSize, 32);
    layout = resolvePreparedLayout (requestedLayout, numChannels);
    numChannels = std::min (channelCountForLayout (layout), maxEngineChannels);
    preparedHostChannels = numChannels;
    glideSamples = std::max (1, static_cast<int> (std::lround (glideSeconds * sampleRate)));
    diffusionGlideSamples = std::max (1, static_cast<int> (std::lround (diffusionGlideSeconds * sampleRate)));
    smoothing = {};

    for (int c = 0; c < maxEngineChannels; ++c)
    {
        const auto i = static_cast<size_t> (c);
        dryBuffers[i].assign (static_cast<size_t> (maxBlockSize), 0.0f);
        earlyBuffers[i].assign (static_cast<size_t> (maxBlockSize), 0.0f);
        lateBuffers[i].assign (static_cast<size_t> (maxBlockSize), 0.0f);
        wetBuffers[i].assign (static_cast<size_t> (maxBlockSize), 0.0f);
        preDelayPlans[i].assign (static_cast<size_t> (maxBlockSize), 0.0);
        preDelays[i].prepare (sampleRate);
    }
    for (auto& buffer : zoneInputBuffers)
        buffer.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    for (auto& buffer : spreadInputBuffers)
        buffer.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    clusterBuffer.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    for (auto& history : zoneInputHistory)
        history.prepare (maxBlockSize
                         + static_cast<int> (std::ceil (std::max ((numZones - 1) * ZoneLateNetwork::otherZoneDelaySeconds,
                                                                  roomspread::roomEarlyLongestSeconds)
                                                        * sampleRate))
                         + 2);
    for (auto* perSample : { &ownShareAt, &otherShareAt, &tapShareAt, &earlyInputShareAt, &roomShareAt })
        perSample->assign (static_cast<size_t> (maxBlockSize), 0.0);
    for (auto& perSample : zoneShareAt)
        perSample.assign (static_cast<size_t> (maxBlockSize), 0.0);
    reflectionPlan.assign (static_cast<size_t> (maxBlockSize), 0.0);
    mixGlideAt.assign (static_cast<size_t> (maxBlockSize), 0.0);
    trimGlideAt.assign (static_cast<size_t> (maxBlockSize), 0.0);
    binauralLeft.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    binauralRight.assign (static_cast<size_t> (maxBlockSize), 0.0f);

    earlyReflections.prepare (sampleRate, layout);
    for (int z = 0; z < numZones; ++z)
        lateNetworks[static_cast<size_t> (z)].prepare (sampleRate, z);
    contribution.prepare (layout);
    binaural.prepare (sampleRate, layout);
    ducker.prepare (sampleRate);
    clarity.prepare (sampleRate);

    rebuildChannelMap();
    listsBuiltFor = -1;
    previousSettingsValid = false;
    reset();
}

void ZoneEngine::rebuildChannelMap()
{
    channelZone.fill (static_cast<int32_t> (Zone::lfe));
    channelActive.fill (false);
    zoneChannelCount.fill (0);
    zoneActiveCount.fill (0);
    for (auto& row : zoneWeights)
        row.fill (0.0f);

    bool frontHasCentre = false;
    for (int c = 0; c < numChannels; ++c)
    {
        const auto info = speakerInfo (layout, c);
        const auto i = static_cast<size_t> (c);
        channelZone[i] = info.zone;
        channelActive[i] = info.active && info.zone >= 0 && info.zone < numZones;
        if (! channelActive[i])
            continue;

        const auto z = static_cast<size_t> (info.zone);
        if (zoneChannelCount[z] < ZoneLateNetwork::maxOutputs)
            zoneChannels[z][static_cast<size_t> (zoneChannelCount[z]++)] = c;
        ++zoneActiveCount[z];

        const bool centre = isCentreSpeaker (info);
        zoneWeights[z][i] = zoneInputWeight (info.zone, centre);
        frontHasCentre = frontHasCentre || (info.zone == static_cast<int32_t> (Zone::front) && centre);
    }

    // Without a centre the Front speakers share the network equally.
    if (! frontHasCentre)
        for (auto& w : zoneWeights[0])
            if (w > 0.0f)
                w = 0.5f;

    for (auto& row : zoneWeights)
    {
        float sum = 0.0f;
        for (float w : row)
            sum += w;
        if (sum > 1e-6f)
            for (auto& w : row)
                w /= sum;
    }

    bool present[numZones] = {};
    presentZones = 0;
    for (int z = 0; z < numZones; ++z)
    {
        present[z] = zoneChannelCount[static_cast<size_t> (z)] > 0;
        presentZones += present[z] ? 1 : 0;
    }
    for (int z = 0; z < numZones; ++z)
        lateNetworks[static_cast<size_t> (z)].prepareSpread (present, zoneChannelCount[static_cast<size_t> (z)]);
    for (int c = 0; c < maxEngineChannels; ++c)
    {
        const auto i = static_cast<size_t> (c);
        roomEarlyClusters[i] = c < numChannels && channelActive[i]
                                   ? roomspread::roomEarlyClusterFor (c, channelZone[i], present, sampleRate)
                                   : roomspread::RoomEarlyCluster {};
    }
    spreadBalance = {};
    balancedFor[0] = balancedFor[1] = balancedFor[2] = -1.0;
}

void ZoneEngine::updateSpreadBalance() noexcept
{
    const double spread = safeClamp (static_cast<double> (settings.spread), 0.0, 1.0);
    const double erCrossfeed = safeClamp (static_cast<double> (settings.erCrossfeed), 0.0, 1.0);
    const double lateCrossfeed = safeClamp (static_cast<double> (settings.lateCrossfeed), 0.0, 1.0);
    if (exactlyEqual (spread, balancedFor[0]) && exactlyEqual (erCrossfeed, balancedFor[1]) && exactlyEqual (lateCrossfeed, balancedFor[2]))
        return;
    balancedFor[0] = spread;
    balancedFor[1] = erCrossfeed;
    balancedFor[2] = lateCrossfeed;

    roomspread::ChannelRow rows[maxEngineChannels];
    int count = 0;
    for (int z = 0; z < numZones; ++z)
        for (int r = 0; r < zoneChannelCount[static_cast<size_t> (z)]; ++r)
            rows[count++] = { z, r };
    spreadBalance = roomspread::balanceFor (spread, erCrossfeed, lateCrossfeed, rows, count, lateNetworks.data());
}

void ZoneEngine::buildProcessingLists (int channelsToProcess)
{
    processedChannels = channelsToProcess;
    if (listsBuiltFor == channelsToProcess)
        return;
    listsBuiltFor = channelsToProcess;

    activeCount = 0;
    zoneInputCount.fill (0);
    zoneProcessedActiveCount.fill (0);
    for (int c = 0; c < channelsToProcess; ++c)
    {
        const auto i = static_cast<size_t> (c);
        if (! channelActive[i])
            continue;
        activeList[static_cast<size_t> (activeCount++)] = c;
        const auto z = static_cast<size_t> (channelZone[i]);
        ++zoneProcessedActiveCount[z];
        if (! exactlyEqual (zoneWeights[z][i], 0.0f))
            zoneInputList[z][static_cast<size_t> (zoneInputCount[z]++)] = c;
    }
}

void ZoneEngine::setSettings (const EngineSettings& newSettings)
{
    settings = newSettings;
    ducker.setRelease (sampleRate, settings.duckerRelease);
}

void ZoneEngine::reset()
{
    earlyReflections.reset();
    for (auto& network : lateNetworks)
        network.reset();
    for (auto& history : zoneInputHistory)
        history.clear();
    for (auto& states : toneStates)
        states = {};
    for (auto& line : preDelays)
        line.reset();
    binaural.reset();
    clarity.reset();
    ducker.reset();
    settleGlides();
    binauralMix = 0.0;
    binauralSwitched = false;
    wetPower.fill (0.0);
    wetChunkSum.fill (0.0);

    meters = EngineMeters {};
    contribution.reset (meters);
    meters.c80Db = static_cast<float> (clarity.getEstimate());
    meters.channelCount = numChannels;
    meters.layoutCode = static_cast<int32_t> (layout);
}

void ZoneEngine::settleGlides() noexcept
{
    glides.settle();
    for (int z = 0; z < numZones; ++z)
    {
        toneGlides[static_cast<size_t> (z)].jumpTo (zoneTones[static_cast<size_t> (z)]);
        lateNetworks[static_cast<size_t> (z)].settle();
    }
    earlyReflections.settle();
    for (auto& line : preDelays)
        line.settle();
}

void ZoneEngine::resetMeters()
{
    wetPower.fill (0.0);
    clarity.restartEstimate();
    meters.c80Db = static_cast<float> (clarity.getEstimate());
    meters.guardGainDb = 0.0f;
    meters.guardEngaged = false;
}

void ZoneEngine::updateCoefficients()
{
    if (previousSettingsValid && std::fabs (settings.roomSize - previousSettings.roomSize) <= 1e-4f)
    {
        bool anyZoneMoved = false;
        for (int z = 0; z < numZones; ++z)
            anyZoneMoved = anyZoneMoved || zoneMoved (settings.zones[z], previousSettings.zones[z]);
        if (! anyZoneMoved)
            return;
    }
    ++coefficientUpdates;

    const bool jump = ! previousSettingsValid;
    for (int z = 0; z < numZones; ++z)
    {
        const auto zi = static_cast<size_t> (z);
        zoneTones[zi] = makeZoneTone (settings.zones[z], sampleRate);
        toneGlides[zi].moveTo (settings.zones[z], zoneTones[zi], jump ? 0 : glideSamples, sampleRate);
        lateNetworks[zi].update (settings.zones[z], settings.roomSize);
    }

    earlyReflections.setRoomSize (settings.roomSize);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = static_cast<size_t> (c);
        if (! channelActive[i])
            continue;
        const double ms = channelPreDelayMs (settings.zones[channelZone[i]], speakerInfo (layout, c));
        preDelays[i].setTarget (ms * 0.001 * sampleRate + 1.0, jump);
    }

    previousSettings = settings;
    previousSettingsValid = true;
}

void ZoneEngine::processBlock (float* const* channels, int numHostChannels, int numSamples, OutputLayout busLayout)
{
    if (numSamples <= 0 || channels == nullptr || numHostChannels <= 0)
        return;

    // A new host channel count re-prepares once, and so does another bed of the same count. A
    // count that matches no layout keeps the current layout and is remembered, so it does not
    // re-prepare on every block.
    const int hostChannels = std::min (numHostChannels, maxEngineChannels);
    const bool busNamesBed = channelCountForLayout (busLayout) == hostChannels;
    if (hostChannels != preparedHostChannels || (busNamesBed && busLayout != layout))
    {
        auto code = busNamesBed ? busLayout : layoutForChannelCount (hostChannels);
        if (code == OutputLayout::unrecognised)
            code = layout;
        prepare (sampleRate, maxBlockSize, code);
        ducker.setRelease (sampleRate, settings.duckerRelease); // prepare restored the default
        preparedHostChannels = hostChannels;
    }
    buildProcessingLists (std::min (hostChannels, numChannels));

    // The first update after prepare starts every level at its setting; later ones glide there.
    const bool firstUpdate = ! previousSettingsValid;
    updateCoefficients();
    updateSpreadBalance();
    glides.moveTo (settings, zoneTones.data(), spreadBalance.early, spreadBalance.late, firstUpdate ? 0 : glideSamples);
    for (auto& network : lateNetworks)
        network.setDiffusion (settings.diffusion, firstUpdate ? 0 : diffusionGlideSamples);
    bypassFade.moveTo (settings.bypass ? 1.0 : 0.0, firstUpdate ? 0 : glideSamples);
    if (! firstUpdate && settings.binauralPreview != binauralTarget)
        binauralSwitched = true;
    binauralTarget = settings.binauralPreview;

    // Bypass leaves the audio untouched once its crossfade is over.
    if (settings.bypass && ! bypassFade.isGliding())
    {
        // The levels come back as they are set, not from before the bypass. The reverb's own
        // glides (delays, tone, decay) stand still with its state and go on from there: jumping
        // them now would put a step into the frozen memories.
        glides.settle();
        meters.guardEngaged = false;
        meters.guardGainDb = 0.0f;
        meters.c80Db = static_cast<float> (clarity.getEstimate());
    }
    else
    {
        float* chunk[maxEngineChannels] = {};
        for (int offset = 0; offset < numSamples; offset += maxBlockSize)
        {
            if (settings.bypass && ! bypassFade.isGliding())
                break; // the crossfade to bypass is over: the rest stays as it came
            for (int c = 0; c < processedChannels; ++c)
                chunk[c] = channels[c] != nullptr ? channels[c] + offset : nullptr;
            processChunk (chunk, std::min (numSamples - offset, maxBlockSize));
        }
    }

    meters.channelCount = numChannels;
    meters.layoutCode = static_cast<int32_t> (layout);
}

void ZoneEngine::processChunk (float* const* io, int n)
{
    // chunk constants; the clarity taps and the meters take the levels as set, the audio path
    // their glides
    const double mix = glides.mix.getTarget();
    const double dryGain = 1.0 - mix;
    const double wetTap = wetScale * mix;
    const double trimGain = glides.trimGain.getTarget();
    const double detectorDivisor = std::max (activeCount, 1);
    ducker.beginChunk (settings, sampleRate);
    clarity.beginChunk (settings);

    float* dry[maxEngineChannels] = {};
    float* early[maxEngineChannels] = {};
    for (int c = 0; c < processedChannels; ++c)
    {
        const auto i = static_cast<size_t> (c);
        dry[c] = dryBuffers[i].data();
        early[c] = earlyBuffers[i].data();
        if (io[c] != nullptr)
            for (int j = 0; j < n; ++j)
                dry[c][j] = sanitiseInput (io[c][j]);
        else
            std::fill (dry[c], dry[c] + n, 0.0f);
        wetChunkSum[i] = 0.0;
    }

    // While bypass fades in or out, so does the reverb's own input: across a bypass the delay
    // memories then hold audio that ends and starts again from silence, and the state frozen
    // meanwhile resumes without a step. (The wet buffers are free until the mix fills them.)
    float* reverbInput[maxEngineChannels] = {};
    for (int c = 0; c < processedChannels; ++c)
        reverbInput[c] = dry[c];
    if (bypassFade.isGliding())
        for (int c = 0; c < processedChannels; ++c)
        {
            GlideRamp fade = bypassFade;
            reverbInput[c] = wetBuffers[static_cast<size_t> (c)].data();
            for (int j = 0; j < n; ++j)
                reverbInput[c][j] = static_cast<float> (dry[c][j] * (1.0 - fade.next()));
        }

    planGlides (io, n);
    RoomFeed feed;
    // Zone inputs (single precision) and their history, which the reflections read too while
    // the room spreads.
    for (int z = 0; z < numZones; ++z)
    {
        const auto zi = static_cast<size_t> (z);
        if (zoneChannelCount[zi] < 1)
            continue; // a zone without channels stays silent

        float* input = zoneInputBuffers[zi].data();
        const auto& weights = zoneWeights[zi];
        for (int j = 0; j < n; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < zoneInputCount[zi]; ++k)
            {
                const int c = zoneInputList[zi][static_cast<size_t> (k)];
                sum += weights[static_cast<size_t> (c)] * reverbInput[c][j];
            }
            input[j] = sum;
        }
    }
    feed.historyStart = zoneInputHistory[0].getWritePosition();
    for (int z = 0; z < numZones; ++z)
    {
        const auto zi = static_cast<size_t> (z);
        auto& history = zoneInputHistory[zi];
        const bool present = zoneChannelCount[zi] >= 1;
        for (int j = 0; j < n; ++j)
            history.push (present ? zoneInputBuffers[zi][static_cast<size_t> (j)] : 0.0f);
        feed.zoneHistory[z] = &history;
    }
    double earlyInputShare = 0.0;
    const bool spreads = planSpread (n, feed, earlyInputShare);
    float* earlyInput[maxEngineChannels] = {};
    for (int c = 0; c < processedChannels; ++c)
        earlyInput[c] = reverbInput[c];
    if (spreads)
    {
        spreadEarlyInputs (reverbInput, n, earlyInputShare, feed);
        for (int k = 0; k < activeCount; ++k)
        {
            const int m = activeList[static_cast<size_t> (k)];
            earlyInput[m] = spreadInputBuffers[static_cast<size_t> (m)].data();
        }
    }
    earlyReflections.process (earlyInput, n, early, processedChannels, reflectionsPlanned ? reflectionPlan.data() : nullptr);

    // The late networks, a zone at a time.
    for (int z = 0; z < numZones; ++z)
    {
        const auto zi = static_cast<size_t> (z);
        const int count = zoneChannelCount[zi];
        if (count < 1)
            continue;
        float* outputs[ZoneLateNetwork::maxOutputs] = {};
        for (int r = 0; r < count; ++r)
            outputs[r] = lateBuffers[static_cast<size_t> (zoneChannels[zi][static_cast<size_t> (r)])].data();
        lateNetworks[zi].process (zoneInputBuffers[zi].data(), n, outputs, count, spreads ? &feed : nullptr);
    }

    // Per sample: ducker, levels and tone, crossfeed, clarity taps and the guard band duck.
    ZoneMixStrip::Channel stripChannels[maxEngineChannels];
    for (int k = 0; k < activeCount; ++k)
    {
        const int m = activeList[static_cast<size_t> (k)];
        const auto i = static_cast<size_t> (m);
        auto& ch = stripChannels[k];
        ch.zone = channelZone[i];
        ch.dry = dry[m];
        ch.early = early[m];
        ch.late = lateBuffers[i].data();
        ch.wet = wetBuffers[i].data();
        ch.tone = &toneStates[i];
        ch.band = &clarity.bandStatesOf (m);
    }
    ZoneMixStrip::ChunkConstants mixConstants;
    mixConstants.erCrossfeed = glides.erCrossfeed;
    mixConstants.lateCrossfeed = glides.lateCrossfeed;
    mixConstants.spread = glides.spread;
    mixConstants.dryGain = dryGain;
    mixConstants.wetTap = wetTap;
    for (int z = 0; z < numZones; ++z)
    {
        // A zone's fully crossfed share, per active channel of the zone.
        mixConstants.zoneMeanScale[z] = zoneProcessedActiveCount[z] > 0 ? zoneShare / zoneProcessedActiveCount[z] : 0.0;
        mixConstants.duckZone[z] = clarity.ducksZone (z);
        mixConstants.erGain[z] = glides.erGain[z];
        mixConstants.lateGain[z] = glides.lateGain[z];
    }
    mixConstants.duckAmount = clarity.getDuckAmount();
    mixConstants.bandHighPass = clarity.getBandHighPass();
    mixConstants.bandLowPass = clarity.getBandLowPass();
    mixConstants.toneGlides = toneGlides.data();
    mixConstants.guardFade = clarity.getSwitchFade();
    mixStrip.load (stripChannels, activeCount, zoneTones.data(), mixConstants);

    // A stretch at a time, stage after stage: the ducker, the mix and the clarity measurement
    // each carry their own state from sample to sample, so running them in separate loops lets
    // the samples of one stage overlap instead of waiting on the whole chain.
    constexpr int span = ZoneMixStrip::toneSpan;
    double duckGains[span], earlyTaps[span], lateTaps[span];
    for (int from = 0; from < n; from += span)
    {
        const int length = std::min (n - from, span);
        mixStrip.filterTones (from, length);
        for (int j = 0; j < length; ++j)
            duckGains[j] = ducker.step (std::sqrt (mixStrip.dryPower (from + j) / detectorDivisor));
        mixStrip.mixTones (duckGains, earlyTaps, lateTaps);
        if (activeCount > 0)
            for (int j = 0; j < length; ++j)
                clarity.measure (earlyTaps[j] / activeCount, lateTaps[j] / activeCount);
    }

    mixStrip.store();

    delayAndMix (io, dry, n, mix, dryGain, trimGain);
    glides.advance (n);

    clarity.endChunk (settings, n, sampleRate);
    applyBinauralPreview (io, n);
    updateStatus (n, mix);
    if (bypassFade.isGliding())
        fadeToBypass (io, dry, n);
}

bool ZoneEngine::planSpread (int n, RoomFeed& feed, double& earlyInputShare) noexcept
{
    const auto& spread = glides.spread;
    const bool crossfeedsMove = glides.erCrossfeed.isGliding() || glides.lateCrossfeed.isGliding();
    if (! spread.isGliding() && ! (spread.getTarget() > 0.0))
        return false;

    if (spread.isGliding() || crossfeedsMove)
    {
        GlideRamp spreadGlide = spread, erGlide = glides.erCrossfeed, lateGlide = glides.lateCrossfeed;
        for (int j = 0; j < n; ++j)
        {
            const auto i = static_cast<size_t> (j);
            const double s = spreadGlide.next();
            const auto shares = roomspread::networkShares (s, lateGlide.next(), presentZones);
            ownShareAt[i] = shares.own;
            otherShareAt[i] = shares.other;
            tapShareAt[i] = s;
            earlyInputShareAt[i] = s * erGlide.next();
        }
        feed.ownShareAt = ownShareAt.data();
        feed.otherShareAt = otherShareAt.data();
        feed.tapShareAt = tapShareAt.data();
        earlyInputShare = -1.0; // per sample
        return true;
    }

    const double s = spread.getTarget();
    const auto shares = roomspread::networkShares (s, glides.lateCrossfeed.getTarget(), presentZones);
    feed.ownShare = shares.own;
    feed.otherShare = shares.other;
    feed.tapShare = s;
    earlyInputShare = s * glides.erCrossfeed.getTarget();
    return true;
}

void ZoneEngine::spreadEarlyInputs (float* const* input, int n, double earlyInputShare, const RoomFeed& feed) noexcept
{
    // Channel by channel through the chunk, so that every loop runs along contiguous samples:
    // first the room's and the zones' shares of every sample (each sum starting from zero with
    // its first channel), then each zone's and the room's together, then each channel's blend; four
    // samples at a time where the processor has AVX2.
    double* room = roomShareAt.data();
    const double roomWeight = activeCount > 0 ? roomShare / activeCount : 0.0;
    bool zoneStarted[numZones] = {};
    for (int k = 0; k < activeCount; ++k)
    {
        const int m = activeList[static_cast<size_t> (k)];
        const auto z = static_cast<size_t> (channelZone[static_cast<size_t> (m)]);
        const double zoneWeight = zoneShare / zoneProcessedActiveCount[z];
        double* zone = zoneShareAt[z].data();
        const float* in = input[m];
        const bool roomStarted = k > 0;
        const int done = avx::enabled() ? avx::addShares (in, n, zoneWeight, roomWeight, zoneStarted[z], roomStarted, zone, room) : 0;
        for (int j = done; j < n; ++j)
        {
            zone[j] = (zoneStarted[z] ? zone[j] : 0.0) + zoneWeight * in[j];
            room[j] = (roomStarted ? room[j] : 0.0) + roomWeight * in[j];
        }
        zoneStarted[z] = true;
    }
    for (int z = 0; z < numZones; ++z)
    {
        double* zone = zoneShareAt[static_cast<size_t> (z)].data();
        if (zoneStarted[z])
            for (int j = 0; j < n; ++j)
                zone[j] += room[j];
    }

    const double* shareAt = earlyInputShare < 0.0 ? earlyInputShareAt.data() : nullptr;
    for (int k = 0; k < activeCount; ++k)
    {
        const int m = activeList[static_cast<size_t> (k)];
        const double* heard = zoneShareAt[static_cast<size_t> (channelZone[static_cast<size_t> (m)])].data(); // zone and room
        const float* in = input[m];
        float* out = spreadInputBuffers[static_cast<size_t> (m)].data();
        const int done = avx::enabled() ? avx::blendShares (in, heard, shareAt, earlyInputShare, n, out) : 0;
        if (shareAt != nullptr)
            for (int j = done; j < n; ++j)
                out[j] = static_cast<float> (in[j] + (heard[j] - in[j]) * shareAt[j]);
        else
            for (int j = done; j < n; ++j)
                out[j] = static_cast<float> (in[j] + (heard[j] - in[j]) * earlyInputShare);
    }

    // The other zones' inputs through each channel's cluster, at the spread's share: a sum, in
    // single precision like the reflections' inputs, of straight stretches of the zones'
    // histories.
    const double* spreadAt = feed.tapShareAt;
    const auto settledShare = static_cast<float> (feed.tapShare * roomspread::earlyOtherShare);
    float* cluster = clusterBuffer.data();
    for (int k = 0; k < activeCount; ++k)
    {
        const int m = activeList[static_cast<size_t> (k)];
        const auto i = static_cast<size_t> (m);
        const auto& c = roomEarlyClusters[i];
        if (c.zoneCount == 0)
            continue;
        for (int f = 0; f < c.zoneCount; ++f)
        {
            // The four taps of one zone together, stretch by stretch between the places where
            // one of their reads wraps round the ring; the first zone starts the sum.
            static_assert (roomspread::roomEarlyTaps == 4);
            const auto& ring = *feed.zoneHistory[c.zones[f]];
            const float* history = ring.data();
            const int mask = ring.getMask();
            float gain[4];
            for (int t = 0; t < 4; ++t)
                gain[t] = static_cast<float> (c.gain[t] * c.zoneGain[f]);
            for (int from = 0; from < n;)
            {
                const float* read[4];
                int length = n - from;
                for (int t = 0; t < 4; ++t)
                {
                    const int at = (feed.historyStart - c.delay[t] + from) & mask;
                    read[t] = history + at;
                    length = std::min (length, mask + 1 - at);
                }
                float* to = cluster + from;
                if (f == 0)
                    for (int j = 0; j < length; ++j)
                        to[j] = gain[0] * read[0][j] + gain[1] * read[1][j] + gain[2] * read[2][j] + gain[3] * read[3][j];
                else
                    for (int j = 0; j < length; ++j)
                        to[j] += gain[0] * read[0][j] + gain[1] * read[1][j] + gain[2] * read[2][j] + gain[3] * read[3][j];
                from += length;
            }
        }
        float* out = spreadInputBuffers[i].data();
        if (spreadAt != nullptr)
            for (int j = 0; j < n; ++j)
                out[j] = static_cast<float> (out[j] + cluster[j] * (spreadAt[j] * roomspread::earlyOtherShare));
        else
            for (int j = 0; j < n; ++j)
                out[j] += cluster[j] * settledShare;
    }
}

// The glides that move delays sample by sample (the room size's in the reflections and the
// moving pre-delays) step through the chunk here, side by side: each is a chain of steps that
// wait on each other, and in one loop (four lanes at a time where the processor has AVX2) the
// chains overlap. The stages then take their values from the plans.
void ZoneEngine::planGlides (float* const* io, int n) noexcept
{
    constexpr int maxLanes = 1 + maxEngineChannels;
    GlideLane lanes[maxLanes];
    double* plans[maxLanes];
    int count = 0;
    auto add = [&] (const GlideLane& lane, double* plan) {
        lanes[count] = lane;
        plans[count++] = plan;
    };

    reflectionsPlanned = earlyReflections.isGliding();
    if (reflectionsPlanned)
        add (earlyReflections.roomGlide(), reflectionPlan.data());
    for (int m = 0; m < maxEngineChannels; ++m)
    {
        const auto i = static_cast<size_t> (m);
        preDelayPlanned[i] = m < processedChannels && io[m] != nullptr && channelActive[i] && ! preDelays[i].isSettled()
                             && preDelays[i].getRingSize() > 0;
        if (preDelayPlanned[i])
            add (preDelays[i].glideLane(), preDelayPlans[i].data());
    }
    if (count == 0)
        return;

    if (avx::enabled() && count <= avx::maxGlides)
    {
        double eased[maxLanes], value[maxLanes], target[maxLanes], coefficient[maxLanes], maxStep[maxLanes], snap[maxLanes];
        for (int k = 0; k < count; ++k)
        {
            eased[k] = *lanes[k].eased;
            value[k] = *lanes[k].value;
            target[k] = lanes[k].target;
            coefficient[k] = lanes[k].glide->coefficient;
            maxStep[k] = lanes[k].glide->maxStep;
            snap[k] = lanes[k].glide->snapDistance;
        }
        avx::GlideSet set { eased, value, target, coefficient, maxStep, snap, count };
        avx::stepGlides (set, n, plans);
        for (int k = 0; k < count; ++k)
        {
            *lanes[k].eased = eased[k];
            *lanes[k].value = value[k];
        }
    }
    else
    {
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < count; ++k)
            {
                auto& lane = lanes[k];
                lane.glide->step (*lane.eased, *lane.value, lane.target);
                plans[k][j] = *lane.value;
            }
    }
}

// Between processing and bypass: the processed output crossfades with the input.
void ZoneEngine::fadeToBypass (float* const* io, float* const* dry, int n) noexcept
{
    for (int c = 0; c < processedChannels; ++c)
    {
        float* out = io[c];
        if (out == nullptr)
            continue;
        GlideRamp fade = bypassFade;
        for (int j = 0; j < n; ++j)
        {
            const double b = fade.next();
            out[j] = static_cast<float> (flushTiny (out[j] * (1.0 - b) + dry[c][j] * b, stateFloor));
        }
    }
    bypassFade.advance (n);
}

// Per channel: pre-delay, dry/wet and trim; the LFE is muted or passed dry. Settled pre-delays
// run two channels side by side; each channel keeps its own arithmetic and sums. While the mix
// or the trim glides, each sample takes its own values from the glides, a channel at a time;
// once they are settled those are the chunk's values, in the same arithmetic.
void ZoneEngine::delayAndMix (float* const* io, float* const* dry, int n, double mix, double dryGain, double trimGain)
{
    const bool lfeFades = glides.lfeGain.isGliding();
    const bool lfePassesDry = exactlyEqual (glides.lfeGain.getTarget(), 1.0);
    const bool gliding = glides.mix.isGliding() || glides.trimGain.isGliding();

    // While the mix or the trim glides, every channel takes the same values sample by sample.
    double* wetGainAt = mixGlideAt.data();
    double* trimAt = trimGlideAt.data();
    if (gliding)
    {
        GlideRamp mixGlide = glides.mix, trimGlide = glides.trimGain;
        for (int j = 0; j < n; ++j)
        {
            wetGainAt[j] = mixGlide.next();
            trimAt[j] = trimGlide.next();
        }
    }

    // One channel on its own; while the mix or the trim glides, each sample takes its own values.
    auto processAlone = [&] (int m, auto glidingTag) {
        constexpr bool withGlides = decltype (glidingTag)::value;
        const auto i = static_cast<size_t> (m);
        float* out = io[m];
        const float* dryIn = dry[m];
        double wetSum = 0.0;
        auto mixInto = [&] (int j, double delayed) {
            wetSum += delayed * delayed;
            if constexpr (withGlides)
            {
                const double wetGain = wetGainAt[j];
                out[j] = static_cast<float> (flushTiny ((delayed * wetGain + dryIn[j] * (1.0 - wetGain)) * trimAt[j], stateFloor));
            }
            else
            {
                out[j] = static_cast<float> (flushTiny ((delayed * mix + dryIn[j] * dryGain) * trimGain, stateFloor));
            }
        };
        if (preDelayPlanned[i]) // its glide was stepped for the whole chunk first
            preDelays[i].processPlanned (wetBuffers[i].data(), n, preDelayPlans[i].data(), mixInto);
        else
            preDelays[i].process (wetBuffers[i].data(), n, mixInto);
        wetChunkSum[i] = wetSum;
    };
    int waiting = -1; // a settled channel waiting for a partner
    for (int m = 0; m < processedChannels; ++m)
    {
        const auto i = static_cast<size_t> (m);
        float* out = io[m];
        if (out == nullptr)
            continue;
        const float* dryIn = dry[m];

        if (! channelActive[i])
        {
            GlideRamp trimGlide = glides.trimGain, lfeGlide = glides.lfeGain;
            for (int j = 0; j < n; ++j)
            {
                if (lfeFades)
                    out[j] = static_cast<float> (flushTiny (dryIn[j] * trimGlide.next() * lfeGlide.next(), stateFloor));
                else
                    out[j] = lfePassesDry ? static_cast<float> (flushTiny (dryIn[j] * trimGlide.next(), stateFloor)) : 0.0f;
            }
        }
        else if (gliding)
        {
            processAlone (m, std::true_type {});
        }
        else if (preDelayPlanned[i])
        {
            processAlone (m, std::false_type {});
        }
        else if (preDelays[i].isSettled() && waiting < 0)
        {
            waiting = m;
        }
        else if (preDelays[i].isSettled() && preDelays[i].getRingSize() == preDelays[static_cast<size_t> (waiting)].getRingSize())
        {
            // Two settled channels side by side, each lane with its own sums.
            const auto w = static_cast<size_t> (waiting);
            float* outW = io[waiting];
            const float* dryW = dry[waiting];
            const DoublePair mixPair (mix), dryGainPair (dryGain), trimPair (trimGain), floor (stateFloor);
            DoublePair wetSum;
            PreDelayLine::processSettledPair (preDelays[w], preDelays[i], wetBuffers[w].data(), wetBuffers[i].data(), n,
                                              [&] (int j, DoublePair delayed) {
                wetSum = wetSum + delayed * delayed;
                const DoublePair level = (delayed * mixPair + DoublePair (dryW[j], dryIn[j]) * dryGainPair) * trimPair;
                DoublePair::flushTiny (level, floor).storeFloats (outW + j, out + j);
            });
            wetChunkSum[w] = wetSum.lane0();
            wetChunkSum[i] = wetSum.lane1();
            waiting = -1;
        }
        else
        {
            processAlone (m, std::false_type {});
        }
    }
    if (waiting >= 0)
        processAlone (waiting, std::false_type {});
}

// The one-pole steps of a chunk of n samples, worked out again only when the chunk length changes.
const ZoneEngine::ChunkSmoothing& ZoneEngine::chunkSmoothing (int n) noexcept
{
    if (n != smoothing.length)
    {
        smoothing.length = n;
        const double perChunk = 0.02 * sampleRate;
        smoothing.binauralStep = perChunk > 0.0 ? 1.0 - std::exp (-n / perChunk) : 1.0;
        smoothing.statusWeight = 1.0 - std::exp (-n / (0.12 * sampleRate));
    }
    return smoothing;
}

void ZoneEngine::applyBinauralPreview (float* const* io, int n)
{
    const double u = chunkSmoothing (n).binauralStep;
    const double target = settings.binauralPreview ? 1.0 : 0.0;
    const double chunkStartMix = binauralMix;
    binauralMix += (target - binauralMix) * u;

    if ((binauralMix > 1e-4 || chunkStartMix > 1e-4) && numChannels >= 2 && processedChannels >= 2)
    {
        float* left = binauralLeft.data();
        float* right = binauralRight.data();
        binaural.process (io, processedChannels, n, left, right);

        // After a switch the mix moves sample by sample, from where the last chunk left it.
        const bool moving = binauralSwitched && ! exactlyEqual (chunkStartMix, binauralMix);
        const double perSample = (binauralMix - chunkStartMix) / n;
        const auto m = static_cast<float> (binauralMix);
        const float keep = 1.0f - m;
        for (int k = 0; k < processedChannels; ++k)
        {
            float* out = io[k];
            if (out == nullptr)
                continue;
            // The blend of two tiny values could turn denormal: flushed like every output sample.
            const float* ear = k == 0 ? left : right; // channels from 2 on fade to silence
            for (int j = 0; j < n; ++j)
            {
                const float mj = moving ? static_cast<float> (chunkStartMix + perSample * (j + 1)) : m;
                const float kept = (moving ? 1.0f - mj : keep) * out[j];
                out[j] = flushTiny (k < 2 ? kept + mj * ear[j] : kept, static_cast<float> (stateFloor));
            }
        }
    }

    meters.binauralActive = binauralMix > 0.02;
}

void ZoneEngine::updateStatus (int n, double mix)
{
    const double w = chunkSmoothing (n).statusWeight;
    const double contributionScale = (wetScale * mix) * (wetScale * mix);

    double inputs[maxEngineChannels] = {};
    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = static_cast<size_t> (c);
        const double chunkPower = c < processedChannels ? wetChunkSum[i] / n : 0.0;
        wetPower[i] += (chunkPower - wetPower[i]) * w;
        inputs[c] = contributionScale * wetPower[i];
    }
    contribution.update (inputs, numChannels, w, meters);

    meters.c80Db = static_cast<float> (clarity.getEstimate());
    meters.guardGainDb = clarity.guardGainDb();
    meters.guardEngaged = clarity.isEngaged (settings);
}
