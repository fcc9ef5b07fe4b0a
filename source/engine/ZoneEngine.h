#pragma once

#include "BinauralPreview.h"
#include "ClarityGuard.h"
#include "ContributionMeter.h"
#include "Ducker.h"
#include "EarlyReflections.h"
#include "EngineMeters.h"
#include "EngineSettings.h"
#include "LateNetwork.h"
#include "Layout.h"
#include "PreDelayLine.h"
#include "RoomSpread.h"
#include "ZoneMix.h"

#include <array>
#include <vector>

// The whole zone reverb: processes up to 16 channels in place.
// Driven only from the processor's audio callbacks; no locks, no atomics.
class ZoneEngine
{
public:
    ZoneEngine();

    void prepare (double sampleRate, int maxBlockSize, OutputLayout layout);
    void setSettings (const EngineSettings& newSettings);
    // Processes the host buffer in place. Never touches more than the host's channels: a count
    // that matches no layout keeps the layout, processes the channels both have, and
    // re-prepares only when the host count changes again. A known bed layout of the host's
    // channel count (busLayout) tells apart beds of one count, such as 7.1 and 5.1.2: a switch
    // between them re-prepares too. Non-finite (or absurdly loud) input
    // samples are taken as silence. Bypass crossfades to the input over the glide time; from
    // then on the buffer is left exactly as it came and the reverb stands still.
    void processBlock (float* const* channels, int numChannels, int numSamples,
                       OutputLayout busLayout = OutputLayout::unrecognised);
    void reset();
    void resetMeters();

    const EngineMeters& getMeters() const noexcept { return meters; }
    const EngineSettings& getSettings() const noexcept { return settings; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    int getNumChannels() const noexcept { return numChannels; }
    OutputLayout getLayout() const noexcept { return layout; }

    // Read-only views of the stages, for tests and diagnostics.
    const EarlyReflectionBank& getEarlyReflections() const noexcept { return earlyReflections; }
    const ZoneLateNetwork& getLateNetwork (int zone) const noexcept { return lateNetworks[static_cast<size_t> (zone)]; }
    const PreDelayLine& getPreDelayLine (int channel) const noexcept { return preDelays[static_cast<size_t> (channel)]; }
    const ZoneTone& getZoneTone (int zone) const noexcept { return zoneTones[static_cast<size_t> (zone)]; }
    const MixGlides& getMixGlides() const noexcept { return glides; }
    const ToneGlide& getToneGlide (int zone) const noexcept { return toneGlides[static_cast<size_t> (zone)]; }
    int getGlideSamples() const noexcept { return glideSamples; }
    float getZoneWeight (int zone, int channel) const noexcept { return zoneWeights[static_cast<size_t> (zone)][static_cast<size_t> (channel)]; }
    const Ducker& getDucker() const noexcept { return ducker; }
    const ClarityGuard& getClarityGuard() const noexcept { return clarity; }
    const BinauralPreview& getBinauralPreview() const noexcept { return binaural; }
    const ContributionMeter& getContributionMeter() const noexcept { return contribution; }
    double getBinauralMix() const noexcept { return binauralMix; }
    int getCoefficientUpdateCount() const noexcept { return coefficientUpdates; }

private:
    void rebuildChannelMap();
    void buildProcessingLists (int channelsToProcess);
    void updateCoefficients();
    void settleGlides() noexcept; // every control where it is set, without a glide
    void processChunk (float* const* io, int numSamples);
    void delayAndMix (float* const* io, float* const* dry, int numSamples, double mix, double dryGain, double trimGain);
    void applyBinauralPreview (float* const* io, int numSamples);
    void fadeToBypass (float* const* io, float* const* dry, int numSamples) noexcept;
    void updateStatus (int numSamples, double mix);
    void planGlides (float* const* io, int numSamples) noexcept;
    void updateSpreadBalance() noexcept; // when the spread or a crossfeed is set anew
    // The room's spread for a chunk: the networks' feed and the reflections' input share, per
    // sample while the spread or a crossfeed moves. False when nothing spreads.
    bool planSpread (int numSamples, RoomFeed& feed, double& earlyInputShare) noexcept;
    // Each active channel's reflections hear its crossfeed share of its zone and of the room,
    // and every other zone's input through a cluster of taps of the channel's own.
    void spreadEarlyInputs (float* const* input, int numSamples, double earlyInputShare, const RoomFeed& feed) noexcept;
    struct ChunkSmoothing
    {
        int length = -1;
        double binauralStep = 0.0, statusWeight = 0.0;
    };
    const ChunkSmoothing& chunkSmoothing (int n) noexcept;
    ChunkSmoothing smoothing;

    // control
    EngineSettings settings;
    EngineSettings previousSettings;
    bool previousSettingsValid = false;
    int coefficientUpdates = 0;
    // Level-type settings, tone and switches glide to a new value over 20 ms instead of stepping
    // at a block edge.
    static constexpr double glideSeconds = 0.02;
    // Diffusion changes the late lines' allpasses, inside their loops: done quickly, the change
    // itself would be heard as a burst in the tail.
    static constexpr double diffusionGlideSeconds = 0.2;
    int diffusionGlideSamples = 9600;
    MixGlides glides;
    GlideRamp bypassFade; // 1 = bypassed: the output crossfades to the input over the glide time
    int glideSamples = 960;

    // format
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    int numChannels = 2;
    OutputLayout layout = OutputLayout::stereo;
    int preparedHostChannels = 2; // the host channel count the current preparation serves

    // per channel
    std::array<std::vector<float>, maxEngineChannels> dryBuffers;
    std::array<std::vector<float>, maxEngineChannels> earlyBuffers;
    std::array<std::vector<float>, maxEngineChannels> lateBuffers; // the networks' outputs
    std::array<std::vector<float>, maxEngineChannels> wetBuffers;  // wet before the pre-delay
    std::array<std::vector<float>, numZones> zoneInputBuffers;
    std::array<FloatRing, numZones> zoneInputHistory; // kept always, for a spread that sets in
    std::array<std::vector<float>, maxEngineChannels> spreadInputBuffers; // the reflections' inputs while the room spreads
    std::vector<double> ownShareAt, otherShareAt, tapShareAt, earlyInputShareAt; // per sample while the spread moves
    std::vector<double> roomShareAt;                       // the reflections' room share per sample
    std::array<std::vector<double>, numZones> zoneShareAt; // and each zone's, then the two together
    // Per channel, the cluster through which its reflections hear the other zones.
    std::array<roomspread::RoomEarlyCluster, maxEngineChannels> roomEarlyClusters {};
    std::vector<float> clusterBuffer; // one channel's cluster for the chunk
    roomspread::Balance spreadBalance;
    double balancedFor[3] = { -1.0, -1.0, -1.0 }; // spread and crossfeeds the balance was worked out for
    int presentZones = 0;
    std::array<PreDelayLine, maxEngineChannels> preDelays;
    std::array<std::vector<double>, maxEngineChannels> preDelayPlans; // per sample while a pre-delay glides
    std::array<bool, maxEngineChannels> preDelayPlanned {};
    std::vector<double> mixGlideAt, trimGlideAt;                       // per sample while the mix or trim glides
    std::vector<double> reflectionPlan; // the reflections' room scale per sample while it glides
    bool reflectionsPlanned = false;
    std::array<ChannelToneStates, maxEngineChannels> toneStates {};
    ZoneMixStrip mixStrip;
    std::array<double, maxEngineChannels> wetPower {};
    std::array<double, maxEngineChannels> wetChunkSum {};

    // channel map of the prepared layout
    std::array<int32_t, maxEngineChannels> channelZone {};
    std::array<bool, maxEngineChannels> channelActive {};
    std::array<std::array<int, ZoneLateNetwork::maxOutputs>, numZones> zoneChannels {};
    std::array<int, numZones> zoneChannelCount {};
    std::array<int, numZones> zoneActiveCount {};
    std::array<std::array<float, maxEngineChannels>, numZones> zoneWeights {};

    // The channels actually processed in this block: never more than the host passed.
    int processedChannels = 0;
    int listsBuiltFor = -1;
    std::array<int, maxEngineChannels> activeList {};
    int activeCount = 0;
    std::array<std::array<int, maxEngineChannels>, numZones> zoneInputList {};
    std::array<int, numZones> zoneInputCount {};
    std::array<int, numZones> zoneProcessedActiveCount {};

    // per zone
    std::array<ZoneTone, numZones> zoneTones {};
    std::array<ToneGlide, numZones> toneGlides {};
    std::array<ZoneLateNetwork, numZones> lateNetworks;

    // stages
    EarlyReflectionBank earlyReflections;
    Ducker ducker;
    ClarityGuard clarity;
    BinauralPreview binaural;
    std::vector<float> binauralLeft, binauralRight;
    double binauralMix = 0.0;
    // Set once the preview is switched after prepare or reset: from then on its mix moves
    // sample by sample. The fade-in of a fresh engine keeps its steps of one chunk.
    bool binauralSwitched = false;
    bool binauralTarget = false;
    ContributionMeter contribution;
    EngineMeters meters;
};
