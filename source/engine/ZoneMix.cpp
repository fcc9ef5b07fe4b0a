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

namespace
{
void putCoefficients (double* b0, double* b1, double* b2, double* a1, double* a2, int k, const BiquadCoefficients& c)
{
    b0[k] = c.b0;
    b1[k] = c.b1;
    b2[k] = c.b2;
    a1[k] = c.a1;
    a2[k] = c.a2;
}
} // namespace

void ToneStrip::load (int count, const ZoneTone* const* tones, const ChannelToneStates* const* states) noexcept
{
    size = count;
    for (int k = 0; k < count; ++k)
    {
        const auto& tone = *tones[k];
        erGain[k] = tone.erGain;
        lateGain[k] = tone.lateGain;
        putCoefficients (low.b0, low.b1, low.b2, low.a1, low.a2, k, tone.lowPass);
        putCoefficients (high.b0, high.b1, high.b2, high.a1, high.a2, k, tone.highPass);

        const auto& st = *states[k];
        erLow.s1[k] = st.erLowPass.s1;
        erLow.s2[k] = st.erLowPass.s2;
        erHigh.s1[k] = st.erHighPass.s1;
        erHigh.s2[k] = st.erHighPass.s2;
        lateLow.s1[k] = st.lateLowPass.s1;
        lateLow.s2[k] = st.lateLowPass.s2;
        lateHigh.s1[k] = st.lateHighPass.s1;
        lateHigh.s2[k] = st.lateHighPass.s2;
    }
}

void ToneStrip::store (ChannelToneStates* const* states) const noexcept
{
    for (int k = 0; k < size; ++k)
    {
        auto& st = *states[k];
        st.erLowPass = { erLow.s1[k], erLow.s2[k] };
        st.erHighPass = { erHigh.s1[k], erHigh.s2[k] };
        st.lateLowPass = { lateLow.s1[k], lateLow.s2[k] };
        st.lateHighPass = { lateHigh.s1[k], lateHigh.s2[k] };
    }
}
