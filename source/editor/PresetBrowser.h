#pragma once

#include "Hvui.h"
#include "PresetCatalogue.h"

#include <functional>

// The preset box: shows the preset in use and opens the preset menu in place of its own list.
class PresetBox : public hvui::TitledComboBox
{
public:
    std::function<void()> onOpen;

    void showPopup() override
    {
        if (onOpen != nullptr)
            onOpen();
        else
            hvui::TitledComboBox::showPopup();
    }
};

// The preset menu in two columns: the factory presets and Custom with the library by category;
// then the user's presets by category and the commands for them, with their folder. A preset's
// item ID is its position in the catalogue plus one.
namespace presetmenu
{
enum Command
{
    custom = 100000,
    saveAs,
    rename,
    remove,
    copyFolderPath,
};

// `current` is the catalogue position of the preset in use, -1 for none; it is ticked.
juce::PopupMenu build (const PresetCatalogue& catalogue, int current, bool userPresetLoaded, const juce::File& userFolder);

// The folder as the menu shows it: under the home folder written from "~" (but on Windows, whose
// users know their folders by their full paths).
juce::String folderText (const juce::File& folder);

// The entry `direction` steps away from `current` (wrapping round); from none, the first or
// the last.
int step (const PresetCatalogue& catalogue, int current, int direction);
} // namespace presetmenu
