#include "ZoneMix.h"

ZoneTone makeZoneTone (const ZoneSettings& zone, double sampleRate)
{
    ZoneTone tone;
    tone.erGain = decibelsToGain (safeClamp (static_cast<double> (zone.erLevel), -60.0, 24.0));
    tone.lateGain = decibelsToGain (safeClamp (static_cast<double> (zone.lateLevel), -60.0, 24.0));
    tone.lowPass = makeLowPass (sampleRate, safeClamp (static_cast<double> (zone.highCut), 500.0, 20000.0), butterworthQ);
    if (zone.lowCut > 21.0f)
        tone.highPass = makeHighPass (sampleRate, safeClamp (static_cast<double> (zone.lowCut), 20.0, 500.0), butterworthQ);
    return tone;
}

double channelPreDelayMs (const ZoneSettings& zone, const SpeakerInfo& speaker)
{
    double ms = static_cast<double> (zone.preDelayL);
    if (isCentreSpeaker (speaker))
        ms = (static_cast<double> (zone.preDelayL) + static_cast<double> (zone.preDelayR)) * 0.5;
    else if (speaker.azimuth > 0.0f)
        ms = zone.preDelayR;
    return safeClamp (ms, 0.0, 200.0);
}
