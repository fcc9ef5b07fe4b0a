/*
 * Keeps one static list of library presets and returns it by reference.
 */
#include "PresetLibrary.h"

const std::vector<LibraryPreset>& libraryPresets()
{
    static const std::vector<LibraryPreset> library {};
    return library;
}
