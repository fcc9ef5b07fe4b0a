#include "MeterView.h"

#include <cmath>

void MeterView::copyFrom (const MeterSnapshot& snapshot)
{
    for (size_t zone = 0; zone < zoneWetPercent.size(); ++zone)
        zoneWetPercent[zone] = snapshot.zoneWetPercent[zone].load();

    c80Db = snapshot.c80Db.load();
    guardGainDb = snapshot.guardGainDb.load();
    guardEngaged = snapshot.guardEngaged.load();
    binauralActive = snapshot.binauralActive.load();
    channelCount = snapshot.channelCount.load();
    // Below the codes reads as the first (mono), above them as unrecognised.
    const auto code = snapshot.layoutCode.load();
    const auto layout = static_cast<OutputLayout> (code);
    layoutCode = code < 0 ? OutputLayout::mono : (isKnownLayout (layout) ? layout : OutputLayout::unrecognised);
    sampleRate = snapshot.sampleRate.load();
}

juce::String oneDecimal (double value)
{
    // Rounds half away from zero at the first decimal, like printf, and never prints "-0.0".
    auto text = juce::String::formatted ("%.1f", value);
    return text == "-0.0" ? juce::String ("0.0") : text;
}

juce::String wetPercentText (float percent)
{
    // A value that is not a number shows as 0 rather than an undefined integer conversion.
    const auto rounded = std::isfinite (percent) ? std::nearbyint ((double) juce::jlimit (-1.0e6f, 1.0e6f, percent))
                                                 : 0.0;
    return juce::String ((int) rounded) + "%";
}

C80Text c80Text (float c80Db)
{
    if (c80Db >= c80NoEstimateDb)
        return { juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")), {} };

    return { oneDecimal (c80Db), "dB" };
}
