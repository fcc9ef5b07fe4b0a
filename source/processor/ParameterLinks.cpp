/*
 * Carries moves of a master or left control over to the controls linked to it. Both methods
 * compare the current value with a remembered one: zones receive the difference, which keeps their
 * offsets, while the right surround pre-delay takes the left one's value. The remembered values
 * also follow while a link is off, so switching it on causes no jump.
 */
#include "LinkedChanges.h"
#include "ParameterLayout.h"

#include "EngineSettings.h"

#include <cmath>

namespace
{
// A NaN or infinite difference is no move, so applyZoneLink writes nothing for it.
bool countsAsMove (float delta, float threshold) { return std::isfinite (delta) && std::abs (delta) > threshold; }
} // namespace

void LinkedChanges::applyZoneLink()
{
    const float masterPreDelay = current ("masterPreDelay");
    const float masterReverbTime = current ("masterReverbTime");

    if (current ("zoneLink") > 0.5f)
    {
        const float preDelayMove = masterPreDelay - lastMasterPreDelay;
        const float reverbTimeMove = masterReverbTime - lastMasterReverbTime;

        if (countsAsMove (preDelayMove, 1.0e-4f))
            for (int zone = 0; zone < numZones; ++zone)
                for (auto slot : { ZoneSlot::preDelay, ZoneSlot::preDelayR })
                    if (zoneHasSlot (zone, slot))
                    {
                        const auto* id = zoneParameterId (zone, slot);
                        write (id, current (id) + preDelayMove);
                    }

        if (countsAsMove (reverbTimeMove, 1.0e-5f))
            for (int zone = 0; zone < numZones; ++zone)
            {
                const auto* id = zoneParameterId (zone, ZoneSlot::decay);
                write (id, current (id) + reverbTimeMove);
            }
    }

    // With the link off, a master move from 20 to 50 ms is only remembered here; switching on
    // later finds a difference of 0.
    lastMasterPreDelay = masterPreDelay;
    lastMasterReverbTime = masterReverbTime;
}

void LinkedChanges::followSurroundPreDelayLink()
{
    // A switch reads on from the middle of its travel.
    const bool linked = current (zoneParameterId (1, ZoneSlot::preDelayLink)) > 0.5f;
    const float left = current (zoneParameterId (1, ZoneSlot::preDelay));

    if (! linked)
    {
        lastSurroundPreDelayL = left;
        return;
    }

    // A right value changed alone stays until the left one moves.
    if (std::abs (left - lastSurroundPreDelayL) > 1.0e-4f)
    {
        write (zoneParameterId (1, ZoneSlot::preDelayR), left);
        lastSurroundPreDelayL = left;
    }
}
