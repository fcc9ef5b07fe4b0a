#include "ExpectedParameters.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout inOut (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

class HostedVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = hostedplugin::load();
        ASSERT_NE (plugin, nullptr) << "could not load " << hostedplugin::bundlePath();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST (HostedVst3Module, DescribesItselfAsAnFxByHalvorn)
{
    auto description = hostedplugin::describe();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Halvorn Oriel Vault");
    EXPECT_EQ (description->manufacturerName, "HALVORN");
    EXPECT_EQ (description->version, "0.1.0");
    EXPECT_EQ (description->category, "Fx");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_TRUE (juce::File (hostedplugin::bundlePath()).getFileName() == "Halvorn Oriel Vault.vst3");
}

TEST_F (HostedVst3, ExposesEveryParameterWithIdNameDefaultAndText)
{
    auto* hostBypass = plugin->getBypassParameter(); // the wrapper's own, not one of ours
    juce::Array<juce::AudioProcessorParameter*> ours;
    for (auto* p : plugin->getParameters())
        if (p != hostBypass)
            ours.add (p);

    ASSERT_EQ (ours.size(), (int) std::size (expectedParameters));
    for (int i = 0; i < ours.size(); ++i)
    {
        const auto& row = expectedParameters[i];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (ours[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), hostedplugin::hostParameterId (row.id)) << row.id;
        EXPECT_EQ (hosted->getName (100), row.name) << row.id;
        EXPECT_EQ (hosted->getText (hosted->getDefaultValue(), 100), row.defaultText) << row.id;
        EXPECT_EQ (hosted->getCurrentValueAsText(), row.defaultText) << row.id;
    }
}

TEST_F (HostedVst3, NegotiatesOnlyTheSixInPlaceLayouts)
{
    for (const auto& set : { Set::mono(), Set::stereo(), Set::create5point1(), Set::create7point1(),
                             Set::create7point1point2(), Set::create7point1point4() })
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (inOut (set, set))) << set.getDescription();

    // (A disabled input is bus deactivation in VST3, answered by the host side; the processor's own
    // refusal of it is tested directly.)
    const std::pair<Set, Set> refused[] = {
        { Set::stereo(), Set::create7point1point4() },
        { Set::mono(), Set::stereo() },
        { Set::create5point1point4(), Set::create5point1point4() },
        { Set::create6point0(), Set::create6point0() },
    };
    for (const auto& [in, out] : refused)
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (inOut (in, out))) << in.getDescription() << " -> " << out.getDescription();
}

TEST_F (HostedVst3, BypassedBlockReturnsTheInputBitForBit)
{
    ASSERT_TRUE (plugin->setBusesLayout (inOut (Set::create5point1(), Set::create5point1())));
    plugin->prepareToPlay (48000.0, 512);

    auto* bypass = hostedplugin::findParameter (*plugin, "bypass");
    ASSERT_NE (bypass, nullptr);
    ASSERT_NE (bypass, plugin->getBypassParameter());
    bypass->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (6, 512), original;
    juce::MidiBuffer midi;
    juce::Random random (3);
    for (int block = 0; block < 3; ++block)
    {
        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        original.makeCopyOf (buffer);
        plugin->processBlock (buffer, midi);
        if (block == 0)
            continue; // the parameter change travels with the first block
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), sizeof (float) * 512), 0)
                << "channel " << ch << " block " << block;
    }
    plugin->releaseResources();
}
