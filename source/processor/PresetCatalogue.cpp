/*
 * Gathers factory, library and user presets into one list, in that order, and looks entries up in
 * it. readCatalogue builds a new list on each call. The order matters to find, which returns the
 * first match: a factory preset hides a user preset of the same name.
 */
#include "PresetCatalogue.h"

#include "FactoryPresets.h"
#include "PresetLibrary.h"

const char* kindName (CatalogueEntry::Kind kind)
{
    switch (kind)
    {
        case CatalogueEntry::Kind::factory: return "factory";
        case CatalogueEntry::Kind::library: return "library";
        case CatalogueEntry::Kind::user: return "user";
        default: return "";
    }
}

// Ignores case and outer spaces, so " hall " finds "Hall". The pointer leads into entries and
// holds only while they stay unchanged; no match gives null.
const CatalogueEntry* PresetCatalogue::find (const juce::String& name) const
{
    const auto wanted = name.trim();
    for (const auto& entry : entries)
        if (entry.name.equalsIgnoreCase (wanted))
            return &entry;
    return nullptr;
}

// Needs the exact name and the kind, which tells apart presets of different kinds that share a
// name; -1 means none.
int PresetCatalogue::indexOf (CatalogueEntry::Kind kind, const juce::String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == kind && entries[i].name == name)
            return (int) i;
    return -1;
}

PresetCatalogue readCatalogue (const juce::File& userFolder)
{
    PresetCatalogue catalogue;

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        const auto& preset = factoryPresets()[(size_t) i];
        // Only factory entries carry an index; the others get -1.
        catalogue.entries.push_back ({ CatalogueEntry::Kind::factory, factoryCategory, preset.name, i, preset.settings, {} });
    }

    // The library in its own order, which groups each category together.
    for (const auto& preset : libraryPresets())
        catalogue.entries.push_back ({ CatalogueEntry::Kind::library, preset.category, preset.name, -1, preset.settings, {} });

    auto user = presetfiles::readFolder (userFolder);
    for (auto& preset : user.presets)
        catalogue.entries.push_back ({ CatalogueEntry::Kind::user,
                                       preset.category.isNotEmpty() ? preset.category : juce::String (userCategory),
                                       preset.name, -1, preset.settings, preset.file });
    catalogue.unreadable = std::move (user.unreadable);
    return catalogue;
}
