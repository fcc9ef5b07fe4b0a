#include "PluginProcessor.h"

#include <cmath>

namespace
{
bool countsAsMove (float delta, float threshold) { return std::isfinite (delta) && std::abs (delta) > threshold; }
} // namespace

void HalvornOrielVaultProcessor::applyZoneLink()
{
    const float masterPreDelay = rawValue ("masterPreDelay");
    const float masterReverbTime = rawValue ("masterReverbTime");

    if (rawValue ("zoneLink") > 0.5f)
    {
        const float preDelayMove = masterPreDelay - lastMasterPreDelay;
        const float reverbTimeMove = masterReverbTime - lastMasterReverbTime;

        if (countsAsMove (preDelayMove, 1.0e-4f))
            for (int zone = 0; zone < numZones; ++zone)
                for (auto slot : { ZoneSlot::preDelay, ZoneSlot::preDelayR })
                    if (zoneHasSlot (zone, slot))
                    {
                        const auto* id = zoneParameterId (zone, slot);
                        setParameterValue (id, rawValue (id) + preDelayMove);
                    }

        if (countsAsMove (reverbTimeMove, 1.0e-5f))
            for (int zone = 0; zone < numZones; ++zone)
            {
                const auto* id = zoneParameterId (zone, ZoneSlot::decay);
                setParameterValue (id, rawValue (id) + reverbTimeMove);
            }
    }

    lastMasterPreDelay = masterPreDelay;
    lastMasterReverbTime = masterReverbTime;
}

void HalvornOrielVaultProcessor::followSurroundPreDelayLink()
{
    const auto* link = parameters.getParameter (zoneParameterId (1, ZoneSlot::preDelayLink));
    const float left = rawValue (zoneParameterId (1, ZoneSlot::preDelay));

    if (link == nullptr || link->getValue() < 0.5f)
    {
        lastSurroundPreDelayL = left;
        return;
    }

    if (std::abs (left - lastSurroundPreDelayL) > 1.0e-4f)
    {
        setParameterValue (zoneParameterId (1, ZoneSlot::preDelayR), left);
        lastSurroundPreDelayL = left;
    }
}
