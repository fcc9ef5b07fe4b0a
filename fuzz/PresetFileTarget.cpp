// A user preset file as the plug-in reads it: the guarded text check on the file's bytes, then
// the preset reader.
//
// Invariants beyond running cleanly under the sanitizers:
// - a file that reads gives a usable name and category and every value inside its parameter's
//   range;
// - saving what was read and reading that gives the same name and category, and the values
//   within the file format's precision (four decimals); saving and reading once more changes
//   nothing at all.

#include "FuzzSupport.h"

#include "ExactlyEqual.h"
#include "GuardedXml.h"
#include "ParameterLayout.h"
#include "PresetFiles.h"
#include "PresetValues.h"

#include <cstddef>
#include <cstdint>

namespace
{
using fuzzsupport::require;

juce::NormalisableRange<float> rangeOf (const char* id)
{
    if (const auto range = continuousParameterRange (id))
        return *range;
    return { 0.0f, 1.0f, 1.0f }; // the LFE mode, a choice of two
}

// What readFile does with a file's bytes, without the file.
presetfiles::Reading readBytes (const uint8_t* data, size_t size)
{
    if (size > presetfiles::maxFileBytes || guardedxml::checkText (data, size) != guardedxml::TextCheck::passed)
        return { std::nullopt, "refused" };
    return presetfiles::fromText (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
}

void requireUsable (const presetfiles::UserPreset& preset)
{
    require (presetfiles::isAcceptableName (preset.name), "a preset read with an unusable name");
    require (preset.category.length() <= presetfiles::maxCategoryLength, "a preset read with a category too long");
    for (const auto& v : presetValuesOf (preset.settings, PresetKind::libraryOrUser))
    {
        const auto range = rangeOf (v.id);
        require (fuzzsupport::isWithin (v.value, range.start, range.end), juce::String (v.id) + " outside its range");
    }
}

presetfiles::UserPreset savedAndRead (const presetfiles::UserPreset& preset)
{
    const auto text = presetfiles::toText (preset.name, preset.category, preset.settings);
    require (text.getNumBytesAsUTF8() <= presetfiles::maxFileBytes, "a saved preset is larger than a readable file");
    const auto utf8 = text.toStdString();
    auto reading = readBytes (reinterpret_cast<const uint8_t*> (utf8.data()), utf8.size());
    require (reading.preset.has_value(), "a saved preset does not read back: " + reading.problem);
    return std::move (*reading.preset);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzsupport::initialiseFramework();
    const auto reading = readBytes (data, size);
    if (! reading.preset.has_value())
    {
        require (reading.problem.isNotEmpty(), "a preset refused without a reason");
        return 0;
    }
    const auto& read = *reading.preset;
    requireUsable (read);

    const auto once = savedAndRead (read);
    require (once.name == read.name && once.category == read.category, "name or category changed by saving");
    const auto before = presetValuesOf (read.settings, PresetKind::libraryOrUser);
    const auto after = presetValuesOf (once.settings, PresetKind::libraryOrUser);
    for (size_t i = 0; i < before.size(); ++i)
        require (std::abs (after[i].value - before[i].value) <= 0.5e-4f + 1.0e-6f * std::abs (before[i].value),
                 juce::String (before[i].id) + " moved from " + juce::String (before[i].value, 9) + " to "
                     + juce::String (after[i].value, 9) + " by saving");

    const auto twice = savedAndRead (once);
    const auto again = presetValuesOf (twice.settings, PresetKind::libraryOrUser);
    for (size_t i = 0; i < after.size(); ++i)
        require (exactlyEqual (again[i].value, after[i].value), juce::String (after[i].id) + " moved by saving a second time");
    return 0;
}
