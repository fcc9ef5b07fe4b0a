#include "WindowScale.h"

#include "GuardedXml.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace windowscale
{
namespace
{
// "1.25\n" and a little room: anything longer was not written by this plug-in.
constexpr size_t maximumSettingsBytes = 64;
} // namespace

float limited (float scale)
{
    if (! std::isfinite (scale))
        return 1.0f;
    return juce::jlimit (smallest, largest, scale);
}

float snappedToStep (float scale)
{
    const auto s = limited (scale);
    for (const auto step : steps)
        if (std::abs (s - step) <= snapDistance)
            return step;
    return s;
}

juce::String percentText (float scale)
{
    return juce::String (juce::roundToInt (scale * 100.0f)) + " %";
}

float fittedToArea (float wanted, float current, juce::Rectangle<int> windowOnScreen, juce::Rectangle<int> usableArea)
{
    if (windowOnScreen.isEmpty() || usableArea.isEmpty() || ! (current > 0.0f))
        return wanted;

    // The window's size is proportional to its scale, so the room left on the screen is a factor
    // on the current scale.
    const auto room = juce::jmin ((float) usableArea.getWidth() / (float) windowOnScreen.getWidth(),
                                  (float) usableArea.getHeight() / (float) windowOnScreen.getHeight());
    return juce::jmax (smallestFitted, juce::jmin (wanted, current * room));
}

juce::File machineSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Halvorn")
        .getChildFile ("Oriel Vault")
        .getChildFile ("window-scale.txt");
}

std::optional<float> parseScale (const juce::String& text)
{
    if (text.trim().length() > 16)
        return std::nullopt;

    const auto value = guardedxml::finiteNumber (text);
    if (! value.has_value() || *value < (double) smallest - 1.0e-6 || *value > (double) largest + 1.0e-6)
        return std::nullopt;

    return limited ((float) *value);
}

float readDefaultScale (const juce::File& file)
{
    if (const auto text = guardedxml::readTextFile (file, maximumSettingsBytes))
        if (const auto scale = parseScale (*text))
            return *scale;
    return 1.0f;
}

bool writeDefaultScale (const juce::File& file, float scale)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // As many digits as tell every float apart, so the scale read back is the one written (a
    // dragged scale such as 1.3333334 would come back as 1.33333 with the stream's default six).
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << std::setprecision (std::numeric_limits<float>::max_digits10) << limited (scale) << '\n';
    return file.replaceWithText (juce::String (out.str()), false, false, "\n");
}
} // namespace windowscale
