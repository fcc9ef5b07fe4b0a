#pragma once

#include "EngineSettings.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The user's own presets: one small XML file each in <user application data>/Halvorn/Oriel
// Vault/Presets/, shared by every host on the machine. A file holds the preset's name, an
// optional category and every value a library preset carries, in the parameters' units:
//
//   <ORIELVAULTPRESET format="1" name="Vocal Plate Room" category="Rooms"
//                     masterPreDelay="18" masterReverbTime="2.4" ... heightHighCut="5000"
//                     spread="100" diffusion="100"/>
//
// A file written before Spread and Diffusion existed has no values for them and loads them at
// 0 %, as it sounded then (AddedParameters.h); older versions skip them.
//
// Files come from outside (copied between machines, edited by hand): each is read through the
// guarded text check before it is parsed, and a file that fails anything is listed as
// unreadable with the reason and changes nothing.
namespace presetfiles
{
inline constexpr int formatVersion = 1;
inline constexpr size_t maxFileBytes = 16 * 1024;
inline constexpr int maxNameLength = 64;
inline constexpr int maxCategoryLength = 32;
// A folder is read up to this many entries, so thousands of files cost a bounded time.
inline constexpr int maxFolderEntries = 2000;
inline const char* const fileExtension = ".orielpreset";

struct UserPreset
{
    juce::String name;
    juce::String category;
    EngineSettings settings;
    juce::File file;
    // Values that lay outside their parameter's range and were clamped to it, by ID.
    juce::StringArray clamped;
};

struct Unreadable
{
    juce::File file;
    juce::String reason;
};

struct Reading
{
    std::optional<UserPreset> preset;
    juce::String problem; // why there is no preset
};

struct FolderContents
{
    std::vector<UserPreset> presets; // by name, case-insensitively
    std::vector<Unreadable> unreadable;
};

juce::File userPresetFolder();

// Names a user can give: not empty once trimmed, at most maxNameLength characters, no control
// characters and none of the characters a file name cannot hold on some system.
bool isAcceptableName (const juce::String& name);

juce::String toText (const juce::String& name, const juce::String& category, const EngineSettings& settings);
Reading fromText (const juce::String& text);

// The same as an element, for a preset carried inside another document (a saved project).
std::unique_ptr<juce::XmlElement> toXml (const juce::String& name, const juce::String& category, const EngineSettings& settings);
Reading fromXml (const juce::XmlElement& element);
bool isPresetElement (const juce::XmlElement& element);
Reading readFile (const juce::File& file);
FolderContents readFolder (const juce::File& folder);

enum class SaveResult
{
    saved,
    exists,      // a preset of that name is there and overwriting was not asked for
    badName,
    failed,      // the folder or the file could not be written
};

// Writes to a temporary file in the folder first and then moves it over the old one, so a
// crash while saving never leaves a half-written preset. Message thread.
SaveResult save (const juce::File& folder, const juce::String& name, const juce::String& category,
                 const EngineSettings& settings, bool overwrite);

// The file a preset of this name is stored in.
juce::File fileFor (const juce::File& folder, const juce::String& name);

// Renames a preset (its file and the name inside it); fails when the new name is taken, bad, or
// the old file is no preset.
bool rename (const juce::File& file, const juce::String& newName);
bool remove (const juce::File& file);
} // namespace presetfiles
