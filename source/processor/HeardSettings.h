#pragma once

#include "EngineSettings.h"
#include "LinkedChanges.h"

// The engine's settings record filled from the values a block hears. Every parameter is looked
// up by its ID once, at construction, so that filling the record on the audio thread costs a
// read per field and no search by name.
class HeardSettings
{
public:
    explicit HeardSettings (const LinkedChanges& changes);

    EngineSettings read() const;

private:
    struct ZoneHandles
    {
        int er, late, preDelayL, preDelayR, decay, highCut, lowCut; // preDelayR -1: the zone has one pre-delay
    };

    const LinkedChanges& changes;
    ZoneHandles zones[numZones];
    int masterPreDelay, masterReverbTime, zoneLink, dryWet, roomSize, erCrossfeed, lateCrossfeed, outputTrim,
        duckerOn, duckerThreshold, duckerDepth, duckerRelease, lfeMode, bypass, binauralPreview, clarityGuard,
        clarityThreshold, clarityDuck, spread, diffusion;
};
