#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cstdlib>
#include <memory>

// Loads the built VST3 bundle through the framework's VST3 hosting, as a DAW would.
namespace hostedplugin
{
// The bundle as a host is given it: the one built here, or another copy of it (one unpacked from
// a release archive, say) named by HOV_TEST_VST3_BUNDLE.
inline juce::String bundlePath()
{
    if (const char* other = std::getenv ("HOV_TEST_VST3_BUNDLE"))
        return other;
    return HOV_VST3_BUNDLE;
}

inline std::unique_ptr<juce::PluginDescription> describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());
    if (found.isEmpty())
        return {};
    return std::make_unique<juce::PluginDescription> (*found[0]);
}

inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
{
    auto description = describe();
    if (description == nullptr)
        return {};
    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}

// The ID a VST3 host sees for a parameter: the hash of its string ID, top bit cleared.
inline juce::String hostParameterId (const char* id)
{
    return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
}

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const char* id)
{
    const auto wanted = hostParameterId (id);
    for (auto* p : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == wanted)
                return p;
    return nullptr;
}

// The host's saved state wraps the plug-in's own blob, base64 encoded, as "IComponent".
inline juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* e = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (e->getAllSubText());
    return component;
}

// The module's unit and program information, asked from its VST3 component as a host does.
struct ReleaseInterface
{
    void operator() (Steinberg::FUnknown* object) const { object->release(); }
};
using UnitInfoPtr = std::unique_ptr<Steinberg::Vst::IUnitInfo, ReleaseInterface>;

inline UnitInfoPtr unitInfo (juce::AudioPluginInstance& instance)
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    instance.getExtensions (finder);

    void* units = nullptr;
    if (finder.component == nullptr
        || finder.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, &units) != Steinberg::kResultOk)
        return {};
    return UnitInfoPtr (static_cast<Steinberg::Vst::IUnitInfo*> (units));
}

inline juce::String toString (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

inline juce::MemoryBlock hostStateWithComponent (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}
} // namespace hostedplugin
