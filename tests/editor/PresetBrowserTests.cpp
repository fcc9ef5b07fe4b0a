// The preset box as a browser: the menu of every preset, the arrows beside the box, the loaded
// preset's name with its changed mark, and saving, renaming and deleting the user's own.

#include "EditorTestSupport.h"
#include "FactoryPresets.h"
#include "PresetFiles.h"
#include "ScratchFolder.h"

namespace
{
class PresetBrowser : public EditorFixture
{
protected:
    ScratchFolder scratch;

    void SetUp() override
    {
        processor.userPresetFolder = scratch.folder;
        auto room = factoryPresets()[1].settings;
        room.outputTrim = -4.0f;
        ASSERT_EQ (presetfiles::save (processor.userPresetFolder, "Tiled Room", "Rooms", room, false), presetfiles::SaveResult::saved);
        ASSERT_EQ (presetfiles::save (processor.userPresetFolder, "Attic", "Rooms", factoryPresets()[3].settings, false),
                   presetfiles::SaveResult::saved);
    }

    struct Item
    {
        juce::String text;
        int id;
        bool enabled, ticked;
        juce::String submenu; // the submenu it sits in, empty at the top
    };

    static std::vector<Item> itemsOf (const juce::PopupMenu& menu, const juce::String& submenu = {})
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
            {
                const auto inner = itemsOf (*item.subMenu, item.text);
                items.insert (items.end(), inner.begin(), inner.end());
            }
            else if (! item.isSeparator && ! item.isSectionHeader)
                items.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked, submenu });
        }
        return items;
    }

    static const Item* find (const std::vector<Item>& items, const juce::String& text)
    {
        for (const auto& item : items)
            if (item.text == text)
                return &item;
        return nullptr;
    }
};
} // namespace

TEST_F (PresetBrowser, TheMenuListsEveryPresetAndTicksTheOneInUse)
{
    auto& e = open();
    set ("preset", 2.0f);
    const auto catalogue = e.readPresetCatalogue();
    const auto items = itemsOf (presetmenu::build (catalogue, e.presetInUse (catalogue), false, processor.userPresetFolder));

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        const auto* item = find (items, factoryPresets()[(size_t) i].name);
        ASSERT_NE (item, nullptr) << i;
        EXPECT_EQ (item->id, i + 1);
        EXPECT_EQ (item->ticked, i == 2);
        EXPECT_TRUE (item->submenu.isEmpty());
    }
    ASSERT_NE (find (items, "Custom"), nullptr);
    for (const auto& entry : catalogue.entries)
        if (entry.kind != CatalogueEntry::Kind::factory)
        {
            const auto* item = find (items, entry.name);
            ASSERT_NE (item, nullptr) << entry.name;
            EXPECT_EQ (item->submenu, entry.category) << entry.name;
        }
    EXPECT_EQ (find (items, "Tiled Room")->submenu, "Rooms");
    EXPECT_TRUE (find (items, "Save As...")->enabled);
    EXPECT_FALSE (find (items, "Rename...")->enabled) << "only for a loaded user preset";
    EXPECT_FALSE (find (items, "Delete...")->enabled);
    EXPECT_NE (find (items, processor.userPresetFolder.getFullPathName()), nullptr) << "the folder's path is shown";
}

TEST_F (PresetBrowser, ArrowsWalkFactoryLibraryAndUserPresetsRoundAndRound)
{
    auto& e = open();
    const auto catalogue = e.readPresetCatalogue();

    e.stepPreset (1);
    EXPECT_EQ (get ("preset"), 1.0f) << "a factory preset is the Preset control's choice";
    EXPECT_EQ (e.presetBox.getText(), "Chamber Room");

    set ("preset", 4.0f);
    e.stepPreset (1); // past the factory presets: the library, or the user's presets
    const auto& after = catalogue.entries[(size_t) numFactoryPresets];
    ASSERT_TRUE (processor.currentLoadedPreset().has_value());
    EXPECT_EQ (processor.currentLoadedPreset()->name, after.name);
    EXPECT_EQ (get ("preset"), (float) customPresetIndex);
    EXPECT_EQ (e.presetBox.getText(), after.name);

    e.stepPreset (-1);
    EXPECT_EQ (get ("preset"), 4.0f);
    tick (2);
    EXPECT_FALSE (processor.currentLoadedPreset().has_value());

    set ("preset", 0.0f);
    e.stepPreset (-1); // round to the last: the user's presets come last, by name
    ASSERT_TRUE (processor.currentLoadedPreset().has_value());
    EXPECT_EQ (processor.currentLoadedPreset()->name, "Tiled Room");
    EXPECT_NEAR (get ("outputTrim"), -4.0f, 1e-4f) << "its controls moved";
}

TEST_F (PresetBrowser, TheBoxMarksTheLoadedPresetOnceAComparedControlMoves)
{
    auto& e = open();
    set ("preset", 0.0f);
    e.stepPreset (-1); // "Tiled Room"
    tick();
    tickEditor();
    EXPECT_EQ (e.presetBox.getText(), "Tiled Room");

    set ("outputTrim", 2.0f); // carried but never compared
    tick();
    tickEditor();
    EXPECT_EQ (e.presetBox.getText(), "Tiled Room");

    set ("rearDecay", 4.0f);
    tick();
    tickEditor();
    EXPECT_EQ (e.presetBox.getText(), "Tiled Room *");
}

TEST_F (PresetBrowser, SaveAsksBeforeReplacingThenRenameAndDeleteTheLoadedOne)
{
    auto& e = open();
    set ("rearDecay", 5.5f);
    tick();

    EXPECT_EQ (e.saveUserPreset ("Tiled Room", "", false), presetfiles::SaveResult::exists);
    EXPECT_EQ (e.saveUserPreset ("Long Rear", "Halls", false), presetfiles::SaveResult::saved);
    tickEditor();
    EXPECT_EQ (e.presetBox.getText(), "Long Rear");
    EXPECT_EQ (get ("preset"), (float) customPresetIndex);
    const auto saved = presetfiles::readFile (presetfiles::fileFor (processor.userPresetFolder, "Long Rear"));
    ASSERT_TRUE (saved.preset.has_value());
    EXPECT_NEAR (saved.preset->settings.zones[2].decay, 5.5f, 1e-4f);
    EXPECT_EQ (saved.preset->category, "Halls");

    EXPECT_FALSE (e.renameLoadedUserPreset ("Attic")) << "taken";
    EXPECT_TRUE (e.renameLoadedUserPreset ("Longer Rear"));
    tickEditor();
    EXPECT_EQ (e.presetBox.getText(), "Longer Rear");
    EXPECT_FALSE (presetfiles::fileFor (processor.userPresetFolder, "Long Rear").exists());

    EXPECT_TRUE (e.deleteLoadedUserPreset());
    EXPECT_FALSE (presetfiles::fileFor (processor.userPresetFolder, "Longer Rear").exists());
    EXPECT_NEAR (get ("rearDecay"), 5.5f, 1e-4f) << "what is heard stays";
}
