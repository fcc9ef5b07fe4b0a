// The preset box as a browser: the menu of every preset, the arrows beside the box, the loaded
// preset's name with its changed mark, and saving, renaming and deleting the user's own; the menu
// drawn by the kit inside the window at every size.

#include "EditorTestSupport.h"
#include "ExactlyEqual.h"
#include "FactoryPresets.h"
#include "PresetFiles.h"
#include "ScratchFolder.h"
#include "WindowScale.h"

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

    void TearDown() override
    {
        closeMenus();
        EditorFixture::TearDown();
    }

    // The framework deletes a dismissed menu from the message loop.
    static void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // The open menu: the framework's menu window, a child of the editor.
    static juce::Component* openMenu (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return child;
        return nullptr;
    }

    // The row of a section heading, by the heading's text.
    static juce::Component* headingRow (juce::Component& menu, const juce::String& heading)
    {
        for (auto* row : menu.getChildren())
            for (auto* inner : row->getChildren())
                if (inner->getName() == heading)
                    return row;
        return nullptr;
    }

    // The window as the host shows it: painted through its scale.
    static juce::Image shownImage (juce::Component& editor)
    {
        const auto shown = editor.getLocalBounds().toFloat().transformedBy (editor.getTransform()).getSmallestIntegerContainer();
        juce::Image image (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        juce::Graphics g (image);
        g.addTransform (editor.getTransform());
        editor.paintEntireComponent (g, false);
        return image;
    }

    // Where a point of a child of the editor shows in that image.
    static juce::Point<int> shownPoint (juce::Component& editor, juce::Component& child, juce::Point<float> point)
    {
        return editor.getLocalPoint (&child, point).transformedBy (editor.getTransform()).toInt();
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
    EXPECT_NE (find (items, presetmenu::folderText (processor.userPresetFolder)), nullptr) << "the folder's path is shown";
}

// The folder reads as its owner knows it: from "~" under the home folder (outside Windows).
TEST (PresetMenuFolder, UnderTheHomeFolderItIsWrittenFromTheTilde)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto presets = home.getChildFile (".config/Halvorn/Oriel Vault/Presets");
#if JUCE_WINDOWS
    EXPECT_EQ (presetmenu::folderText (presets), presets.getFullPathName());
#else
    EXPECT_EQ (presetmenu::folderText (presets), "~/.config/Halvorn/Oriel Vault/Presets");
#endif
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("presets");
    EXPECT_EQ (presetmenu::folderText (elsewhere), elsewhere.getFullPathName());
}

// The menu opens inside the window, drawn by the kit at the window's size: the presets in one
// column, the user's presets and their commands in the other, with nothing to scroll, in both
// views at every listed size; the preset in use highlighted in the accent, the others ink on paper.
TEST_F (PresetBrowser, TheMenuOpensInsideTheWindowInTheKitsLookAtEverySize)
{
    for (const bool expanded : { false, true })
    {
        auto& e = open (expanded);
        set ("preset", 2.0f);
        for (const auto scale : windowscale::steps)
        {
            SCOPED_TRACE (windowscale::percentText (scale) + (expanded ? ", detail" : ", compact"));
            e.chooseScale (scale);
            e.showPresetMenu();
            auto* menu = openMenu (e);
            ASSERT_NE (menu, nullptr);
            EXPECT_EQ (&menu->getLookAndFeel(), &e.lookAndFeel);
            EXPECT_TRUE (e.getLocalBounds().contains (menu->getBounds())) << menu->getBounds().toString();

            auto* factory = headingRow (*menu, "Factory");
            auto* mine = headingRow (*menu, "My Presets");
            ASSERT_NE (factory, nullptr);
            ASSERT_NE (mine, nullptr);
            EXPECT_GT (mine->getX(), factory->getRight()) << "My Presets heads the second column";
            EXPECT_EQ (mine->getY(), factory->getY());
            for (auto* row : menu->getChildren())
                EXPECT_TRUE (menu->getLocalBounds().contains (row->getBounds())) << "a row out of sight: " << row->getBounds().toString();

            if (exactlyEqual (scale, 1.0f) || exactlyEqual (scale, 0.75f))
            {
                // Rows 1 to 5 are the factory presets; the third is in use.
                const auto image = shownImage (e);
                auto* inUse = menu->getChildren()[3];
                auto* other = menu->getChildren()[2];
                const auto rowEnd = [&] (juce::Component* row) {
                    return shownPoint (e, *row, { (float) row->getWidth() - 6.0f, (float) row->getHeight() / 2.0f });
                };
                EXPECT_LE (editortest::distance (image.getPixelAt (rowEnd (inUse).x, rowEnd (inUse).y), hvui::Palette::accent), 8);
                EXPECT_LE (editortest::distance (image.getPixelAt (rowEnd (other).x, rowEnd (other).y), hvui::Palette::paper), 8);

                const auto inkOf = [&] (juce::Component* row, juce::Colour ground) {
                    const auto topLeft = shownPoint (e, *row, { 24.0f, 2.0f });
                    const auto bottomRight = shownPoint (e, *row, { 120.0f, (float) row->getHeight() - 2.0f });
                    juce::Colour strongest = ground;
                    for (int y = topLeft.y; y < bottomRight.y; ++y)
                        for (int x = topLeft.x; x < bottomRight.x; ++x)
                            if (editortest::distance (image.getPixelAt (x, y), ground) > editortest::distance (strongest, ground))
                                strongest = image.getPixelAt (x, y);
                    return strongest;
                };
                EXPECT_LE (editortest::distance (inkOf (other, hvui::Palette::paper), hvui::Palette::ink), 40) << "ink text on paper";
                EXPECT_LE (editortest::distance (inkOf (inUse, hvui::Palette::accent), hvui::Palette::paper), 40) << "paper text on the accent";
            }
            closeMenus();
            EXPECT_EQ (openMenu (e), nullptr);
        }
    }
}

// More categories of the user's own than the compact window at 75 % has room for: the menu
// stays inside the window and scrolls.
TEST_F (PresetBrowser, TheMenuScrollsWhenTheUsersCategoriesOutgrowTheWindow)
{
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ (presetfiles::save (processor.userPresetFolder, "Take " + juce::String (i), "Session " + juce::String (i),
                                      factoryPresets()[0].settings, false),
                   presetfiles::SaveResult::saved);

    auto& e = open (false);
    e.chooseScale (0.75f);
    e.showPresetMenu();
    auto* menu = openMenu (e);
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (e.getLocalBounds().contains (menu->getBounds())) << menu->getBounds().toString();
    int beyond = 0;
    for (auto* row : menu->getChildren())
        beyond += row->getBottom() > menu->getHeight() ? 1 : 0;
    EXPECT_GT (beyond, 0) << "the last categories wait below, to be scrolled to";
}

// A host that closes the window while its menu is open leaves no menu behind holding the input:
// the menu, a child of the window, is dismissed as the window goes.
TEST_F (PresetBrowser, ClosingTheWindowClosesItsMenu)
{
    open (false).showPresetMenu();
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// The SIZE menu opens the same way.
TEST_F (PresetBrowser, TheSizeMenuOpensInsideTheWindowInTheKitsLook)
{
    auto& e = open (true);
    e.chooseScale (0.75f);
    e.showSizeMenu();
    auto* menu = openMenu (e);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (&menu->getLookAndFeel(), &e.lookAndFeel);
    EXPECT_TRUE (e.getLocalBounds().contains (menu->getBounds())) << menu->getBounds().toString();
}

TEST_F (PresetBrowser, ArrowsWalkFactoryLibraryAndUserPresetsRoundAndRound)
{
    auto& e = open();
    const auto catalogue = e.readPresetCatalogue();

    click (e.nextPresetButton);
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
