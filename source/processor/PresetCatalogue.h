#pragma once

#include "EngineSettings.h"
#include "PresetFiles.h"

#include <juce_core/juce_core.h>

#include <vector>

// Every preset the plug-in can load, in the order the browser lists them: the five factory
// presets, the library by category, then the user's own presets by name.
struct CatalogueEntry
{
    enum class Kind
    {
        factory,
        library,
        user
    };

    Kind kind = Kind::factory;
    juce::String category;
    juce::String name;
    int factoryIndex = -1; // the Preset control's choice, for factory presets
    EngineSettings settings;
    juce::File file; // where a user preset is stored
};

struct PresetCatalogue
{
    std::vector<CatalogueEntry> entries;
    std::vector<presetfiles::Unreadable> unreadable; // user files that could not be read

    // By name, ignoring case; the first in catalogue order when names repeat. Null when none.
    const CatalogueEntry* find (const juce::String& name) const;
    // The position of the entry of this kind and name; -1 when none.
    int indexOf (CatalogueEntry::Kind kind, const juce::String& name) const;
};

// The category the factory presets are listed under, and the one a user preset without a
// category of its own is listed under.
inline const char* const factoryCategory = "Factory";
inline const char* const userCategory = "User";

const char* kindName (CatalogueEntry::Kind kind); // "factory", "library" or "user"

// The factory presets and the library, with the user presets read from `userFolder`.
PresetCatalogue readCatalogue (const juce::File& userFolder);
