#pragma once

#include "EngineSettings.h"
#include "ImpulseReport.h"

// The acoustic report of a settings record, rendered in-process by the engine the processor
// drives: 7.1.4 in the host's channel order, a unit impulse on every input channel, 512-sample
// blocks and a tail as long as oriel-render gives it. The figures are those of
// `oriel-render --report` for the same values, without loading the plug-in.
ImpulseReport engineImpulseReport (const EngineSettings& settings, double sampleRate = 48000.0,
                                   ImpulseReport::Figures figures = ImpulseReport::Figures::all);
