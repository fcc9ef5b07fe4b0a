/*
 * Loads the built plug-in as a VST3 host does and checks what the host gets from it: description,
 * parameters, program list, channel layouts, audio and saved state. The fixture gives each of its
 * tests a newly loaded instance, so edits and layouts do not carry over from one test to the next.
 * The state tests take the host's state, pick the plug-in's own blob out of it, often damage that
 * blob, wrap it as host state again and restore it. Parameter values and the XML inside the blob
 * then show what the load changed. Tests that process audio call prepareToPlay before the first
 * block, after any change of layout.
 */
#include "BusLayouts.h"
#include "ExpectedParameters.h"
#include "HostedPlugin.h"
#include "LoadWatchdog.h"
#include "StateBlobs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Set = juce::AudioChannelSet;

class HostedVst3 : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use the instance
    // without checking it for null again.
    void SetUp() override
    {
        plugin = hostedplugin::load();
        ASSERT_NE (plugin, nullptr) << "could not load " << hostedplugin::bundlePath();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

// Needs no instance of its own, only the module's description. The suite has a separate name
// because gtest does not allow TEST and TEST_F in one suite.
TEST (HostedVst3Module, DescribesItselfAsAnFxByHalvorn)
{
    auto description = hostedplugin::describe();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Halvorn Oriel Vault");
    EXPECT_EQ (description->manufacturerName, "HALVORN");
    // The release's version, as the one file that holds it says.
    EXPECT_EQ (description->version, juce::File (HOV_VERSION_FILE).loadFileAsString().trim());
    EXPECT_EQ (description->category, "Fx");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_TRUE (juce::File (hostedplugin::bundlePath()).getFileName() == "Halvorn Oriel Vault.vst3");
}

TEST_F (HostedVst3, ExposesEveryParameterWithIdNameDefaultAndText)
{
    const auto& hosted = plugin->getParameters();
    // Fatal, because the loop pairs both lists by index: with more hosted parameters than rows it
    // would read past the end of the table.
    ASSERT_EQ (hosted.size(), (int) std::size (expectedParameters)) << "no parameter added by the framework";
    for (int i = 0; i < hosted.size(); ++i)
    {
        const auto& row = expectedParameters[i];
        // The parameter ID is only reachable through the hosted parameter type, hence the cast.
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (hosted[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), hostedplugin::hostParameterId (row.id)) << row.id;
        EXPECT_EQ (p->getName (100), row.name) << row.id;
        // First the text of the default value, then the text of the current value: the second also
        // catches a new instance that does not start at its defaults.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), row.defaultText) << row.id;
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText) << row.id;
    }
}

TEST_F (HostedVst3, HostBypassIsThePluginsOwnBypassSwitch)
{
    auto* bypass = hostedplugin::findParameter (*plugin, "bypass");
    ASSERT_NE (bypass, nullptr);
    // Compares pointers: the host's bypass has to be the very same parameter object, not a second
    // one that behaves alike.
    EXPECT_EQ (plugin->getBypassParameter(), bypass);
}

TEST_F (HostedVst3, ListsOneNamedProgram)
{
    auto units = hostedplugin::unitInfo (*plugin);
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    // Fills in the list's id, which getProgramName needs below, so a failure here has to end the
    // test.
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (hostedplugin::toString (name), "Default");
}

TEST_F (HostedVst3, NegotiatesOnlyTheFourteenInPlaceLayouts)
{
    // Fourteen sets, each tried with the same set on input and output. The first check only asks;
    // setBusesLayout then applies the layout, so that the arrangement can be read back.
    for (const auto& set : { Set::mono(), Set::stereo(), Set::create5point0(), Set::create5point1(), Set::create7point0(),
                             Set::create7point1(), Set::create5point1point2(), Set::create5point1point4(),
                             Set::create7point0point2(), Set::create7point0point4(), Set::create7point1point2(),
                             Set::create7point1point4(), Set::create7point1point6(), Set::create9point1point6() })
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (inOut (set, set))) << set.getDescription();
        // The host's speaker arrangement comes back as the same bed.
        ASSERT_TRUE (plugin->setBusesLayout (inOut (set, set))) << set.getDescription();
        EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), set) << set.getDescription();
    }

    // (A disabled input is bus deactivation in VST3, answered by the host side; the processor's own
    // refusal of it is tested directly.)
    const std::pair<Set, Set> refused[] = {
        { Set::stereo(), Set::create7point1point4() },
        { Set::mono(), Set::stereo() },
        { Set::create5point1point2(), Set::create7point1() },
        { Set::create6point0(), Set::create6point0() },
        { Set::octagonal(), Set::octagonal() },
    };
    // The pairs cover two reasons to refuse. The first three differ between input and output, and
    // 5.1.2 against 7.1 has eight channels on both sides, so comparing counts would not be enough.
    // The last two match on both sides but are not among the fourteen.
    for (const auto& [in, out] : refused)
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (inOut (in, out))) << in.getDescription() << " -> " << out.getDescription();
}

TEST_F (HostedVst3, BypassedBlockReturnsTheInputBitForBit)
{
    // Set before prepareToPlay; its six channels are the six of the buffer below.
    ASSERT_TRUE (plugin->setBusesLayout (inOut (Set::create5point1(), Set::create5point1())));
    plugin->prepareToPlay (48000.0, 512);

    auto* bypass = hostedplugin::findParameter (*plugin, "bypass");
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (6, 512), original;
    juce::MidiBuffer midi;
    juce::Random random (3);
    for (int block = 0; block < 3; ++block)
    {
        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        // processBlock overwrites the buffer with its output, so the input has to be copied first.
        original.makeCopyOf (buffer);
        plugin->processBlock (buffer, midi);
        if (block == 0)
            continue; // the parameter change travels with the first block
        // Compares bytes, not numbers: even 0.0 turned into -0.0 would fail, which a float
        // comparison would let through. Blocks 1 and 2 are checked.
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), sizeof (float) * 512), 0)
                << "channel " << ch << " block " << block;
    }
    plugin->releaseResources();
}

namespace
{
// Normalised values in the order of the parameter list, so two results can be compared as a whole
// with exact float equality.
std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* p : plugin.getParameters())
        values.push_back (p->getValue());
    return values;
}

// Returns the state as the host stores it, with the plug-in's blob wrapped inside. Use
// hostedplugin::componentState to get at the blob itself.
juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

// Expects the host's form of the state, as stateOf returns it; a bare plug-in blob has to go
// through hostStateWithComponent first.
void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST_F (HostedVst3, ProjectSaveAndReloadBringsEverythingBack)
{
    auto* preset = hostedplugin::findParameter (*plugin, "preset");
    auto* dryWet = hostedplugin::findParameter (*plugin, "dryWet");
    auto* rearDecay = hostedplugin::findParameter (*plugin, "rearDecay");
    ASSERT_NE (preset, nullptr);
    ASSERT_NE (dryWet, nullptr);
    ASSERT_NE (rearDecay, nullptr);
    // Custom first: the edits leave the factory preset, and a project saved before the plug-in
    // has turned it Custom comes back reading Custom.
    preset->setValueNotifyingHost (preset->getValueForText ("Custom"));
    dryWet->setValueNotifyingHost (dryWet->getValueForText ("80.0"));
    rearDecay->setValueNotifyingHost (rearDecay->getValueForText ("1.75 s"));

    // Three views of the same moment: the host's state to restore from, the values to compare
    // with, and the plug-in's own blob for what the parameters do not show.
    const auto saved = stateOf (*plugin);
    const auto savedValues = valuesOf (*plugin);
    const auto ownBlob = hostedplugin::componentState (saved);
    EXPECT_TRUE (stateblobs::xmlText (ownBlob).contains ("<AB active=\"0\"")) << "the host stores the plug-in's own blob";

    // Mirrors each value around the middle, so 0.8 becomes 0.2 and an exact 0.5 stays put.
    for (auto* p : plugin->getParameters())
        p->setValueNotifyingHost (1.0f - p->getValue());
    // Without this difference the checks after the restore would also pass if the restore did
    // nothing.
    ASSERT_NE (valuesOf (*plugin), savedValues);

    restore (*plugin, saved);
    EXPECT_EQ (valuesOf (*plugin), savedValues);
    EXPECT_EQ (stateblobs::xmlText (hostedplugin::componentState (stateOf (*plugin))), stateblobs::xmlText (ownBlob))
        << "slots, active slot and mode come back too";

    // A second instance, as when the project is opened again.
    auto reopened = hostedplugin::load();
    ASSERT_NE (reopened, nullptr);
    // This instance never saw the edits, so its values can only come from the saved state.
    restore (*reopened, saved);
    EXPECT_EQ (valuesOf (*reopened), savedValues);
}

TEST_F (HostedVst3, DamagedProjectStateIsIgnoredAsAWhole)
{
    // Taken before the edits below, so it holds a new instance's values. A damaged variant that
    // was applied after all, even in part, could then pull the edited parameters away from the
    // values in "before".
    const auto good = hostedplugin::componentState (stateOf (*plugin));
    ASSERT_GT (good.getSize(), 0u);

    auto* dryWet = hostedplugin::findParameter (*plugin, "dryWet");
    dryWet->setValueNotifyingHost (0.71f);
    // Already "Custom": the plug-in's own timer, which may run while the loads below take their
    // time, has no preset choice to update.
    hostedplugin::findParameter (*plugin, "preset")->setValueNotifyingHost (1.0f);
    const auto before = valuesOf (*plugin);
    const auto ownBefore = stateblobs::xmlText (hostedplugin::componentState (stateOf (*plugin)));

    LoadWatchdog watchdog ("hosted-garbage-state");
    int index = 0;
    for (const auto& [name, blob] : stateblobs::garbageVariants (good))
    {
        const auto hostState = hostedplugin::hostStateWithComponent (blob);
        // The index tells the watchdog which load is running, so it has to advance with every
        // variant.
        watchdog.run (index++, hostState, [&] { restore (*plugin, hostState); });
        EXPECT_EQ (valuesOf (*plugin), before) << name;
        EXPECT_EQ (stateblobs::xmlText (hostedplugin::componentState (stateOf (*plugin))), ownBefore) << name;
    }
}

TEST_F (HostedVst3, PresetAutomatedByTheHostIsAppliedWithoutAnEditor)
{
    auto* preset = hostedplugin::findParameter (*plugin, "preset");
    auto* rearPreDelay = hostedplugin::findParameter (*plugin, "rearPreDelay");
    ASSERT_NE (preset, nullptr);
    ASSERT_NE (rearPreDelay, nullptr);

    preset->setValueNotifyingHost (preset->getValueForText ("Cathedral Space"));
    // The preset parameter itself changes at once; the parameters the preset sets follow later,
    // from the timer.
    EXPECT_EQ (preset->getCurrentValueAsText(), "Cathedral Space");

    // The plug-in's own timer writes the preset on the message thread.
    for (int i = 0; i < 40 && rearPreDelay->getCurrentValueAsText() != "56.0 ms"; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // The loop gives the timer at most 40 x 10 ms = 400 ms and stops as soon as the text matches,
    // so a preset that is never applied fails here instead of hanging the test.
    EXPECT_EQ (rearPreDelay->getCurrentValueAsText(), "56.0 ms");
}

TEST_F (HostedVst3, OddRatesAndBlockSizesGiveFiniteAudio)
{
    // A VST3 host never sends more samples than it announced (the framework's wrapper relies on
    // that); longer blocks are tested on the processor itself.
    struct Case { double rate; int announced; int sent; };
    const Case cases[] = { { 22050.0, 64, 1 }, { 44100.0, 17, 17 }, { 96000.0, 4096, 4096 }, { 192000.0, 4096, 333 } };
    for (const auto& bed : { Set::create7point1point4(), Set::create9point1point6(), Set::create7point0() })
    {
        ASSERT_TRUE (plugin->setBusesLayout (inOut (bed, bed)));
        const int channels = bed.size();
        for (const auto& c : cases)
        {
            plugin->prepareToPlay (c.rate, c.announced);
            juce::AudioBuffer<float> buffer (channels, c.sent);
            juce::MidiBuffer midi;
            double energy = 0.0;
            // The division rounds down: the four cases run 5512, 648, 5 and 144 blocks, all above
            // the floor of 4.
            const int blocks = juce::jmax (4, (int) (0.25 * c.rate) / c.sent); // a quarter second at least
            for (int b = 0; b < blocks; ++b)
            {
                // One full-scale sample on every channel at the very start, silence after it.
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < c.sent; ++i)
                        buffer.setSample (ch, i, b == 0 && i == 0 ? 1.0f : 0.0f);
                plugin->processBlock (buffer, midi);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < c.sent; ++i)
                    {
                        const float y = buffer.getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (y)) << bed.getDescription() << " " << c.rate << " / " << c.sent;
                        // Summed over all channels and blocks. The impulses going in carry 1.0 per
                        // channel, 12 in all for 7.1.4.
                        energy += (double) y * y;
                    }
            }
            // the impulse and its reverb came through
            EXPECT_GT (energy, 0.5) << bed.getDescription() << " " << c.rate << " / " << c.sent;
            // Released after each case, so the next prepareToPlay, or the next bed's layout,
            // starts from a stopped plug-in.
            plugin->releaseResources();
        }
    }
}

namespace
{
// Parameters, the re-saved blob and the sound must come out of a restore whole.
void expectRunningWithValuesInRange (juce::AudioPluginInstance& plugin, const std::string& what)
{
    for (auto* p : plugin.getParameters())
    {
        const auto value = p->getValue();
        ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << what << ": " << p->getName (40) << " = " << value;
    }

    // The caller must have prepared the plug-in for blocks of 64 or more. Two channels suit the
    // layout the instance was loaded with, which the callers leave alone.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 5, -0.5f);
    plugin.processBlock (buffer, midi);
    // A failed ASSERT leaves only this helper, not the test that called it; a caller that wants to
    // stop has to ask HasFatalFailure.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << what;
}
} // namespace

TEST_F (HostedVst3, DamagedFrameworkTrailerSizeLeavesEverythingAsItWas)
{
    auto* dryWet = hostedplugin::findParameter (*plugin, "dryWet");
    dryWet->setValueNotifyingHost (0.71f);
    // Already "Custom", so the blocks processed below have no preset choice to update.
    hostedplugin::findParameter (*plugin, "preset")->setValueNotifyingHost (1.0f);
    // Taken after the edits, so its XML already describes the current values. The comparisons
    // below therefore hold whether a load is ignored or its XML is still read, and fail if the
    // false size disturbs anything.
    const auto good = hostedplugin::componentState (stateOf (*plugin));
    ASSERT_TRUE (stateblobs::hasPrivateDataTrailer (good));
    const auto before = valuesOf (*plugin);
    const auto ownBefore = stateblobs::xmlText (good);
    plugin->prepareToPlay (48000.0, 64);

    // From one byte more than the whole blob up to the largest 64-bit number, where adding even a
    // small offset to the size would wrap around to a small one.
    for (const juce::uint64 size : { (juce::uint64) 0x10000000, (juce::uint64) 0xffffffff, (juce::uint64) good.getSize() + 1, ~(juce::uint64) 0 })
    {
        restore (*plugin, hostedplugin::hostStateWithComponent (stateblobs::withPrivateDataSize (good, size)));
        EXPECT_EQ (valuesOf (*plugin), before) << size;
        EXPECT_EQ (stateblobs::xmlText (hostedplugin::componentState (stateOf (*plugin))), ownBefore) << size;
        expectRunningWithValuesInRange (*plugin, std::to_string (size));
    }
    plugin->releaseResources();
}

// Each load runs under a watchdog: one that takes over a second ends the run with its index,
// its host state written next to the test executable.
TEST_F (HostedVst3, SurvivesTwentyThousandDamagedCopiesOfItsOwnState)
{
    hostedplugin::findParameter (*plugin, "preset")->setValueNotifyingHost (0.8f);
    hostedplugin::findParameter (*plugin, "rearDecay")->setValueNotifyingHost (0.3f);
    const auto good = hostedplugin::componentState (stateOf (*plugin));
    restore (*plugin, hostedplugin::hostStateWithComponent (good)); // values as the plug-in holds them
    // Read after a restore, not straight after the edits, so the check at the end compares one
    // load of this blob with another.
    const auto goodValues = valuesOf (*plugin);
    plugin->prepareToPlay (48000.0, 64);

    LoadWatchdog watchdog ("hosted-state-fuzz");
    // The fixed seed draws the same numbers in every run, so a failing index can be reached again.
    juce::Random random (20261215);
    for (int i = 0; i < 20000; ++i)
    {
        // Each mutation starts from the good blob, not from the one before, so damage does not
        // pile up.
        const auto mutation = stateblobs::mutated (good, random);
        const auto hostState = hostedplugin::hostStateWithComponent (mutation.blob);
        watchdog.run (i, hostState, [&] { restore (*plugin, hostState); });
        // Checks only for finite values in range, not for the old ones: a damaged copy may still
        // be readable and hold other values.
        expectRunningWithValuesInRange (*plugin, "blob " + std::to_string (i) + ", " + mutation.what);
        if (HasFatalFailure())
            break;
    }

    restore (*plugin, hostedplugin::hostStateWithComponent (good));
    EXPECT_EQ (valuesOf (*plugin), goodValues) << "a good project still loads after the damaged ones";
    plugin->releaseResources();
}

// A project saved by version 0.1.0 holds, after the plug-in's blob, the framework's private
// data with a bypass flag of its own (the processor fixture, as that version's host saw it).
TEST_F (HostedVst3, LoadsAProjectSavedByVersion010WithTheFrameworksPrivateData)
{
    const juce::File fixture (HOV_HOSTED_STATE_FIXTURE);

    // Regenerate only on purpose, with the 0.1.0 bundle built in place of this one.
    if (juce::SystemStats::getEnvironmentVariable ("HOV_WRITE_STATE_FIXTURE", {}) == "1")
    {
        // Loads the processor's fixture through the host and stores the blob the plug-in then
        // saves. The test goes on with the file just written.
        juce::MemoryBlock processorBlob;
        ASSERT_TRUE (juce::File (HOV_STATE_FIXTURE).loadFileAsData (processorBlob));
        restore (*plugin, hostedplugin::hostStateWithComponent (processorBlob));
        const auto component = hostedplugin::componentState (stateOf (*plugin));
        ASSERT_TRUE (fixture.replaceWithData (component.getData(), component.getSize()));
    }

    juce::MemoryBlock blob;
    ASSERT_TRUE (fixture.loadFileAsData (blob)) << fixture.getFullPathName();
    ASSERT_TRUE (stateblobs::hasPrivateDataTrailer (blob));
    // A trailer can be present but empty, so the check above is not enough to show that there is
    // private data to load.
    ASSERT_GT (stateblobs::privateDataSize (blob), 0u) << "the fixture carries the framework's bypass data";

    restore (*plugin, hostedplugin::hostStateWithComponent (blob));
    const std::pair<const char*, const char*> expected[] = {
        { "preset", "Custom" },           { "dryWet", "80.0 %" },        { "frontHighCut", "4200 Hz" },
        { "rearPreDelay", "56.0 ms" },    { "surroundDecay", "5.60 s" }, { "lfeMode", "Bypass" },
        { "clarityGuard", "On" },         { "bypass", "On" },            { "surroundPreDelayLink", "On" },
        { "spread", "0 %" },              { "diffusion", "0 %" }, // as the project sounded, not a new instance's 100 %
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ (hostedplugin::findParameter (*plugin, id)->getCurrentValueAsText(), text) << id;

    // The view's expanded state and the active slot are not among the texts checked above, so they
    // are read from the XML of a new save.
    const auto resaved = stateblobs::xmlText (hostedplugin::componentState (stateOf (*plugin)));
    EXPECT_TRUE (resaved.contains ("uiExpanded=\"1\"")) << resaved;
    EXPECT_TRUE (resaved.contains ("<AB active=\"1\"")) << resaved;
}
