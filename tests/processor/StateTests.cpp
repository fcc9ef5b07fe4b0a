#include "BusLayouts.h"
#include "FactoryPresets.h"
#include "GuardedXml.h"
#include "LoadWatchdog.h"
#include "ProcessorFixture.h"
#include "StateBlobs.h"

#include <cstring>
#include <limits>

namespace
{
using AbCompare = ProcessorFixture;

using stateblobs::fromXml;
using stateblobs::xmlText;

class SavedState : public ProcessorFixture
{
protected:
    // Moves every parameter to another legal value.
    void changeEverything()
    {
        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            const float moved = std::fmod (ranged->getValue() + 0.37f, 1.0f);
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (moved)));
        }
    }

    struct Everything
    {
        std::vector<float> parameters;
        std::array<std::vector<std::pair<juce::String, float>>, 2> slots;
        std::array<bool, 2> valid;
        int active;
        bool uiExpanded;
        bool operator== (const Everything& o) const
        {
            return parameters == o.parameters && slots == o.slots && valid == o.valid && active == o.active
                   && uiExpanded == o.uiExpanded;
        }
    };

    Everything everything()
    {
        Everything e { snapshot(), {}, processor.abSlots.slotValid, processor.abSlots.activeSlot, processor.uiExpanded };
        for (size_t i = 0; i < 2; ++i)
            for (const auto& entry : processor.abSlots.slots[i])
                e.slots[i].emplace_back (entry.parameterId, entry.normalisedValue);
        return e;
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block) { processor.setStateInformation (block.getData(), (int) block.getSize()); }
};
} // namespace

TEST_F (SavedState, RoundTripBringsBackParametersSlotsAndMode)
{
    set ("preset", 3.0f);
    tick();
    set ("dryWet", 22.1f); // within the preset's tolerance: a re-applied preset would undo it
    processor.selectAbSlot (1);
    set ("heightLate", -30.0f);
    tick();
    ASSERT_EQ (get ("preset"), 5.0f);
    processor.selectAbSlot (0);
    processor.uiExpanded = true;

    const auto saved = save();
    const auto expected = everything(); // after the save's own capture of the active slot
    EXPECT_EQ (processor.abSlots.slots[0].size(), 46u); // every parameter but bypass

    changeEverything();
    processor.selectAbSlot (0);
    processor.uiExpanded = false;
    ASSERT_FALSE (everything() == expected);

    restore (saved);
    EXPECT_TRUE (everything() == expected);

    tick(2); // the restored choice is neither re-applied nor linked
    EXPECT_TRUE (everything() == expected);
    EXPECT_EQ (get ("preset"), 3.0f);
    EXPECT_FLOAT_EQ (get ("dryWet"), 22.1f);
}

TEST_F (SavedState, BlobIsTheFrameworkXmlWrapperWithSlotsAndMode)
{
    processor.uiExpanded = true;
    const auto blob = save();
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (blob.getData()), 0x21324356u);
    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (blob.getData(), 4));
    EXPECT_EQ ((size_t) length + 9, blob.getSize());

    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_TRUE (xml->getBoolAttribute ("uiExpanded"));
    EXPECT_EQ (xml->getNumChildElements(), 48); // 47 PARAM and the AB element last
    auto* ab = xml->getChildElement (47);
    ASSERT_NE (ab, nullptr);
    EXPECT_EQ (ab->getTagName(), "AB");
    EXPECT_EQ (ab->getIntAttribute ("active", -1), 0);
    ASSERT_EQ (ab->getNumChildElements(), 2);
    EXPECT_EQ (ab->getChildElement (0)->getIntAttribute ("index", -1), 0);
    EXPECT_TRUE (ab->getChildElement (0)->getBoolAttribute ("valid"));
    EXPECT_EQ (ab->getChildElement (0)->getNumAttributes(), 2 + 46);
    EXPECT_FALSE (ab->getChildElement (0)->hasAttribute ("bypass"));
    EXPECT_EQ (ab->getChildElement (1)->getNumAttributes(), 2); // an empty slot
}

TEST_F (SavedState, GarbageIsIgnoredAsAWhole)
{
    const auto cases = stateblobs::garbageVariants (save());
    ASSERT_TRUE (xmlText (save()).contains ("id=\"dryWet\" value=\"35.0\""));

    set ("dryWet", 71.0f);
    processor.selectAbSlot (1);
    processor.uiExpanded = true;
    const auto before = everything();

    LoadWatchdog watchdog ("garbage-state");
    for (size_t i = 0; i < cases.size(); ++i)
    {
        watchdog.run ((int) i, cases[i].second, [&] { restore (cases[i].second); });
        EXPECT_TRUE (everything() == before) << cases[i].first;
    }
    processor.setStateInformation (nullptr, 100);
    EXPECT_TRUE (everything() == before);
}

// A project whose state had bytes inserted into a slot value, its length field consistent:
// the framework's parser never returns from that text. The text is refused before parsing.
TEST_F (SavedState, DamagedProjectTextIsRefusedBeforeParsing)
{
    const auto damaged = stateblobs::withDamagedRearHighCut (save());
    const auto text = stateblobs::rawText (damaged);
    EXPECT_EQ (guardedxml::checkText (text.data(), text.size()), guardedxml::TextCheck::notUtf8);

    set ("dryWet", 71.0f);
    processor.selectAbSlot (1);
    processor.uiExpanded = true;
    tick(); // settled: the preset shows "Custom"
    const auto before = everything();

    LoadWatchdog watchdog ("damaged-project-state");
    watchdog.run (0, damaged, [&] { restore (damaged); });
    EXPECT_TRUE (everything() == before);

    tick(); // and goes on as before
    EXPECT_TRUE (everything() == before);
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 64)) && buffer.getMagnitude (0, 64) > 0.0f);
}

// The hosted fuzz's damage, here where no timer runs between loads: whenever the text fails
// the check before parsing, parameters, slots and mode stay exactly as they were.
TEST_F (SavedState, TextRefusedBeforeParsingChangesNothing)
{
    set ("rearDecay", 3.1f);
    const auto good = save();
    LoadWatchdog watchdog ("processor-state-fuzz");
    juce::Random random (20);
    int refused = 0;

    for (int i = 0; i < 20000; ++i)
    {
        const auto mutation = stateblobs::mutated (good, random);
        const auto before = everything();
        watchdog.run (i, mutation.blob, [&] { restore (mutation.blob); });

        const auto& text = mutation.text;
        if (text.has_value() && guardedxml::checkText (text->data(), text->size()) != guardedxml::TextCheck::passed)
        {
            ++refused;
            ASSERT_TRUE (everything() == before) << "blob " << i << ", " << mutation.what;
        }
    }
    EXPECT_GT (refused, 4000);
}

// A host may pass a size that is wrong (a damaged project, or a wrapper that miscounted): the
// reader takes nothing beyond it, even when intact bytes follow.
TEST_F (SavedState, ReadsNoFurtherThanTheGivenSize)
{
    set ("dryWet", 71.0f);
    const auto good = save();
    set ("dryWet", 35.0f);
    const int textEnd = 8 + (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (good.getData(), 4));

    for (const int size : { std::numeric_limits<int>::min(), -1, 0, 8, 9, textEnd - 1 })
    {
        processor.setStateInformation (good.getData(), size);
        EXPECT_FLOAT_EQ (get ("dryWet"), 35.0f) << size;
    }
    for (const int size : { textEnd, (int) good.getSize() })
    {
        set ("dryWet", 35.0f);
        processor.setStateInformation (good.getData(), size);
        EXPECT_FLOAT_EQ (get ("dryWet"), 71.0f) << size;
    }
}

TEST_F (SavedState, OddButReadableStatesAreLimitedIntoRange)
{
    const auto text = xmlText (save()).replace ("id=\"dryWet\" value=\"35.0\"", "id=\"dryWet\" value=\"150\"")
               .replace ("<SLOT index=\"1\" valid=\"0\"/>", "<SLOT index=\"7\" valid=\"1\" roomSize=\"1.0\" dryWet=\"2.5\" gone=\"0.5\"/>")
               .replace ("<AB active=\"0\"", "<AB active=\"-4\"");
    restore (fromXml (text));

    EXPECT_FLOAT_EQ (get ("dryWet"), 100.0f); // a value beyond the range is limited, the rest kept
    EXPECT_EQ (processor.abSlots.activeSlot, 0);
    ASSERT_TRUE (processor.abSlots.slotValid[1]); // index 7 restores into B
    const auto& b = processor.abSlots.slots[1];
    ASSERT_EQ (b.size(), 5u);
    EXPECT_EQ (b[0].parameterId, "roomSize");
    EXPECT_FLOAT_EQ (b[1].normalisedValue, 1.0f);
    EXPECT_EQ (b[2].parameterId, "gone"); // unknown IDs stay, and are skipped on recall
    EXPECT_EQ (b[3].parameterId, "spread"); // a slot without them recalls them at 0 %
    EXPECT_EQ (b[4].parameterId, "diffusion");

    processor.selectAbSlot (1);
    EXPECT_FLOAT_EQ (get ("roomSize"), 1.5f);
    EXPECT_FLOAT_EQ (get ("dryWet"), 100.0f);
    EXPECT_EQ (get ("spread"), 0.0f);
}

// A value limited into its range on load is saved as the value the parameter holds, even when
// the limit is where the parameter already was (the loaded text then moved nothing).
TEST_F (SavedState, SavesTheValueHeldNotTheTextLoaded)
{
    set ("surroundDecay", 0.1f); // its lowest
    set ("dryWet", 100.0f);      // its highest
    const auto text = xmlText (save()).replace ("id=\"surroundDecay\" value=\"0.1", "id=\"surroundDecay\" value=\"0\" was=\"0.1")
                          .replace ("id=\"dryWet\" value=\"100.0\"", "id=\"dryWet\" value=\"250\"");
    ASSERT_TRUE (text.contains ("value=\"0\" was=") && text.contains ("value=\"250\""));
    restore (fromXml (text));
    EXPECT_FLOAT_EQ (get ("surroundDecay"), 0.1f);
    EXPECT_FLOAT_EQ (get ("dryWet"), 100.0f);

    const auto resaved = juce::parseXML (xmlText (save()));
    ASSERT_NE (resaved, nullptr);
    EXPECT_FLOAT_EQ ((float) resaved->getChildByAttribute ("id", "surroundDecay")->getDoubleAttribute ("value"), 0.1f);
    EXPECT_FLOAT_EQ ((float) resaved->getChildByAttribute ("id", "dryWet")->getDoubleAttribute ("value"), 100.0f);
}

// Elements of no meaning to the plug-in, a second A/B element among them, are not taken in:
// saving what loaded and loading that gives the same sound, slots and mode, and carries none of
// them on.
TEST_F (SavedState, ElementsOfNoMeaningAreNotCarriedOn)
{
    set ("dryWet", 30.0f);
    processor.selectAbSlot (1);
    set ("dryWet", 70.0f);
    const auto stray = "<a><AB active=\"0\"><SLOT index=\"1\" valid=\"1\" dryWet=\"0.1\"/></AB><b/></a>";
    const auto text = xmlText (save()).replace ("<AB ", juce::String (stray) + "<AB ")
                          .replace ("</PARAMETERS>", "<AB active=\"0\"/><c/></PARAMETERS>");
    ASSERT_TRUE (text.contains ("<a>") && text.contains ("<c/>"));
    restore (fromXml (text));
    const auto loaded = everything();
    EXPECT_EQ (loaded.active, 1);

    const auto resaved = xmlText (save());
    EXPECT_FALSE (resaved.contains ("<a>") || resaved.contains ("<b/>") || resaved.contains ("<c/>")) << resaved;
    restore (fromXml (resaved));
    EXPECT_TRUE (everything() == loaded);
}

// A state whose preset choice names a factory preset its values have left (a damaged project, or
// one saved between an edit and the next block) reads "Custom" as soon as it loads, on the
// state and on an A/B recall: what is saved next is the same whether or not a step ran first.
TEST_F (SavedState, AFactoryPresetItsValuesLeftReadsCustomOnLoad)
{
    // What blocks hear; the parameter tree's copy follows at the next write-back.
    const auto heardPreset = [this] { return param ("preset").convertFrom0to1 (param ("preset").getValue()); };
    set ("preset", 1.0f);
    tick();
    auto xml = juce::parseXML (xmlText (save()));
    ASSERT_NE (xml, nullptr);
    xml->getChildByAttribute ("id", "roomSize")->setAttribute ("value", 0.5);
    auto* slotB = xml->getChildByName ("AB")->getChildByAttribute ("index", "1");
    slotB->setAttribute ("valid", 1);
    slotB->setAttribute ("preset", 0.0);   // the first factory preset
    slotB->setAttribute ("roomSize", 1.0); // its highest
    restore (fromXml (xml->toString()));
    EXPECT_EQ (heardPreset(), (float) customPresetIndex);
    EXPECT_FLOAT_EQ (get ("roomSize"), 0.5f);

    const auto loadedEverything = everything(); // the active slot holds Custom too
    const auto loaded = save();
    tick();
    EXPECT_EQ (save(), loaded);
    restore (loaded);
    EXPECT_TRUE (everything() == loadedEverything);

    processor.selectAbSlot (1);
    EXPECT_EQ (heardPreset(), (float) customPresetIndex);
    EXPECT_FLOAT_EQ (get ("roomSize"), 1.5f);
    processor.selectAbSlot (0);
    EXPECT_EQ (heardPreset(), (float) customPresetIndex) << "A was stored when it read Custom";
}

TEST_F (SavedState, StateWithoutSlotsClearsThem)
{
    processor.selectAbSlot (1);
    const auto good = save();
    auto xml = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize());
    xml->deleteAllChildElementsWithTagName ("AB");
    restore (fromXml (xml->toString()));

    EXPECT_EQ (processor.abSlots.activeSlot, 0);
    EXPECT_TRUE (processor.abSlots.slotValid[0]); // the restored values are captured at once
    EXPECT_FALSE (processor.abSlots.slotValid[1]);
    EXPECT_TRUE (processor.abSlots.slots[1].empty());
}

// The window's size travels with the project; a project without one (older versions, or an
// instance whose window was never opened) opens at the designed size.
TEST_F (SavedState, WindowScaleRoundTripsAndOlderProjectsOpenAtTheDesignedSize)
{
    EXPECT_FALSE (xmlText (save()).contains ("uiScale")) << "never opened: no size to keep";
    processor.uiScale = 1.0f;
    EXPECT_FALSE (xmlText (save()).contains ("uiScale")) << "100 % is what a state without a size means";

    processor.uiScale = 1.75f;
    set ("dryWet", 64.0f);
    const auto saved = save();
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("uiScale"), 1.75);

    processor.uiScale = 1.0f;
    restore (saved);
    EXPECT_EQ (processor.uiScale, 1.75f);

    // Without the attribute, or with anything but a number in it: 100 %, and the rest still loads.
    const std::pair<const char*, const char*> variants[] {
        { "older project", nullptr }, { "text", "large" }, { "not a number", "nan" }, { "overflow", "1e308" },
    };
    juce::File fixture (HOV_STATE_FIXTURE);
    juce::MemoryBlock older;
    ASSERT_TRUE (fixture.loadFileAsData (older));
    for (const auto& [name, value] : variants)
    {
        auto variant = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        if (value == nullptr)
            variant->removeAttribute ("uiScale");
        else
            variant->setAttribute ("uiScale", value);
        processor.uiScale = 1.5f;
        set ("dryWet", 10.0f);
        restore (fromXml (variant->toString()));
        EXPECT_EQ (processor.uiScale, 1.0f) << name;
        EXPECT_FLOAT_EQ (get ("dryWet"), 64.0f) << name;
    }

    processor.uiScale = 1.5f;
    restore (older);
    EXPECT_EQ (processor.uiScale, 1.0f) << "version 0.1.0";
}

// Spread and Diffusion came after the first projects were saved. A project or an A/B slot that
// holds no value for one loads it at 0 %, as the project sounded then; one that holds a value
// loads it. Any other parameter a project lacks takes its default, as the framework sets it
// (every version saves all of those).
TEST_F (SavedState, AProjectWithoutSpreadOrDiffusionLoadsThemAtZero)
{
    set ("dryWet", 50.0f);
    set ("spread", 37.5f);
    set ("diffusion", 62.5f);
    processor.selectAbSlot (1);
    set ("spread", 12.0f);
    const auto saved = save(); // B active; A holds 37.5 %

    struct Case
    {
        const char* what;
        std::vector<const char*> removed; // from the parameters and both slots
        float spread, diffusion, spreadInA, dryWet;
    };
    const Case cases[] = {
        { "as saved", {}, 12.0f, 62.5f, 37.5f, 50.0f },
        { "without Spread", { "spread" }, 0.0f, 62.5f, 0.0f, 50.0f },
        { "without either", { "spread", "diffusion" }, 0.0f, 0.0f, 0.0f, 50.0f },
        { "without Dry/Wet", { "dryWet" }, 12.0f, 62.5f, 37.5f, 35.0f },
    };
    for (const auto& c : cases)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        for (const char* id : c.removed)
        {
            xml->removeChildElement (xml->getChildByAttribute ("id", id), true);
            for (auto* slot : xml->getChildByName ("AB")->getChildIterator())
                slot->removeAttribute (id);
        }

        set ("spread", 90.0f);
        set ("diffusion", 90.0f);
        set ("dryWet", 71.0f);
        restore (fromXml (xml->toString()));
        EXPECT_FLOAT_EQ (get ("spread"), c.spread) << c.what;
        EXPECT_FLOAT_EQ (get ("diffusion"), c.diffusion) << c.what;
        EXPECT_FLOAT_EQ (get ("dryWet"), c.dryWet) << c.what;

        processor.selectAbSlot (0);
        EXPECT_FLOAT_EQ (get ("spread"), c.spreadInA) << c.what << ", slot A";
        EXPECT_FLOAT_EQ (get ("diffusion"), c.diffusion) << c.what << ", slot A";
    }
}

TEST_F (AbCompare, FirstVisitToBCopiesTheCurrentSound)
{
    set ("dryWet", 55.0f);
    tick(); // the edit has left the preset, which reads Custom
    const auto before = snapshot();
    processor.selectAbSlot (1);
    EXPECT_EQ (processor.abSlots.activeSlot, 1);
    EXPECT_EQ (snapshot(), before);
    EXPECT_TRUE (processor.abSlots.slotValid[1]);
    EXPECT_EQ (processor.abSlots.slots[1].size(), 46u);
}

TEST_F (AbCompare, RecallRestoresZonesWithoutALinkOffset)
{
    processor.selectAbSlot (1);
    set ("masterPreDelay", 28.0f);
    tick();
    ASSERT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);

    processor.selectAbSlot (0);
    EXPECT_FLOAT_EQ (get ("masterPreDelay"), 18.0f);
    tick(2);
    EXPECT_FLOAT_EQ (get ("frontPreDelay"), 18.0f);
    EXPECT_FLOAT_EQ (get ("surroundPreDelayR"), 29.0f);
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 32.0f);

    processor.selectAbSlot (1);
    tick(2);
    EXPECT_NEAR (get ("rearPreDelay"), 42.0f, 1e-4f);
    EXPECT_NEAR (get ("masterPreDelay"), 28.0f, 1e-4f);
}

TEST_F (AbCompare, CopyMakesBEqualAWithoutChangingAnything)
{
    set ("roomSize", 1.2f);
    tick(); // the edit has left the preset, which reads Custom
    const auto before = snapshot();
    processor.abSlots.copyToOther (processor.parameters);
    EXPECT_EQ (processor.abSlots.activeSlot, 0);
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (processor.abSlots.slots[1].size(), processor.abSlots.slots[0].size());

    processor.selectAbSlot (1);
    EXPECT_EQ (snapshot(), before);
}

TEST_F (AbCompare, BypassIsNeverStoredOrRecalled)
{
    processor.selectAbSlot (1);
    set ("dryWet", 80.0f);
    set ("bypass", 1.0f);
    processor.selectAbSlot (0);
    EXPECT_EQ (get ("bypass"), 1.0f);
    EXPECT_FLOAT_EQ (get ("dryWet"), 35.0f);
    set ("bypass", 0.0f);
    processor.selectAbSlot (1);
    EXPECT_EQ (get ("bypass"), 0.0f);
    EXPECT_FLOAT_EQ (get ("dryWet"), 80.0f);
}

TEST_F (AbCompare, IndicesOutsideTheSlotsAreLimited)
{
    processor.selectAbSlot (7);
    EXPECT_EQ (processor.abSlots.activeSlot, 1);
    processor.selectAbSlot (-3);
    EXPECT_EQ (processor.abSlots.activeSlot, 0);
}

// The fixture holds Cathedral Space on A with a few switches moved, and a wetter, darker
// variation on B, which was active, with the detail view open.
TEST_F (SavedState, LoadsAProjectSavedByVersion010)
{
    const juce::File fixture (HOV_STATE_FIXTURE);

    // Regenerate only on purpose: the file stands for projects users have already saved.
    if (juce::SystemStats::getEnvironmentVariable ("HOV_WRITE_STATE_FIXTURE", {}) == "1")
    {
        set ("preset", 4.0f);
        tick();
        set ("lfeMode", 1.0f);
        set ("clarityGuard", 1.0f);
        set ("bypass", 1.0f);
        processor.selectAbSlot (1);
        set ("dryWet", 80.0f);
        set ("frontHighCut", 4200.0f);
        set ("surroundPreDelayLink", 1.0f);
        tick();
        processor.uiExpanded = true;
        ASSERT_TRUE (fixture.replaceWithData (save().getData(), save().getSize()));
    }

    juce::MemoryBlock blob;
    ASSERT_TRUE (fixture.loadFileAsData (blob)) << fixture.getFullPathName();
    ASSERT_FALSE (xmlText (blob).contains ("spread")) << "the fixture comes from before Spread and Diffusion";
    restore (blob);

    EXPECT_EQ (get ("preset"), 5.0f); // Custom: B had moved away from Cathedral Space
    EXPECT_EQ (get ("spread"), 0.0f) << "a new instance's 100 % would change how the project sounds";
    EXPECT_EQ (get ("diffusion"), 0.0f);
    EXPECT_FLOAT_EQ (get ("dryWet"), 80.0f);
    EXPECT_FLOAT_EQ (get ("frontHighCut"), 4200.0f);
    EXPECT_FLOAT_EQ (get ("rearPreDelay"), 56.0f);
    EXPECT_FLOAT_EQ (get ("surroundDecay"), 5.6f);
    EXPECT_EQ (get ("lfeMode"), 1.0f);
    EXPECT_EQ (get ("clarityGuard"), 1.0f);
    EXPECT_EQ (get ("bypass"), 1.0f);
    EXPECT_EQ (get ("surroundPreDelayLink"), 1.0f);
    EXPECT_TRUE (processor.uiExpanded);
    EXPECT_EQ (processor.abSlots.activeSlot, 1);
    EXPECT_TRUE (processor.abSlots.slotValid[0]);

    set ("spread", 80.0f);
    processor.selectAbSlot (0); // A still holds Cathedral Space
    EXPECT_EQ (get ("preset"), 4.0f);
    EXPECT_EQ (get ("spread"), 0.0f) << "slot A was stored before Spread existed";
    EXPECT_EQ (get ("diffusion"), 0.0f);
    EXPECT_FLOAT_EQ (get ("dryWet"), 42.0f);
    EXPECT_FLOAT_EQ (get ("frontHighCut"), 9000.0f);
    EXPECT_EQ (get ("surroundPreDelayLink"), 0.0f);
    EXPECT_EQ (get ("bypass"), 1.0f);
}

// The saved state carries no bed: a project loads, plays and saves alike on every bus the
// plug-in takes, the new beds among them.
TEST_F (SavedState, ProjectsLoadAndSaveAlikeOnEveryBed)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (juce::File (HOV_STATE_FIXTURE).loadFileAsData (blob));
    restore (blob);
    const auto expected = everything();
    const auto resaved = save();

    using Set = juce::AudioChannelSet;
    for (const auto& bed : { Set::create5point0(), Set::create7point0(), Set::create5point1point2(),
                             Set::create5point1point4(), Set::create7point0point2(), Set::create7point0point4(),
                             Set::create7point1point6(), Set::create9point1point6() })
    {
        struct OnBed : SavedState
        {
            void TestBody() override {}
            using SavedState::everything, SavedState::restore, SavedState::save;
        } other;
        auto& p = other.processor;
        ASSERT_TRUE (p.setBusesLayout (inOut (bed, bed)));
        p.prepareToPlay (48000.0, 512);
        other.restore (blob);
        EXPECT_TRUE (other.everything() == expected) << bed.getDescription();
        EXPECT_TRUE (other.save() == resaved) << bed.getDescription();

        other.set ("bypass", 0.0f);
        juce::AudioBuffer<float> buffer (bed.size(), 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        for (int block = 0; block < 20; ++block)
        {
            buffer.clear();
            for (int ch = 0; ch < bed.size(); ++ch)
                buffer.setSample (ch, 0, block == 0 ? 0.5f : 0.0f);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < bed.size(); ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const float y = buffer.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (y)) << bed.getDescription();
                    energy += (double) y * y;
                }
        }
        EXPECT_GT (energy, 0.0) << bed.getDescription();
    }
}
