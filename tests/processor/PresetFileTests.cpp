/*
 * Checks presets on disk and inside the running processor. The first group of tests puts preset
 * files into a scratch folder, through presetfiles::save or as hand-made text, reads them back one
 * by one, as a folder or as a catalogue, and looks at what was accepted, clamped or refused with a
 * reason. The second group hands a preset to a live processor, lets it tick, and follows the
 * parameters, the shown name and the changed flag, also through a saved state. Whole records are
 * compared as the id and value lists of presetValuesOf, so a failure names the control.
 */
#include "FactoryPresets.h"
#include "LoadWatchdog.h"
#include "PresetCatalogue.h"
#include "PresetFiles.h"
#include "PresetLibrary.h"
#include "PresetValues.h"
#include "ProcessorFixture.h"
#include "ScratchFolder.h"
#include "StateBlobs.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// The tests count files exactly, so the folder has to start out empty: GoogleTest builds a new
// fixture object, and with it a new ScratchFolder, for each test.
class UserPresetFolder : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    // An alias into scratch. Members are built in the order they are declared, so scratch has to
    // stay above it.
    const juce::File& folder = scratch.folder;

    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE (scratch.created); }

    // A preset unlike any factory one: every carried value moved.
    static EngineSettings sample()
    {
        // Whatever is not set below comes from this factory preset. The tests on damaged text rely
        // on its dryWet being written as "42": a replace that finds nothing returns the text
        // unchanged, and the case would then hold a valid preset.
        auto s = factoryPresets()[4].settings;
        s.masterPreDelay = 41.5f;
        s.zones[0].preDelayL = s.zones[0].preDelayR = 41.5f;
        s.zones[1].preDelayR = 63.2f;
        s.zones[3].highCut = 7200.0f;
        s.erCrossfeed = 0.17f;
        s.spread = 0.35f;
        s.diffusion = 0.8f;
        s.outputTrim = -3.5f;
        s.duckerRelease = 640.0f;
        s.lfeMode = 1;
        return s;
    }

    // Writes past presetfiles::save, so a test can store text that save itself would not produce.
    // The text goes out as UTF-8 without a byte order mark. A failed write is reported, but the
    // file is still returned and the test goes on.
    juce::File writeText (const char* name, const juce::String& text)
    {
        auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (text, false, false, "\n"));
        return f;
    }

    // Compares in the units of the preset values, with an absolute tolerance of 0.001 for the
    // rounding of a trip through text. The size check is fatal because the loop indexes both lists
    // by the length of the first; it leaves this helper only, not the calling test.
    static void expectSameValues (const EngineSettings& a, const EngineSettings& b)
    {
        const auto va = presetValuesOf (a, PresetKind::libraryOrUser), vb = presetValuesOf (b, PresetKind::libraryOrUser);
        ASSERT_EQ (va.size(), vb.size());
        for (size_t i = 0; i < va.size(); ++i)
            EXPECT_NEAR (va[i].value, vb[i].value, 1.0e-3f) << va[i].id;
    }
};
} // namespace

TEST_F (UserPresetFolder, APresetSavedIsReadBackWithEveryValue)
{
    // The last argument tells save whether it may replace an existing file.
    ASSERT_EQ (presetfiles::save (folder, "Dark Plate Room", "Rooms", sample(), false), presetfiles::SaveResult::saved);

    const auto contents = presetfiles::readFolder (folder);
    ASSERT_EQ (contents.presets.size(), 1u);
    EXPECT_TRUE (contents.unreadable.empty());
    const auto& preset = contents.presets[0];
    EXPECT_EQ (preset.name, "Dark Plate Room");
    EXPECT_EQ (preset.category, "Rooms");
    EXPECT_TRUE (preset.clamped.isEmpty());
    expectSameValues (preset.settings, sample());
    // Compared directly as an integer, apart from the tolerance of the list above.
    EXPECT_EQ (preset.settings.lfeMode, 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1)
        << "nothing but the preset is left behind";
    // The count above skips hidden files, so a leftover whose name starts with a dot needs its own
    // search.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file is left behind";
}

TEST_F (UserPresetFolder, SaveAsksBeforeOverwritingAndRenameAndDeleteKeepTheFolderConsistent)
{
    ASSERT_EQ (presetfiles::save (folder, "Booth", "", sample(), false), presetfiles::SaveResult::saved);
    // Differs from the stored preset in its output trim alone, so the trim read back tells which
    // version is on disk: -3.5 for the first, 6 for this one.
    auto louder = sample();
    louder.outputTrim = 6.0f;
    EXPECT_EQ (presetfiles::save (folder, "Booth", "", louder, false), presetfiles::SaveResult::exists);
    EXPECT_NEAR (presetfiles::readFolder (folder).presets[0].settings.outputTrim, -3.5f, 1e-4f) << "unchanged until asked";
    EXPECT_EQ (presetfiles::save (folder, "Booth", "", louder, true), presetfiles::SaveResult::saved);
    EXPECT_NEAR (presetfiles::readFolder (folder).presets[0].settings.outputTrim, 6.0f, 1e-4f);

    // Overwriting is allowed here, so a refusal can't come from a file that already exists, only
    // from the name: empty, a leading space, path separators, a parent folder, a tab or a reserved
    // character.
    for (const char* bad : { "", " Booth", "a/b", "..", "c:d", "tab\there", "x?" })
        EXPECT_EQ (presetfiles::save (folder, bad, "", louder, true), presetfiles::SaveResult::badName) << bad;

    ASSERT_EQ (presetfiles::save (folder, "Hall", "", sample(), false), presetfiles::SaveResult::saved);
    // A juce::File is just a path. This one goes on naming the old location after the rename,
    // which is how the test can see that the old file is gone.
    const auto booth = presetfiles::fileFor (folder, "Booth");
    EXPECT_FALSE (presetfiles::rename (booth, "Hall")) << "the name is taken";
    // The listed name comes from the text inside the file, not from the file name, so rename has
    // to change both; the list read next must show the new name with the louder trim untouched.
    EXPECT_TRUE (presetfiles::rename (booth, "Small Booth"));
    auto contents = presetfiles::readFolder (folder);
    ASSERT_EQ (contents.presets.size(), 2u);
    // The list is sorted by name: Hall is 0, Small Booth is 1.
    EXPECT_EQ (contents.presets[1].name, "Small Booth");
    EXPECT_FALSE (booth.exists());
    EXPECT_NEAR (contents.presets[1].settings.outputTrim, 6.0f, 1e-4f);

    EXPECT_TRUE (presetfiles::remove (contents.presets[1].file));
    EXPECT_EQ (presetfiles::readFolder (folder).presets.size(), 1u);
}

// Files come from outside: each of these is listed as unreadable, with a reason, and nothing
// else is touched; out-of-range values are clamped and named.
TEST_F (UserPresetFolder, HostileFilesAreListedAsUnreadable)
{
    // Nearly all the bad texts are this valid one with a single thing changed, so each refusal can
    // be traced to one cause. The replaced strings must match the spelling of toText exactly.
    const auto good = presetfiles::toText ("Good", "", sample());
    // The first string becomes the file name. Two cases drop the last two characters, the "/>" of
    // the root element, to reopen it and add content: one closes it again after a processing
    // instruction and text, the other stops inside a character reference. The size case adds 20000
    // spaces after the root element, which XML allows, so the length is the one thing left to
    // refuse.
    std::vector<std::pair<const char*, juce::String>> texts {
        { "empty", "" },
        { "not xml", "reverb please" },
        { "other root", good.replace ("ORIELVAULTPRESET", "PARAMETERS") },
        { "newer format", good.replace ("format=\"1\"", "format=\"2\"") },
        { "no format", good.replace ("format=\"1\"", "") },
        { "no name", good.replace ("name=\"Good\"", "") },
        { "name with a slash", good.replace ("name=\"Good\"", "name=\"a/b\"") },
        { "missing value", good.replace ("rearDecay=", "rearDecayX=") },
        { "NaN value", good.replace ("dryWet=\"42\"", "dryWet=\"nan\"") },
        { "text value", good.replace ("dryWet=\"42\"", "dryWet=\"wet\"") },
        { "document type", good.replace ("?>", juce::String ("?>") + stateblobs::selfReferencingEntity.c_str()) },
        { "processing instruction before text", good.trimEnd().dropLastCharacters (2) + "><?p?>text</ORIELVAULTPRESET>" },
        { "cut off in a character reference", good.trimEnd().dropLastCharacters (2) + ">&#x4" },
        { "too large", good + juce::String::repeatedString (" ", 20000) },
    };
    for (const auto& [name, text] : texts)
        writeText ((juce::String (name).replaceCharacter (' ', '-') + ".orielpreset").toRawUTF8(), text);

    auto bytes = folder.getChildFile ("invalid-utf8.orielpreset");
    // The bytes 0xFF and 0xFE can't occur in UTF-8. They are written as raw data, since a
    // juce::String would encode them as valid characters.
    bytes.replaceWithData ("<\xff\xfe>", 4);
    folder.getChildFile ("a-folder.orielpreset").createDirectory();
    // The invalid UTF-8 file and the folder that carries the preset extension. The text file below
    // has another extension and belongs to neither count.
    size_t unreadableFiles = 2;
    writeText ("notes.txt", "not a preset, not listed");
    // Renamed to Loud so that it sorts after Good and can be picked from the end of the list.
    writeText ("out-of-range.orielpreset", good.replace ("dryWet=\"42\"", "dryWet=\"250\"").replace ("name=\"Good\"", "name=\"Loud\""));
    writeText ("good.orielpreset", good);
    size_t readable = 2;
#if ! JUCE_WINDOWS
    // A pipe would block a reader that opened it; links are followed to plain files only.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("a-pipe.orielpreset").getFullPathName().toRawUTF8(), 0600), 0);
    // Link targets are relative, so they resolve inside the scratch folder. The first has no
    // target, the second points to itself and can't be resolved, the third leads to a plain file.
    ASSERT_EQ (::symlink ("nowhere.orielpreset", folder.getChildFile ("dangling.orielpreset").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("loop.orielpreset", folder.getChildFile ("loop.orielpreset").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("good.orielpreset", folder.getChildFile ("linked.orielpreset").getFullPathName().toRawUTF8()), 0);
    // The pipe, the dangling link and the loop.
    unreadableFiles += 3;
    readable += 1;
#endif

    const auto contents = presetfiles::readFolder (folder);
    // The 14 texts and 2 other entries make 16, or 19 where the pipe and the links exist.
    EXPECT_EQ (contents.unreadable.size(), texts.size() + unreadableFiles);
    for (const auto& bad : contents.unreadable)
        EXPECT_TRUE (bad.reason.isNotEmpty()) << bad.file.getFileName();

    ASSERT_EQ (contents.presets.size(), readable) << "the good one (and a link to it) and the clamped one";
    const auto& loud = contents.presets.back(); // sorted by name
    EXPECT_EQ (loud.name, "Loud");
    // A clamped value is reported by its id, while the preset itself still loads: 250 becomes 100,
    // the top of the range.
    EXPECT_EQ (loud.clamped, juce::StringArray { "dryWet" });
    EXPECT_FLOAT_EQ (loud.settings.dryWet, 100.0f);
}

// Files saved before Spread and Diffusion existed have no values for them: they load them at 0 %,
// as they sounded then. A file that has them loads them.
TEST_F (UserPresetFolder, APresetWithoutSpreadOrDiffusionLoadsThemAtZero)
{
    const auto good = presetfiles::toText ("Good", "", sample());
    // The replacements below need these exact strings. Were they missing, replace would change
    // nothing and the cases would test the full preset three times. The file holds percent, the
    // record fractions: 0.35 is written as 35.
    ASSERT_TRUE (good.contains (" spread=\"35\"") && good.contains (" diffusion=\"80\"")) << good;

    struct Case
    {
        const char* what;
        juce::String text;
        float spread, diffusion;
    };
    const Case cases[] = {
        { "both", good, 0.35f, 0.8f },
        { "without Spread", good.replace (" spread=\"35\"", ""), 0.0f, 0.8f },
        { "without either", good.replace (" spread=\"35\"", "").replace (" diffusion=\"80\"", ""), 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto reading = presetfiles::fromText (c.text);
        // Fatal, since the lines below read through the optional.
        ASSERT_TRUE (reading.preset.has_value()) << c.what << ": " << reading.problem;
        EXPECT_FLOAT_EQ (reading.preset->settings.spread, c.spread) << c.what;
        EXPECT_FLOAT_EQ (reading.preset->settings.diffusion, c.diffusion) << c.what;
        EXPECT_FLOAT_EQ (reading.preset->settings.zones[3].highCut, 7200.0f) << c.what << ": the rest as saved";
        // A value filled in as 0 because the file lacks it does not count as clamped.
        EXPECT_TRUE (reading.preset->clamped.isEmpty()) << c.what;
    }
}

TEST_F (UserPresetFolder, DamagedCopiesOfAPresetNeverHangAndNeverReadAsSomethingElse)
{
    // A comment after the element, as a hand-edited file may have, gives the damage a place
    // beyond the last value too.
    const auto good = (presetfiles::toText ("Good", "Rooms", sample()) + "\n<!-- edited by hand -->\n").toStdString();
    ASSERT_TRUE (presetfiles::fromText (good).preset.has_value());
    // The fixed seed repeats the same 300 damaged texts in each run, so a failing step can be
    // reproduced.
    juce::Random random (29);
    LoadWatchdog watchdog ("preset-fuzz");
    for (int i = 0; i < 300; ++i)
    {
        // (Named, not bound: a lambda can capture a structured binding only from C++20 on.)
        const auto damage = stateblobs::damagedText (good, random);
        const auto& what = damage.first;
        const auto& text = damage.second;
        const juce::MemoryBlock bytes (text.data(), text.size());
        auto file = folder.getChildFile ("fuzz.orielpreset");
        // Written before the watched call, so that the call covers the reading and its checks and
        // not the write.
        file.replaceWithData (text.data(), text.size());
        watchdog.run (i, bytes, [&]
        {
            // Both outcomes are acceptable, but nothing in between: either a preset whose values
            // are all finite, or no preset and a stated problem.
            const auto reading = presetfiles::readFile (file);
            if (reading.preset.has_value()) // damage that left a well-formed preset: its values are in range
                for (const auto& v : presetValuesOf (reading.preset->settings, PresetKind::libraryOrUser))
                    EXPECT_TRUE (std::isfinite (v.value)) << what;
            else
                EXPECT_TRUE (reading.problem.isNotEmpty()) << what;
        });
    }
}

TEST_F (UserPresetFolder, AFolderOfThousandsOfFilesIsReadInBoundedTime)
{
    const auto good = presetfiles::toText ("P", "", sample());
    // Goes 500 files past the limit, each with a preset name of its own.
    for (int i = 0; i < presetfiles::maxFolderEntries + 500; ++i)
        folder.getChildFile ("p" + juce::String (i) + ".orielpreset")
            .replaceWithText (good.replace ("name=\"P\"", "name=\"P" + juce::String (i) + "\""));
    const auto contents = presetfiles::readFolder (folder);
    // The bound is a number of entries, not a time: accepted and refused files together must come
    // to exactly the limit, and the other 500 appear in neither list.
    EXPECT_EQ ((int) (contents.presets.size() + contents.unreadable.size()), presetfiles::maxFolderEntries);
}

TEST_F (UserPresetFolder, TheCatalogueListsFactoryLibraryAndUserPresetsInOrder)
{
    // Saved in reverse of the expected order, so the catalogue can't get it right by keeping the
    // order of saving.
    ASSERT_EQ (presetfiles::save (folder, "Zed Room", "", sample(), false), presetfiles::SaveResult::saved);
    ASSERT_EQ (presetfiles::save (folder, "Alpha Room", "Rooms", sample(), false), presetfiles::SaveResult::saved);
    writeText ("broken.orielpreset", "x");

    const auto catalogue = readCatalogue (folder);
    // Fatal, because the lines below index the list and read its end.
    ASSERT_GE (catalogue.entries.size(), 7u);
    for (int i = 0; i < numFactoryPresets; ++i)
    {
        EXPECT_EQ (catalogue.entries[(size_t) i].kind, CatalogueEntry::Kind::factory);
        EXPECT_EQ (catalogue.entries[(size_t) i].name, factoryPresets()[(size_t) i].name);
    }
    const auto& last = catalogue.entries.back();
    EXPECT_EQ (last.name, "Zed Room");
    // Saved without a category, the preset is listed under userCategory, after the one filed under
    // Rooms.
    EXPECT_EQ (last.category, userCategory);
    EXPECT_EQ (catalogue.entries[catalogue.entries.size() - 2].category, "Rooms");
    // The search ignores case. Comparing addresses shows that find returns the entry in the list
    // itself, so the pointer lives no longer than the catalogue.
    EXPECT_EQ (catalogue.find ("alpha room"), &catalogue.entries[catalogue.entries.size() - 2]);
    EXPECT_EQ (catalogue.find ("nothing"), nullptr);
    ASSERT_EQ (catalogue.unreadable.size(), 1u);
}

namespace
{
// The processor under test is a base class of the fixture, so tests call set, get and tick
// directly; a test that needs a second instance creates a separate DrivenProcessor.
class LoadingAPreset : public ::testing::Test, public DrivenProcessor
{
protected:
    HalvornOrielVaultProcessor::LoadedPreset preset { "Dark Plate Room", "Rooms", "user", UserPresetFolder_sample() };

    static EngineSettings UserPresetFolder_sample()
    {
        auto s = factoryPresets()[2].settings;
        // The master and both sides of the front zone share 44 ms while the rear zone gets 70, so
        // a master move that leaked into the zones would show in the rear.
        s.masterPreDelay = s.zones[0].preDelayL = s.zones[0].preDelayR = 44.0f;
        s.zones[2].preDelayL = s.zones[2].preDelayR = 70.0f;
        s.outputTrim = -2.0f;
        s.spread = 0.2f;
        s.diffusion = 0.0f;
        return s;
    }
};
} // namespace

TEST_F (LoadingAPreset, SetsEveryCarriedControlReadsCustomAndShowsItsName)
{
    // With the link on, moving the master would normally carry the zones along. Loading moves the
    // master too, and must still leave the zones at the preset's own values.
    set ("zoneLink", 1.0f);
    set ("clarityGuard", 1.0f);
    processor.loadPreset (preset);
    tick (2);

    EXPECT_FLOAT_EQ (get ("frontPreDelay"), 44.0f);
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 70.0f) << "the master's move adds nothing to the zones";
    EXPECT_FLOAT_EQ (get ("outputTrim"), -2.0f);
    EXPECT_EQ (get ("clarityGuard"), 1.0f) << "switches are left alone";
    EXPECT_EQ (get ("preset"), (float) customPresetIndex);
    ASSERT_TRUE (processor.currentLoadedPreset().has_value());
    EXPECT_EQ (processor.currentLoadedPreset()->name, "Dark Plate Room");
    EXPECT_FALSE (processor.loadedPresetChanged());
    EXPECT_FLOAT_EQ (get ("spread"), 20.0f) << "library and user presets carry Spread and Diffusion";
    EXPECT_FLOAT_EQ (get ("diffusion"), 0.0f);

    set ("outputTrim", 3.0f); // written by presets, never compared
    tick();
    EXPECT_FALSE (processor.loadedPresetChanged());
    // A step of 0.4 passes as unchanged and a full 1.0 does not, so the tolerance lies between
    // them.
    set ("spread", 20.4f); // within the crossfeeds' tolerance
    tick();
    EXPECT_FALSE (processor.loadedPresetChanged());
    set ("spread", 21.0f);
    tick();
    EXPECT_TRUE (processor.loadedPresetChanged());
    // Spread goes back first, so that diffusion alone accounts for the next change.
    set ("spread", 20.0f);
    set ("diffusion", 5.0f);
    tick();
    EXPECT_TRUE (processor.loadedPresetChanged());
    set ("diffusion", 0.0f);
    tick();
    // The flag follows the current values and does not latch: with both controls back it reads
    // unchanged. Fatal, so the next check can be put down to rearDecay alone.
    ASSERT_FALSE (processor.loadedPresetChanged());
    set ("rearDecay", get ("rearDecay") + 0.5f);
    tick();
    EXPECT_TRUE (processor.loadedPresetChanged());

    set ("preset", 1.0f); // a factory preset replaces it
    tick (2);
    EXPECT_FALSE (processor.currentLoadedPreset().has_value());
    set ("preset", (float) customPresetIndex);
    tick (2);
    EXPECT_FALSE (processor.currentLoadedPreset().has_value()) << "and it does not come back";
}

TEST_F (LoadingAPreset, AProjectReopensWithTheNameShownAndNothingReapplied)
{
    processor.loadPreset (preset);
    tick();
    // The preset holds 70 here. If reopening applied the preset again, the value would fall back
    // from 80 to 70.
    set ("rearPreDelay", 80.0f); // an edit after loading
    tick();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    DrivenProcessor reopened;
    reopened.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    reopened.tick (2);
    EXPECT_FLOAT_EQ (reopened.get ("rearPreDelay"), 80.0f);
    ASSERT_TRUE (reopened.processor.currentLoadedPreset().has_value());
    EXPECT_EQ (reopened.processor.currentLoadedPreset()->name, "Dark Plate Room");
    EXPECT_EQ (reopened.processor.currentLoadedPreset()->source, "user");
    // The edited value is still measured against the preset after reopening, so the state has to
    // bring back enough to compare with, not just the name.
    EXPECT_TRUE (reopened.processor.loadedPresetChanged());

    // A state naming a preset this version cannot read keeps everything else.
    const auto text = stateblobs::xmlText (saved).replace ("format=\"1\"", "format=\"9\"");
    DrivenProcessor other;
    const auto blob = stateblobs::fromXml (text);
    other.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    other.tick();
    EXPECT_FLOAT_EQ (other.get ("rearPreDelay"), 80.0f);
    // The unreadable preset is dropped as a whole, while the parameter above still arrives.
    EXPECT_FALSE (other.processor.currentLoadedPreset().has_value());
}

// The library's figures are measured on its records: loaded through the window's path, every
// carried control must be heard exactly as its record says.
TEST_F (LoadingAPreset, EveryLibraryPresetIsHeardAsItsRecordSays)
{
    for (const auto& library : libraryPresets())
    {
        // The presets are loaded one after another into the same processor, so a control that a
        // load failed to set would still hold the value of the preset before it. No tick follows:
        // the settings must be right as soon as loadPreset returns.
        processor.loadPreset ({ library.name, library.category, "library", library.settings });
        const auto wanted = presetValuesOf (library.settings, PresetKind::libraryOrUser);
        const auto heard = presetValuesOf (processor.buildEngineSettings(), PresetKind::libraryOrUser);
        // The tolerance is relative with a floor: a wanted 7200 may be off by 0.72, a wanted 0.2
        // by 0.0001.
        for (size_t i = 0; i < wanted.size(); ++i)
            EXPECT_NEAR (heard[i].value, wanted[i].value, 1.0e-4f * std::max (1.0f, std::abs (wanted[i].value)))
                << library.name << ": " << wanted[i].id;
        EXPECT_FALSE (processor.loadedPresetChanged()) << library.name;
    }
}
