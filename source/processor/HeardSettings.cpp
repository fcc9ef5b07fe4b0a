/*
 * Turns the parameter values a block hears into the plain record the engine works from. The
 * constructor resolves parameter IDs to integer handles through LinkedChanges, and read() then
 * loads the current value behind each handle, converting percentages and switches on the way. No
 * values are kept between calls, so a new record reflects whatever LinkedChanges holds at that
 * moment.
 */
#include "HeardSettings.h"

#include "ParameterLayout.h"

// Keeps a reference, so the LinkedChanges object must outlive this one.
HeardSettings::HeardSettings (const LinkedChanges& changesIn) : changes (changesIn)
{
    // An ID that matches no parameter gives -1 without any error, and its field then reads 0.
    auto handle = [this] (const char* id) { return changes.handleOf (id); };
    for (int zone = 0; zone < numZones; ++zone)
    {
        auto& z = zones[zone];
        z.er = handle (zoneParameterId (zone, ZoneSlot::er));
        z.late = handle (zoneParameterId (zone, ZoneSlot::late));
        z.preDelayL = handle (zoneParameterId (zone, ZoneSlot::preDelay));
        z.preDelayR = zoneHasSlot (zone, ZoneSlot::preDelayR) ? handle (zoneParameterId (zone, ZoneSlot::preDelayR)) : -1;
        z.decay = handle (zoneParameterId (zone, ZoneSlot::decay));
        z.highCut = handle (zoneParameterId (zone, ZoneSlot::highCut));
        z.lowCut = handle (zoneParameterId (zone, ZoneSlot::lowCut));
    }

    masterPreDelay = handle ("masterPreDelay");
    masterReverbTime = handle ("masterReverbTime");
    zoneLink = handle ("zoneLink");
    dryWet = handle ("dryWet");
    roomSize = handle ("roomSize");
    erCrossfeed = handle ("erCrossfeed");
    lateCrossfeed = handle ("lateCrossfeed");
    outputTrim = handle ("outputTrim");
    duckerOn = handle ("duckerOn");
    duckerThreshold = handle ("duckerThreshold");
    duckerDepth = handle ("duckerDepth");
    duckerRelease = handle ("duckerRelease");
    lfeMode = handle ("lfeMode");
    bypass = handle ("bypass");
    binauralPreview = handle ("binauralPreview");
    clarityGuard = handle ("clarityGuard");
    clarityThreshold = handle ("clarityThreshold");
    clarityDuck = handle ("clarityDuck");
    spread = handle ("spread");
    diffusion = handle ("diffusion");
}

EngineSettings HeardSettings::read() const
{
    // Values arrive in the parameter's own units, not normalised to 0..1.
    auto heard = [this] (int handle) { return changes.current (handle); };
    EngineSettings s;

    for (int zone = 0; zone < numZones; ++zone)
    {
        const auto& h = zones[zone];
        auto& z = s.zones[zone];
        z.erLevel = heard (h.er);
        z.lateLevel = heard (h.late);
        z.preDelayL = heard (h.preDelayL);
        // Needs preDelayL filled first: a zone with one pre-delay uses it for both sides, whereas
        // reading handle -1 would give 0.
        z.preDelayR = h.preDelayR >= 0 ? heard (h.preDelayR) : z.preDelayL;
        z.decay = heard (h.decay);
        z.highCut = heard (h.highCut);
        z.lowCut = heard (h.lowCut);
    }

    s.masterPreDelay = heard (masterPreDelay);
    s.masterReverbTime = heard (masterReverbTime);
    // Switches are heard as floats, so 0.5 divides off from on.
    s.zoneLink = heard (zoneLink) > 0.5f;
    s.dryWet = heard (dryWet);
    s.roomSize = heard (roomSize);
    // Percent to fraction: a heard 35 becomes 0.35.
    s.erCrossfeed = heard (erCrossfeed) * 0.01f;
    s.lateCrossfeed = heard (lateCrossfeed) * 0.01f;
    s.outputTrim = heard (outputTrim);
    s.duckerOn = heard (duckerOn) > 0.5f;
    s.duckerThreshold = heard (duckerThreshold);
    s.duckerDepth = heard (duckerDepth);
    s.duckerRelease = heard (duckerRelease);
    // Collapses to two modes: anything above 0.5 gives 1.
    s.lfeMode = heard (lfeMode) > 0.5f ? 1 : 0;
    s.bypass = heard (bypass) > 0.5f;
    s.binauralPreview = heard (binauralPreview) > 0.5f;
    s.clarityGuard = heard (clarityGuard) > 0.5f;
    s.clarityThreshold = heard (clarityThreshold);
    s.clarityDuck = heard (clarityDuck);
    s.spread = heard (spread) * 0.01f;
    s.diffusion = heard (diffusion) * 0.01f;
    return s;
}
