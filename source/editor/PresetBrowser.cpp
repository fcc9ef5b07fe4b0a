/*
 * Builds the preset menu and carries out what the user picks from it, including saving, renaming
 * and deleting their own presets. The catalogue is read anew for each menu, step or file lookup,
 * and an entry's position in it decides its menu ID, its tick and its neighbours when stepping. A
 * choice goes through choosePreset, which either moves the Preset control or has the processor
 * load the entry, and refreshPresetName then brings the box's text into line. The dialogs return
 * at once and finish in callbacks, which first check that the editor still exists.
 */
#include "PresetBrowser.h"

#include "FactoryPresets.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <map>

namespace presetmenu
{
// IDs start at 1 because a menu reports 0 when it is dismissed: entry 0 gets ID 1 and entry 41
// gets ID 42. presetMenuChosen undoes this, so the two must change together. The catalogue has to
// stay shorter than `custom` (100000), or its IDs would run into those of the commands.
juce::PopupMenu build (const PresetCatalogue& catalogue, int current, bool userPresetLoaded, const juce::File& userFolder)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Factory");

    // Categories in the order their first preset comes in the catalogue.
    std::map<juce::String, juce::PopupMenu> library, user;
    // A std::map is ordered by its keys, so these lists remember the order in which the categories
    // turned up, while the maps gather the submenus.
    juce::StringArray libraryOrder, userOrder;

    for (size_t i = 0; i < catalogue.entries.size(); ++i)
    {
        const auto& entry = catalogue.entries[i];
        const int id = (int) i + 1;
        const bool ticked = (int) i == current;
        switch (entry.kind)
        {
            case CatalogueEntry::Kind::factory:
                menu.addItem (id, entry.name, true, ticked);
                break;
            case CatalogueEntry::Kind::library:
                libraryOrder.addIfNotAlreadyThere (entry.category);
                library[entry.category].addItem (id, entry.name, true, ticked);
                break;
            // A kind without a case of its own is listed with the user's presets rather than
            // dropped from the menu.
            case CatalogueEntry::Kind::user:
            default:
                userOrder.addIfNotAlreadyThere (entry.category);
                user[entry.category].addItem (id, entry.name, true, ticked);
                break;
        }
    }
    menu.addItem (custom, "Custom", true, current < 0);

    if (! libraryOrder.isEmpty())
    {
        menu.addSectionHeader ("Library");
        for (const auto& category : libraryOrder)
            menu.addSubMenu (category, library[category]);
    }

    menu.addColumnBreak();
    menu.addSectionHeader ("My Presets");
    for (const auto& category : userOrder)
        menu.addSubMenu (category, user[category]);
    // A disabled item cannot be chosen, so the negative IDs used here and for the folder line do
    // not come back as results.
    if (userOrder.isEmpty())
        menu.addItem (-1, "(none saved yet)", false);
    menu.addSeparator();
    menu.addItem (saveAs, "Save As...");
    menu.addItem (rename, "Rename...", userPresetLoaded);
    menu.addItem (remove, "Delete...", userPresetLoaded);
    menu.addItem (copyFolderPath, "Copy Folder Path");
    menu.addItem (-2, folderText (userFolder), false);
    return menu;
}

juce::String folderText (const juce::File& folder)
{
#if JUCE_WINDOWS
    return folder.getFullPathName();
#else
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // With the home folder /home/user, /home/user/Presets becomes ~/Presets. The home folder
    // itself is not its own child and is shown by its full path.
    if (folder.isAChildOf (home))
        return "~/" + folder.getRelativePathFrom (home);
    return folder.getFullPathName();
#endif
}

int step (const PresetCatalogue& catalogue, int current, int direction)
{
    const int count = (int) catalogue.entries.size();
    // With nothing to step to, -1 tells stepPreset to leave the current preset alone.
    if (count == 0)
        return -1;
    if (current < 0)
        return direction > 0 ? 0 : count - 1;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again. With 5 entries, back from 0 gives -1, then 4; forward from 4 gives 5,
    // then 0.
    return ((current + direction) % count + count) % count;
}
} // namespace presetmenu

void HalvornOrielVaultEditor::wirePresetBrowser()
{
    presetBox.onOpen = [this] { showPresetMenu(); };
    previousPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (1); };
    // Their names, which screen readers say, come with them.
    previousPresetButton.setTooltip ("Previous preset");
    nextPresetButton.setTooltip ("Next preset");
}

PresetCatalogue HalvornOrielVaultEditor::readPresetCatalogue() const { return readCatalogue (processor.userPresetFolder); }

// A preset loaded in the processor comes before the Preset parameter, which is read only when
// nothing is loaded. The search goes by kind as well as name, so a user preset and a library
// preset of the same name are told apart. The menu shows -1 as Custom, and stepping takes it as
// standing outside the list.
int HalvornOrielVaultEditor::presetInUse (const PresetCatalogue& catalogue) const
{
    if (const auto loaded = processor.currentLoadedPreset())
        return catalogue.indexOf (loaded->isUsers() ? CatalogueEntry::Kind::user : CatalogueEntry::Kind::library, loaded->name);
    if (auto* preset = parameters.getRawParameterValue ("preset"))
    {
        const int index = (int) preset->load();
        if (index >= 0 && index < customPresetIndex)
            return index; // the factory presets lead the catalogue
    }
    return -1;
}

void HalvornOrielVaultEditor::showPresetMenu()
{
    auto catalogue = readPresetCatalogue();
    const int current = presetInUse (catalogue);
    auto menu = presetmenu::build (catalogue, current, processor.loadedUserPreset().has_value(), processor.userPresetFolder);
    // The choice arrives later, when the editor may be gone and the folder may have changed. The
    // callback therefore holds a pointer that turns null with the editor, and its own copy of the
    // catalogue, so that an ID still means the entry the user saw.
    juce::Component::SafePointer<HalvornOrielVaultEditor> self (this);
    // The preset in use starts highlighted, as in a list box, where the top level shows it.
    hvui::showMenu (
        std::move (menu), presetBox, *this,
        [self, catalogue] (int result)
        {
            if (self != nullptr)
                self->presetMenuChosen (catalogue, result);
        },
        current >= 0 ? current + 1 : presetmenu::custom);
}

// A dismissed menu gives 0, which matches no branch and changes nothing. The catalogue's range is
// tested first and the subtraction turns the ID back into a position.
void HalvornOrielVaultEditor::presetMenuChosen (const PresetCatalogue& catalogue, int result)
{
    if (result >= 1 && result <= (int) catalogue.entries.size())
        choosePreset (catalogue.entries[(size_t) result - 1]);
    else if (result == presetmenu::custom)
        presetBox.setSelectedId (customPresetIndex + 1, juce::sendNotificationSync);
    else if (result == presetmenu::saveAs)
        askToSaveUserPreset();
    else if (result == presetmenu::rename)
        askToRenameUserPreset();
    else if (result == presetmenu::remove)
        askToDeleteUserPreset();
    else if (result == presetmenu::copyFolderPath)
        juce::SystemClipboard::copyTextToClipboard (processor.userPresetFolder.getFullPathName());
}

// A factory preset is the Preset control's choice, as it always was; any other moves the controls.
void HalvornOrielVaultEditor::choosePreset (const CatalogueEntry& entry)
{
    // The box's item IDs are the factory index plus one. The notification is synchronous so that
    // the box's listeners have run before refreshPresetName asks the processor what is loaded.
    if (entry.kind == CatalogueEntry::Kind::factory)
        presetBox.setSelectedId (entry.factoryIndex + 1, juce::sendNotificationSync);
    else
        processor.loadPreset ({ entry.name, entry.category, kindName (entry.kind), entry.settings });
    refreshPresetName();
}

// Starts from the preset in use according to a fresh catalogue, not from a remembered position, so
// presets added or removed since the last step are taken into account.
void HalvornOrielVaultEditor::stepPreset (int direction)
{
    const auto catalogue = readPresetCatalogue();
    const int next = presetmenu::step (catalogue, presetInUse (catalogue), direction);
    if (next >= 0)
        choosePreset (catalogue.entries[(size_t) next]);
}

void HalvornOrielVaultEditor::refreshPresetName()
{
    // Text that matches none of the box's items leaves its selected ID at 0. That is how the
    // branch below knows that a loaded preset's name was on show and the parameter's own choice
    // must be put back. Both updates are silent, since showing a name must not count as choosing a
    // preset.
    const auto loaded = processor.currentLoadedPreset();
    if (! loaded.has_value())
    {
        // The Preset control speaks for itself again once nothing is loaded.
        if (presetBox.getSelectedId() == 0)
            if (auto* preset = parameters.getRawParameterValue ("preset"))
                presetBox.setSelectedId ((int) preset->load() + 1, juce::dontSendNotification);
        return;
    }
    // The mark follows the rule that turns a factory preset "Custom".
    const auto text = loaded->name + (processor.loadedPresetChanged() ? " *" : "");
    if (presetBox.getText() != text)
        presetBox.setText (text, juce::dontSendNotification);
}

// With `overwrite` false, an existing preset gives `exists` and the caller decides whether to ask
// and try again. The processor's loaded preset changes only after the file was saved.
presetfiles::SaveResult HalvornOrielVaultEditor::saveUserPreset (const juce::String& name, const juce::String& category, bool overwrite)
{
    // Taken once, so the file and the loaded preset hold the same settings even if a control moves
    // in between.
    const auto settings = processor.buildEngineSettings();
    const auto result = presetfiles::save (processor.userPresetFolder, name, category, settings, overwrite);
    if (result == presetfiles::SaveResult::saved)
    {
        // What is heard is the preset now: its name shows, and nothing is applied again.
        processor.loadPreset ({ name, category.trim().isNotEmpty() ? category.trim() : juce::String (userCategory), kindName (CatalogueEntry::Kind::user), settings });
        refreshPresetName();
    }
    return result;
}

// The file is renamed first. If that fails, the processor keeps the old name, which still matches
// the file; false also covers the case that no user preset is loaded.
bool HalvornOrielVaultEditor::renameLoadedUserPreset (const juce::String& newName)
{
    const auto loaded = processor.loadedUserPreset();
    if (! loaded.has_value())
        return false;
    if (! presetfiles::rename (userPresetFile (loaded->name), newName))
        return false;
    processor.renameLoadedPreset (newName);
    refreshPresetName();
    return true;
}

// Only the file goes. The processor is not told, so its settings and the loaded name stay as they
// are.
bool HalvornOrielVaultEditor::deleteLoadedUserPreset()
{
    const auto loaded = processor.loadedUserPreset();
    if (! loaded.has_value())
        return false;
    return presetfiles::remove (userPresetFile (loaded->name));
}

// Where the user preset of that name is stored, whatever its file is called.
juce::File HalvornOrielVaultEditor::userPresetFile (const juce::String& name) const
{
    // The catalogue knows the real file of a listed preset; the path built from the name is the
    // fallback for one that is not listed.
    const auto catalogue = readPresetCatalogue();
    const int index = catalogue.indexOf (CatalogueEntry::Kind::user, name);
    return index >= 0 ? catalogue.entries[(size_t) index].file : presetfiles::fileFor (processor.userPresetFolder, name);
}

namespace
{
// Runs `then` with the window's text fields when the user presses the first button.
void askWithFields (juce::Component& owner, const juce::String& title, const juce::String& message,
                    const std::vector<std::pair<juce::String, juce::String>>& fields, const juce::String& confirm,
                    std::function<void (const juce::StringArray&)> then)
{
    // The window is handed to the modal manager by the final `true` of enterModalState, which
    // deletes it after it is dismissed, so nothing here may delete it.
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, &owner);
    for (const auto& [name, initial] : fields)
        window->addTextEditor (name, initial, name.toUpperCase());
    window->addButton (confirm, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The callback runs before the window is deleted, so its text fields can still be read through
    // the plain pointer.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, fields, then] (int button)
                                                                         {
                                                                             juce::StringArray values;
                                                                             // Field names are the keys for reading the texts
                                                                             // back, so they must differ within one window. The
                                                                             // values keep the order of `fields`, and callers
                                                                             // rely on that when they use values[0] and
                                                                             // values[1].
                                                                             for (const auto& field : fields)
                                                                                 values.add (window->getTextEditorContents (field.first));
                                                                             if (button == 1)
                                                                                 then (values);
                                                                         }),
                             true);
}

void askYesNo (juce::Component& owner, const juce::String& title, const juce::String& message, const juce::String& confirm,
               std::function<void()> then)
{
    askWithFields (owner, title, message, {}, confirm, [then] (const juce::StringArray&) { then(); });
}
} // namespace

void HalvornOrielVaultEditor::askToSaveUserPreset()
{
    const auto loaded = processor.currentLoadedPreset();
    // Only the user's own preset offers its name again. A library preset leaves the name empty but
    // still suggests its category.
    const auto name = loaded.has_value() && loaded->isUsers() ? loaded->name : juce::String();
    juce::Component::SafePointer<HalvornOrielVaultEditor> self (this);
    askWithFields (*this, "Save Preset", "Saved in " + processor.userPresetFolder.getFullPathName(),
                   { { "Name", name }, { "Category", loaded.has_value() ? loaded->category : juce::String() } }, "Save",
                   [self] (const juce::StringArray& values)
                   {
                       if (self == nullptr)
                           return;
                       // The first try never overwrites. If the name exists, a second question
                       // follows, and only its confirmation saves the same two values with
                       // `overwrite` set.
                       const auto result = self->saveUserPreset (values[0], values[1], false);
                       if (result == presetfiles::SaveResult::exists)
                           askYesNo (*self, "Replace Preset", "A preset named \"" + values[0] + "\" exists. Replace it?", "Replace",
                                     [self, values]
                                     {
                                         if (self != nullptr)
                                             self->saveUserPreset (values[0], values[1], true);
                                     });
                       else if (result == presetfiles::SaveResult::badName)
                           juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                                                   "A name needs 1 to 64 characters, without / \\ : * ? \" < > |, "
                                                                   "and a category at most 32.", "OK", self);
                       else if (result == presetfiles::SaveResult::failed)
                           juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                                                   "The preset could not be written to "
                                                                       + self->processor.userPresetFolder.getFullPathName() + ".",
                                                                   "OK", self);
                   });
}

// The preset is looked up again when the dialog is confirmed, through renameLoadedUserPreset, so
// the name captured in the question is for display only.
void HalvornOrielVaultEditor::askToRenameUserPreset()
{
    const auto loaded = processor.loadedUserPreset();
    if (! loaded.has_value())
        return;
    juce::Component::SafePointer<HalvornOrielVaultEditor> self (this);
    askWithFields (*this, "Rename Preset", "Rename \"" + loaded->name + "\" to:", { { "Name", loaded->name } }, "Rename",
                   [self] (const juce::StringArray& values)
                   {
                       if (self != nullptr && ! self->renameLoadedUserPreset (values[0]))
                           juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Rename Preset",
                                                                   "That name is taken or cannot be used.", "OK", self);
                   });
}

// As with renaming, the confirmed action works on whatever user preset is loaded at that moment,
// and does nothing if there is none.
void HalvornOrielVaultEditor::askToDeleteUserPreset()
{
    const auto loaded = processor.loadedUserPreset();
    if (! loaded.has_value())
        return;
    juce::Component::SafePointer<HalvornOrielVaultEditor> self (this);
    askYesNo (*this, "Delete Preset", "Delete \"" + loaded->name + "\"? The sound you hear stays as it is.", "Delete",
              [self]
              {
                  if (self != nullptr)
                      self->deleteLoadedUserPreset();
              });
}
