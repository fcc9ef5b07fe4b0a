/*
 * Turns a preset's name, category and settings into XML text and back, and keeps each preset as
 * one file in a folder. Saving runs from the name checks through toXml and toText to a temporary
 * file that is renamed over the target. Reading runs the other way, from the file to text, to an
 * element, to a settings record, and each stage can end it with a reason instead of a preset.
 * Nothing is cached between calls, so the folder on disk is the only state. The value list from
 * presetValuesOf sets which attributes are written and which are expected.
 */
#include "PresetFiles.h"

#include "AddedParameters.h"
#include "GuardedXml.h"
#include "ParameterLayout.h"
#include "PresetValues.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace presetfiles
{
namespace
{
// These names are both written and looked up, so changing one makes presets already on disk
// unreadable or drops their category.
const char* const rootTag = "ORIELVAULTPRESET";
const char* const formatAttribute = "format";
const char* const nameAttribute = "name";
const char* const categoryAttribute = "category";

// A number of a sensible size: a value beyond any parameter's range is clamped, one beyond
// this is no value at all.
std::optional<float> finiteNumber (const juce::String& text)
{
    // The limit is checked before narrowing to float. An attribute of 2000000000 is refused here,
    // while 500000 passes and is left for fromXml to clamp.
    const auto value = guardedxml::finiteNumber (text);
    if (! value.has_value() || std::abs (*value) > 1.0e9)
        return std::nullopt;
    return (float) *value;
}

bool hasControlCharacters (const juce::String& text)
{
    for (auto c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// The LFE mode is the one carried choice: 0 ("Mute") or 1 ("Bypass").
juce::NormalisableRange<float> rangeOfCarried (const juce::String& id)
{
    // Only start and end of this range are used by fromXml, so the step of 1 rounds nothing. An
    // LFE mode of 0.7 stays 0.7 until settingsWithPresetValues takes anything above 0.5 as 1.
    if (const auto range = continuousParameterRange (id))
        return *range;
    return { 0.0f, 1.0f, 1.0f };
}
} // namespace

// Only builds the path and touches no disk; save creates the folder when the first preset is
// written.
juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Halvorn")
        .getChildFile ("Oriel Vault")
        .getChildFile ("Presets");
}

bool isAcceptableName (const juce::String& name)
{
    // Comparing with the trimmed copy refuses outer spaces instead of removing them, so the name
    // in the file and the file's own name cannot drift apart. A leading dot is refused too, and a
    // name of exactly 64 characters still passes.
    const auto trimmed = name.trim();
    return trimmed.isNotEmpty() && trimmed == name && name.length() <= maxNameLength && ! hasControlCharacters (name)
           && ! name.containsAnyOf ("/\\:*?\"<>|") && ! name.startsWithChar ('.');
}

std::unique_ptr<juce::XmlElement> toXml (const juce::String& name, const juce::String& category, const EngineSettings& settings)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute (formatAttribute, formatVersion);
    root->setAttribute (nameAttribute, name);
    // An empty category leaves no attribute, and fromXml reads the missing attribute back as an
    // empty category.
    if (category.isNotEmpty())
        root->setAttribute (categoryAttribute, category);
    // Four decimals are written and the padding is then stripped: 2.4 becomes "2.4000" and then
    // "2.4", and 100 becomes "100.0000", "100." and then "100". Zeros must go before the point,
    // because the point is what keeps the zeros of 100 itself from being trimmed.
    for (const auto& v : presetValuesOf (settings, PresetKind::libraryOrUser))
        root->setAttribute (v.id, juce::String (v.value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."));
    return root;
}

juce::String toText (const juce::String& name, const juce::String& category, const EngineSettings& settings)
{
    return toXml (name, category, settings)->toString();
}

Reading fromText (const juce::String& text)
{
    const auto xml = guardedxml::readXml (text);
    if (xml == nullptr)
        return { std::nullopt, "not a readable XML text" };
    return fromXml (*xml);
}

// Looks at the tag alone; an element that passes can still be refused by fromXml.
bool isPresetElement (const juce::XmlElement& element) { return element.hasTagName (rootTag); }

Reading fromXml (const juce::XmlElement& element)
{
    const auto* xml = &element;
    if (! xml->hasTagName (rootTag))
        return { std::nullopt, "not a preset of this plug-in" };

    const auto format = finiteNumber (xml->getStringAttribute (formatAttribute));
    // Only an exact match with formatVersion is read. The message quotes at most 16 characters of
    // the attribute, so a long one cannot flood the list of unreadable files.
    if (! format.has_value() || std::abs (*format - (float) formatVersion) > 0.0f)
        return { std::nullopt, "unknown format version \"" + xml->getStringAttribute (formatAttribute).substring (0, 16) + "\"" };

    UserPreset preset;
    preset.name = xml->getStringAttribute (nameAttribute);
    if (! isAcceptableName (preset.name))
        return { std::nullopt, "no usable name" };
    // Unlike the name, the category is trimmed and accepted, since no file name depends on it.
    preset.category = xml->getStringAttribute (categoryAttribute).trim();
    if (preset.category.length() > maxCategoryLength || hasControlCharacters (preset.category))
        return { std::nullopt, "unusable category" };

    // The default values in this list are placeholders: the loop replaces each one or gives up.
    // The order must stay as it is, because settingsWithPresetValues matches values to fields by
    // position and not by ID.
    auto values = presetValuesOf (EngineSettings {}, PresetKind::libraryOrUser); // the IDs, in order
    for (auto& [id, carried] : values)
    {
        if (! xml->hasAttribute (id))
        {
            // A preset saved before a control existed sounds as it did then.
            if (const auto absent = valueWhenAbsent (id))
            {
                // Skips the range check below, so a filled-in value is never reported as clamped.
                carried = *absent;
                continue;
            }
            return { std::nullopt, juce::String ("no value for ") + id };
        }
        const auto value = finiteNumber (xml->getStringAttribute (id));
        if (! value.has_value())
            return { std::nullopt, juce::String ("not a number for ") + id };

        const auto range = rangeOfCarried (id);
        // An out-of-range value does not cost the user the preset. An LFE mode of 3 is loaded as 1
        // and its ID is noted in clamped.
        const float limited = juce::jlimit (range.start, range.end, *value);
        if (std::abs (limited - *value) > 0.0f)
            preset.clamped.add (id);
        carried = limited;
    }

    // Starting from a default record gives whatever a preset does not carry, such as the switches,
    // its default value.
    preset.settings = settingsWithPresetValues (EngineSettings {}, values);
    return { std::move (preset), {} };
}

Reading readFile (const juce::File& file)
{
    const auto text = guardedxml::readTextFile (file, maxFileBytes);
    if (! text.has_value())
        return { std::nullopt, "not a plain file of at most 16 KB of valid UTF-8 text, or not readable" };
    auto reading = fromText (*text);
    // Only this path knows the file; a preset read from text or from an element inside another
    // document keeps an empty one.
    if (reading.preset.has_value())
        reading.preset->file = file;
    return reading;
}

FolderContents readFolder (const juce::File& folder)
{
    FolderContents contents;
    std::error_code error;
    const auto path = std::filesystem::u8path (folder.getFullPathName().toStdString());
    // A folder that does not exist yet simply gives empty contents. The error_code overloads are
    // used here and below so that a disk error does not throw.
    if (! std::filesystem::is_directory (path, error) || error)
        return contents;

    // Plain directory iteration: it follows no links into other folders and opens nothing.
    int entries = 0;
    // An error while stepping ends the loop, and what was read up to then is still returned.
    for (std::filesystem::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
    {
        // Counts entries of every sort, not just presets, so other files in the folder use up the
        // limit as well.
        if (++entries > maxFolderEntries)
            break;
        const auto file = juce::File (juce::String::fromUTF8 (it->path().u8string().c_str()));
        // Also passes over temporary files left by an interrupted save, since their names end in
        // ".saving".
        if (! file.getFileName().endsWithIgnoreCase (fileExtension))
            continue;
        auto reading = readFile (file);
        if (reading.preset.has_value())
            contents.presets.push_back (std::move (*reading.preset));
        else
            contents.unreadable.push_back ({ file, reading.problem });
    }

    // Directory order is unspecified, so both lists are sorted to give the browser a steady order.
    std::sort (contents.presets.begin(), contents.presets.end(),
               [] (const UserPreset& a, const UserPreset& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    std::sort (contents.unreadable.begin(), contents.unreadable.end(),
               [] (const Unreadable& a, const Unreadable& b) { return a.file.getFileName() < b.file.getFileName(); });
    return contents;
}

// Joins the name unchecked. Callers run isAcceptableName first, as save and rename do, because a
// separator in the name would point outside the folder.
juce::File fileFor (const juce::File& folder, const juce::String& name) { return folder.getChildFile (name + fileExtension); }

namespace
{
// The text goes to a temporary file beside the target, which then replaces the target in one
// rename: readers see the old preset or the new one, never half of one.
bool writeReplacing (const juce::File& target, const juce::String& text)
{
    // A sibling file keeps the rename within one directory; a move between file systems could not
    // be a single step.
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".saving");
    if (! temporary.replaceWithText (text, false, false, "\n"))
        return false;
    std::error_code error;
    std::filesystem::rename (std::filesystem::u8path (temporary.getFullPathName().toStdString()),
                             std::filesystem::u8path (target.getFullPathName().toStdString()), error);
    if (error)
        temporary.deleteFile();
    return ! error;
}
} // namespace

SaveResult save (const juce::File& folder, const juce::String& name, const juce::String& category,
                 const EngineSettings& settings, bool overwrite)
{
    // The length limit applies to the trimmed category, the form that is stored, while control
    // characters are looked for in the text as given.
    if (! isAcceptableName (name) || category.trim().length() > maxCategoryLength || hasControlCharacters (category))
        return SaveResult::badName;
    if (! folder.createDirectory())
        return SaveResult::failed;
    const auto target = fileFor (folder, name);
    // The folder has to exist and the name has to be checked before this test, which is what
    // protects an existing preset unless overwrite is set.
    if (target.exists() && ! overwrite)
        return SaveResult::exists;
    return writeReplacing (target, toText (name, category.trim(), settings)) ? SaveResult::saved : SaveResult::failed;
}

bool rename (const juce::File& file, const juce::String& newName)
{
    // The preset is read in full and written anew, so values clamped on reading, or filled in for
    // a missing control, become part of the renamed file.
    auto reading = readFile (file);
    if (! reading.preset.has_value() || ! isAcceptableName (newName))
        return false;
    const auto target = fileFor (file.getParentDirectory(), newName);
    const bool sameFile = target.getFullPathName().equalsIgnoreCase (file.getFullPathName());
    if (target.exists() && ! sameFile)
        return false;
    if (! writeReplacing (target, toText (newName, reading.preset->category, reading.preset->settings)))
        return false;
    // The old file goes only after the new one is written, so a failed write leaves the preset
    // under its old name.
    return sameFile || file.deleteFile();
}

// A file with another extension is left alone and gives false.
bool remove (const juce::File& file) { return file.getFileName().endsWithIgnoreCase (fileExtension) && file.deleteFile(); }
} // namespace presetfiles
