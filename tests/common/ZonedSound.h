#pragma once

#include "PluginProcessor.h"

// Spread and Diffusion at 0 %: the plug-in's sound from before they existed, each zone's reverb
// kept to its own speakers. A new instance starts both at 100 %; a test whose expectations were
// taken from the zoned sound (a click staying in its zone, a measured figure) sets them to 0 %
// first, so that it goes on hearing what it was written for.
namespace zonedsound
{
inline constexpr const char* parameterIds[] = { "spread", "diffusion" };

inline void select (HalvornOrielVaultProcessor& processor)
{
    for (const char* id : parameterIds)
        if (auto* p = processor.parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (0.0f));
}
} // namespace zonedsound
