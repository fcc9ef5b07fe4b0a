/*
 * Drives a VST3 plug-in from outside and translates between names a user types and what the
 * plug-in understands: layouts, speakers, presets and parameter values. A HostedReverb is loaded,
 * then configured, then has its preset and parameters set, and then processes audio; later steps
 * use the plug-in instance that load() creates. Parameters are found by hashed ID, and choices and
 * ranges are read from the plug-in's own display texts, so no table of them is kept here. The
 * layout and speaker helpers stand alone and share one table of named layouts and the engine's bed
 * routing.
 */
#include "HostedReverb.h"

#include "ExactlyEqual.h"
#include "PresetValues.h"
#include "SpeakerBeds.h"

#include "NumberText.h"
#include "ThreadCpuTime.h"

namespace
{
using numbertext::leadingNumber;

struct NamedLayout
{
    const char* name;
    juce::AudioChannelSet set;
};

const std::vector<NamedLayout>& namedLayouts()
{
    static const std::vector<NamedLayout> layouts {
        { "mono", juce::AudioChannelSet::mono() },
        { "stereo", juce::AudioChannelSet::stereo() },
        { "5.1", juce::AudioChannelSet::create5point1() },
        { "7.1", juce::AudioChannelSet::create7point1() },
        { "7.1.2", juce::AudioChannelSet::create7point1point2() },
        { "7.1.4", juce::AudioChannelSet::create7point1point4() },
        // After 7.1.4, so that a file's channel count still finds 7.1 for eight channels and
        // 7.1.2 for ten.
        { "5.0", juce::AudioChannelSet::create5point0() },
        { "7.0", juce::AudioChannelSet::create7point0() },
        { "5.1.2", juce::AudioChannelSet::create5point1point2() },
        { "5.1.4", juce::AudioChannelSet::create5point1point4() },
        { "7.0.2", juce::AudioChannelSet::create7point0point2() },
        { "7.0.4", juce::AudioChannelSet::create7point0point4() },
        { "7.1.6", juce::AudioChannelSet::create7point1point6() },
        { "9.1.6", juce::AudioChannelSet::create9point1point6() },
    };
    return layouts;
}

// A VST3 host knows a parameter by the hash of its string ID, top bit cleared.
juce::String hostIdFor (const juce::String& id)
{
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}

// What is left once the number is cut from the front: "2.5 s" gives "s", and a bare number gives
// an empty string.
juce::String unitOf (const juce::String& text)
{
    return text.trim().substring (leadingNumber (text).length()).trim();
}

juce::StringArray choiceTexts (const juce::AudioProcessorParameter& p)
{
    juce::StringArray texts;
    const int steps = p.getNumSteps();
    for (int i = 0; i < steps; ++i)
        texts.add (p.getText (steps > 1 ? (float) i / (float) (steps - 1) : 0.0f, 256));
    return texts;
}
} // namespace

// Letter case is ignored; an unknown name gives the disabled set, which has no channels.
juce::AudioChannelSet channelSetForName (const juce::String& name)
{
    for (const auto& layout : namedLayouts())
        if (name.equalsIgnoreCase (layout.name))
            return layout.set;
    return juce::AudioChannelSet::disabled();
}

juce::String layoutNames()
{
    juce::StringArray names;
    for (const auto& layout : namedLayouts())
        names.add (layout.name);
    return names.joinIntoString (", ");
}

// Several layouts can share a channel count, so the first match in table order decides. A count
// that no layout has gives the disabled set.
juce::AudioChannelSet channelSetForCount (int channels)
{
    for (const auto& layout : namedLayouts())
        if (layout.set.size() == channels)
            return layout.set;
    return juce::AudioChannelSet::disabled();
}

juce::String nameOfChannelSet (const juce::AudioChannelSet& set)
{
    for (const auto& layout : namedLayouts())
        if (layout.set == set)
            return layout.name;
    return "unknown";
}

int zoneOfChannel (const juce::AudioChannelSet& set, int channel)
{
    using CS = juce::AudioChannelSet;
    const auto type = set.getTypeOfChannel (channel);
    auto isOneOf = [type] (std::initializer_list<CS::ChannelType> types)
    { return std::find (types.begin(), types.end(), type) != types.end(); };

    if (type == CS::LFE)
        return -1;
    if (isOneOf ({ CS::leftSurround, CS::rightSurround, CS::leftSurroundSide, CS::rightSurroundSide }))
        return 1;
    if (isOneOf ({ CS::leftSurroundRear, CS::rightSurroundRear }))
        return 2;
    if (isOneOf ({ CS::topFrontLeft, CS::topFrontRight, CS::topRearLeft, CS::topRearRight, CS::topSideLeft, CS::topSideRight }))
        return 3;
    return 0;
}

namespace
{
// One speaker under its two names; either one matches, in any letter case.
struct SpeakerNames
{
    juce::String engine, framework;
    bool matches (const juce::String& name) const { return name.equalsIgnoreCase (engine) || name.equalsIgnoreCase (framework); }
};

// The speaker at each bus channel of a bed: the engine's channel i sits at bus channel
// bufferChannel[i].
std::vector<SpeakerNames> speakersOf (OutputLayout bed)
{
    const auto& routing = bedRouting (bed);
    const auto set = channelSetForLayout (bed);
    std::vector<SpeakerNames> names ((size_t) routing.channels);
    for (int i = 0; i < routing.channels; ++i)
    {
        // Entries are stored by bus channel, not in the engine's order, so callers can use an
        // index into the list as a bus channel.
        const int channel = routing.bufferChannel[(size_t) i];
        names[(size_t) channel] = { speakerName (speakerAt (bed, i)),
                                    juce::AudioChannelSet::getAbbreviatedChannelTypeName (set.getTypeOfChannel (channel)) };
    }
    return names;
}
} // namespace

int channelOfSpeaker (const juce::AudioChannelSet& set, const juce::String& name)
{
    const auto speakers = speakersOf (bedOfChannelSet (set));
    for (size_t channel = 0; channel < speakers.size(); ++channel)
        if (speakers[channel].matches (name.trim()))
            return (int) channel;
    return -1;
}

juce::String engineSpeakerName (const juce::AudioChannelSet& set, int channel)
{
    // The engine's names are used only when its bed has as many speakers as the set; otherwise an
    // index into the bed would not mean the same channel, and the framework's abbreviation is
    // given.
    const auto speakers = speakersOf (bedOfChannelSet (set));
    if ((int) speakers.size() == set.size() && channel >= 0 && channel < set.size())
        return speakers[(size_t) channel].engine;
    return juce::AudioChannelSet::getAbbreviatedChannelTypeName (set.getTypeOfChannel (channel));
}

// Searches every known layout, so it can be true for a speaker that channelOfSpeaker() doesn't
// find in the current one.
bool isSpeakerName (const juce::String& name)
{
    for (auto bed : knownLayouts)
        for (const auto& speaker : speakersOf (bed))
            if (speaker.matches (name.trim()))
                return true;
    return false;
}

juce::String speakerNamesOf (const juce::AudioChannelSet& set)
{
    juce::StringArray list;
    for (const auto& speaker : speakersOf (bedOfChannelSet (set)))
        list.add (speaker.engine + (speaker.framework.equalsIgnoreCase (speaker.engine) ? juce::String() : " (" + speaker.framework + ")"));
    return list.joinIntoString (", ");
}

juce::String HostedReverb::load (const juce::File& bundle)
{
    if (! bundle.exists())
        return "no plug-in at '" + bundle.getFullPathName() + "' (build and install it first, or give --plugin)";

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        return "'" + bundle.getFullPathName() + "' holds no loadable VST3 plug-in";

    // Takes the first plug-in the bundle describes. The 48 kHz and 512 samples only serve to
    // create it; configure() sets the real values.
    juce::String error;
    plugin = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    if (plugin == nullptr)
        return "could not load the plug-in: " + error;
    return {};
}

juce::String HostedReverb::configure (const juce::AudioChannelSet& layout, double sampleRate, int newBlockSize)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    // The bus layout has to be settled before prepareToPlay(), which prepares the plug-in for that
    // layout. Input and output get the same set because process() works in place.
    if (! plugin->setBusesLayout (buses))
        return "the plug-in refused the " + nameOfChannelSet (layout) + " layout";

    // process() cuts the audio by this size, so no block is longer than the plug-in was prepared
    // for.
    blockSize = newBlockSize;
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);
    return {};
}

// Compares hashed IDs, as the host doesn't see the plug-in's string IDs. Gives nullptr when
// nothing matches, which the callers test for.
juce::AudioProcessorParameter* HostedReverb::find (const juce::String& id) const
{
    const auto wanted = hostIdFor (id);
    for (auto* p : plugin->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == wanted)
                return p;
    return nullptr;
}

// Tries the plug-in's own choice texts first, then an index into them, then the catalogue. A text
// match therefore wins over an index, and a factory name wins over a library or user preset of the
// same name.
juce::String HostedReverb::choosePreset (const juce::String& nameOrIndex, const PresetCatalogue& catalogue)
{
    auto* preset = find ("preset");
    if (preset == nullptr)
        return "the plug-in has no preset parameter";

    const auto names = choiceTexts (*preset);
    int index = names.indexOf (nameOrIndex.trim(), true);
    double number = 0.0;
    // Only a whole number inside the list counts as an index, from 0: "2" picks the third choice,
    // while "2.5" goes on to the catalogue as a name.
    if (index < 0 && numbertext::parse (nameOrIndex, number) && exactlyEqual (number, std::floor (number)) && number >= 0 && number < names.size())
        index = (int) number;
    if (index < 0)
    {
        // Factory entries are passed over here because they are chosen through the Preset control
        // above, not by writing their values.
        if (const auto* entry = catalogue.find (nameOrIndex); entry != nullptr && entry->kind != CatalogueEntry::Kind::factory)
        {
            chosenPresetName = entry->name;
            return setPresetValues (entry->settings);
        }
        return "unknown preset '" + nameOrIndex + "'; --list-presets lists them all";
    }

    // The inverse of choiceTexts(): index 2 of 5 choices becomes 2 / 4 = 0.5. The lower bound of 1
    // avoids dividing by zero with a single choice.
    preset->setValueNotifyingHost ((float) index / (float) juce::jmax (1, names.size() - 1));
    settle();
    return {};
}

// As a user would set them: every value the preset carries, then the Preset control to Custom.
juce::String HostedReverb::setPresetValues (const EngineSettings& settings)
{
    // The values go through setParameter() as text and meet the same range and choice checks as
    // typed ones. The first refusal ends the loop and leaves the values before it set.
    for (const auto& v : presetValuesOf (settings, PresetKind::libraryOrUser))
    {
        // lfeMode is given by the text of its choice; the other values are written as numbers with
        // four decimals.
        const auto text = juce::String (v.id) == "lfeMode" ? juce::String (v.value > 0.5f ? "Bypass" : "Mute")
                                                           : juce::String (v.value, 4);
        if (auto error = setParameter (v.id, text); error.isNotEmpty())
            return error;
    }
    if (auto error = setParameter ("preset", "Custom"); error.isNotEmpty())
        return error;
    settle();
    return {};
}

// Returns an empty string when the value was set. Parameters with few steps are matched by text
// and the rest are read as numbers in display units; a refused value leaves the parameter as it
// was.
juce::String HostedReverb::setParameter (const juce::String& id, const juce::String& value)
{
    auto* p = find (id);
    if (p == nullptr)
        return "unknown parameter ID '" + id + "'";

    const auto what = "--set " + id + "=" + value + ": ";

    // Above 16 steps a discrete parameter is set by number, like a continuous one.
    if (p->isDiscrete() && p->getNumSteps() <= 16)
    {
        const auto texts = choiceTexts (*p);
        int index = texts.indexOf (value, true);
        // Switches also take on/off, true/false and 1/0, but only after their own two texts have
        // failed to match. The second text counts as on.
        if (index < 0 && texts.size() == 2)
        {
            if (value.equalsIgnoreCase ("on") || value.equalsIgnoreCase ("true") || value == "1")
                index = 1;
            else if (value.equalsIgnoreCase ("off") || value.equalsIgnoreCase ("false") || value == "0")
                index = 0;
        }
        if (index < 0)
            return what + "not one of \"" + texts.joinIntoString ("\", \"") + "\"";
        p->setValueNotifyingHost ((float) index / (float) juce::jmax (1, texts.size() - 1));
        return {};
    }

    double number = 0.0;
    // The range comes from the texts at both ends of the normalised scale, so the limits are in
    // the units the user sees.
    const auto lowestText = p->getText (0.0f, 256);
    const auto highestText = p->getText (1.0f, 256);
    const double lowest = leadingNumber (lowestText).getDoubleValue();
    const double highest = leadingNumber (highestText).getDoubleValue();
    const auto given = value.trim();
    const auto givenUnit = unitOf (given);
    // A unit may be left out, but a given one must equal the parameter's exactly: where the texts
    // end in "s", "2" and "2 s" pass and "2 ms" is refused.
    if (! numbertext::parse (leadingNumber (given), number) || (givenUnit.isNotEmpty() && givenUnit != unitOf (highestText)))
        return what + "not a number" + (unitOf (highestText).isNotEmpty() ? " in " + unitOf (highestText) : juce::String());
    if (number < lowest || number > highest)
        return what + "out of range; " + id + " runs from " + lowestText + " to " + highestText;

    // The plug-in turns the text into a normalised value itself, so a skewed scale needs no
    // handling here.
    p->setValueNotifyingHost (p->getValueForText (leadingNumber (given)));
    return {};
}

// Must run on the message thread, since it runs that thread's dispatch loop.
void HostedReverb::settle()
{
    // The plug-in's timer runs every 33 ms; a few periods let a preset write and the links follow.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
}

// Only as precise as the parameter's display text, from which it is read.
double HostedReverb::displayValue (const juce::String& id) const
{
    return leadingNumber (displayText (id)).getDoubleValue();
}

juce::String HostedReverb::displayText (const juce::String& id) const
{
    if (auto* p = find (id))
        return p->getCurrentValueAsText();
    return {};
}

juce::String HostedReverb::displayName (const juce::String& id) const
{
    if (auto* p = find (id))
        return p->getName (64);
    return {};
}

// The clock is read once around the whole loop, not around each call: a read costs a system
// call, a noticeable share of one small block's processing.
double HostedReverb::process (juce::AudioBuffer<float>& audio, const std::function<void (double)>& progress)
{
    juce::MidiBuffer midi;
    const int total = audio.getNumSamples();
    const double cpuAtStart = threadCpuSeconds();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        // Refers to the caller's samples from `start` on without copying them, so the plug-in's
        // output replaces the input. The last block is shorter when needed: 1200 samples in blocks
        // of 512 go as 512, 512 and 176.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        plugin->processBlock (block, midi);
        // The fraction done, exactly 1 after the last block. Time spent in this callback is part
        // of the returned CPU time.
        if (progress)
            progress ((double) (start + n) / (double) total);
    }
    return threadCpuSeconds() - cpuAtStart;
}
