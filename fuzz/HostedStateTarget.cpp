// The plug-in's saved state as a VST3 host hands it to the built module: the bytes go to the
// component's setState, so the framework's wrapper reads its own trailer off them before the
// processor sees the rest.
//
// Invariants beyond running cleanly under the sanitizers:
// - whatever loaded, the state the module then saves has every parameter inside its range;
// - loading that saved state and saving again gives the same bytes.

#include "FuzzSupport.h"
#include "HostedPlugin.h"

#include "PluginProcessor.h"

#include <public.sdk/source/common/memorystream.h>

#include <cstddef>
#include <cstdint>

namespace
{
using fuzzsupport::require;

struct HostedComponent
{
    HostedComponent()
    {
        instance = hostedplugin::load();
        require (instance != nullptr, "cannot load the VST3 module " + hostedplugin::bundlePath());

        struct ComponentFinder : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } finder;
        instance->getExtensions (finder);
        component = finder.component;
        require (component != nullptr, "the hosted module has no VST3 component");
        baseline = save();
    }

    juce::MemoryBlock save()
    {
        Steinberg::MemoryStream stream;
        require (component->getState (&stream) == Steinberg::kResultOk, "the component does not save its state");
        return { stream.getData(), (size_t) stream.getSize() };
    }

    void load (const void* data, size_t size)
    {
        // The stream reads the given bytes in place; it is never released to zero references.
        Steinberg::MemoryStream stream (const_cast<void*> (data), (Steinberg::TSize) size);
        component->setState (&stream);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    Steinberg::Vst::IComponent* component = nullptr;
    juce::MemoryBlock baseline;
    // The parameters' ranges, from a processor of the same build.
    HalvornOrielVaultProcessor reference;
};

// Every parameter's entry in a saved state (the first child with its ID, whatever its tag: the
// one the parameter tree reads and writes) holds a value inside the parameter's range. Entries
// for IDs the plug-in does not have are kept as they came and read by nobody.
void requireInsideRanges (const juce::MemoryBlock& saved, HalvornOrielVaultProcessor& reference)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    require (xml != nullptr, "the module saves a state it cannot be given back");
    for (auto* p : reference.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        require (parameter != nullptr, "a parameter without a range");
        const auto id = parameter->getParameterID();
        const auto* entry = xml->getChildByAttribute ("id", id);
        require (entry != nullptr, "the module saves no value for " + id);
        const auto& range = parameter->getNormalisableRange();
        const auto value = (float) entry->getDoubleAttribute ("value");
        require (fuzzsupport::isWithin (value, range.start, range.end), id + ": " + juce::String (value) + " saved, outside its range");
    }
}
HostedComponent& hostedComponent() { return fuzzsupport::kept<HostedComponent>(); }
} // namespace

// The module is loaded before fuzzing starts, so its coverage counts from the first input on.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    hostedComponent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& hosted = hostedComponent();

    hosted.load (data, size);
    const auto saved = hosted.save();
    if (saved == hosted.baseline)
        return 0; // refused (or the baseline itself): nothing changed
    requireInsideRanges (saved, hosted.reference);

    hosted.load (saved.getData(), saved.getSize());
    require (hosted.save() == saved, "loading what the module saved and saving again gives other bytes");

    // The next input starts from the same state as this one did.
    hosted.load (hosted.baseline.getData(), hosted.baseline.getSize());
    require (hosted.save() == hosted.baseline, "the baseline state does not load back");
    return 0;
}
