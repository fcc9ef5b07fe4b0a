#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "SpeakerBeds.h"

HalvornOrielVaultProcessor::HalvornOrielVaultProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
    bedRouting (busLayout.load()); // its table is built here, never on the audio thread
    startTimer (timerPeriodMs);
}

HalvornOrielVaultProcessor::~HalvornOrielVaultProcessor()
{
    stopTimer();
}

const juce::String HalvornOrielVaultProcessor::getName() const { return "Halvorn Oriel Vault"; }

OutputLayout HalvornOrielVaultProcessor::layoutForChannelSet (const juce::AudioChannelSet& set)
{
    if (const auto bed = bedOfChannelSet (set); bed != OutputLayout::unrecognised)
        return bed;

    const auto byCount = layoutForChannelCount (set.size());
    return byCount == OutputLayout::unrecognised ? OutputLayout::stereo : byCount;
}

bool HalvornOrielVaultProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (input != output || output.size() < 1)
        return false;

    return bedOfChannelSet (output) != OutputLayout::unrecognised;
}

void HalvornOrielVaultProcessor::processorLayoutsChanged()
{
    busLayout.store (getBusCount (false) > 0 ? bedOfChannelSet (getChannelLayoutOfBus (false, 0)) : OutputLayout::unrecognised);
}

void HalvornOrielVaultProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto outputSet = getBusCount (false) > 0 ? getChannelLayoutOfBus (false, 0) : juce::AudioChannelSet::disabled();
    const auto code = layoutForChannelSet (outputSet);
    busLayout.store (bedOfChannelSet (outputSet));

    engine.prepare (sampleRate, juce::jmax (minimumEngineBlock, maximumExpectedSamplesPerBlock), code);
    // Never at the same time as a block: whatever the host set while nothing played is followed
    // here, so the engine starts from it.
    linkedChanges.followOnMessageThread();
    engine.setSettings (buildEngineSettings());
    settingsHeardAt.reset();
    setLatencySamples (0);
    // Audio is about to run: the message thread leaves the rules to it from now on, so the
    // first blocks of a render follow their changes themselves.
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);

    meters.sampleRate.store (static_cast<float> (sampleRate));
    meters.channelCount.store (juce::jmax (1, getTotalNumOutputChannels()));
    meters.layoutCode.store (static_cast<int32_t> (code));
}

void HalvornOrielVaultProcessor::releaseResources()
{
    engine.reset();
}

// From the values heard now: a preset or link change decided by the audio thread is heard
// before the message thread has written it into the parameters.
EngineSettings HalvornOrielVaultProcessor::buildEngineSettings() const { return heardSettings.read(); }

void HalvornOrielVaultProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    const int numSamples = buffer.getNumSamples();
    if (numOutputs == 0 || numSamples == 0)
        return;

    blocksProcessed.fetch_add (1, std::memory_order_relaxed);
    linkedChanges.followOnAudioThread();
    handOverSettingsIfHeardValuesMoved();

    // Looked at before it is taken: the exchange locks the bus, the plain read does not.
    if (meterResetRequested.load (std::memory_order_relaxed) && meterResetRequested.exchange (false))
        engine.resetMeters();

    // Never hand the engine more channels than the buffer really has.
    const int numChannels = juce::jmin (numOutputs, buffer.getNumChannels(), maxEngineChannels);
    auto* const* hostPointers = buffer.getArrayOfWritePointers();

    // A named bed goes over in the engine's speaker order, and by name, so that beds of one
    // channel count are told apart.
    const auto& routing = bedRouting (busLayout.load (std::memory_order_relaxed));
    if (routing.channels == numChannels)
    {
        float* ordered[maxEngineChannels];
        for (int i = 0; i < numChannels; ++i)
            ordered[i] = hostPointers[routing.bufferChannel[static_cast<size_t> (i)]];
        engine.processBlock (ordered, numChannels, numSamples, routing.layout);
    }
    else
    {
        engine.processBlock (hostPointers, numChannels, numSamples);
    }

    publishMeters();
}

// Relies on the engine taking the same record twice exactly as it takes it once (it stores it
// and derives from it and the sample rate, which only preparation changes); preparation hands
// it a record of its own.
void HalvornOrielVaultProcessor::handOverSettingsIfHeardValuesMoved()
{
    const auto heard = linkedChanges.heardChangeCount(); // before the values, so no move slips by
    if (settingsHeardAt == heard)
        return;
    engine.setSettings (buildEngineSettings());
    settingsHeardAt = heard;
}

// Each field is read on its own (see MeterSnapshot), so plain stores with no ordering do: on
// small blocks the ordered ones cost more than the copy itself.
void HalvornOrielVaultProcessor::publishMeters()
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const auto& m = engine.getMeters();
    for (int zone = 0; zone < 4; ++zone)
        meters.zoneWetPercent[zone].store (m.zoneWetPercent[zone], relaxed);
    meters.c80Db.store (m.c80Db, relaxed);
    meters.guardGainDb.store (m.guardGainDb, relaxed);
    meters.guardEngaged.store (m.guardEngaged, relaxed);
    meters.binauralActive.store (m.binauralActive, relaxed);
    meters.channelCount.store (m.channelCount, relaxed);
    meters.layoutCode.store (m.layoutCode, relaxed);
    meters.sampleRate.store (static_cast<float> (engine.getSampleRate()), relaxed);
}

void HalvornOrielVaultProcessor::requestMeterReset()
{
    meterResetRequested.store (true);
    meters.c80Db.store (MeterSnapshot::idleC80Db);
    meters.guardGainDb.store (0.0f);
    meters.guardEngaged.store (false);
}

void HalvornOrielVaultProcessor::timerCallback()
{
    const auto blocks = blocksProcessed.load (std::memory_order_relaxed);
    quietTicks = blocks == blocksAtLastTick ? juce::jmin (quietTicks + 1, quietTicksBeforeAudioCountsAsStopped) : 0;
    blocksAtLastTick = blocks;

    // While audio runs, the audio thread follows every change at its block; after that the
    // host is told. With no audio (transport stopped, nothing prepared) this tick does both.
    if (quietTicks >= quietTicksBeforeAudioCountsAsStopped)
        linkedChanges.followOnMessageThread();
    linkedChanges.writeBack();

    if (! currentLoadedPreset().has_value())
        loadedPreset.reset(); // a factory preset replaced it
}

double HalvornOrielVaultProcessor::getTailLengthSeconds() const { return tailLengthSeconds; }
bool HalvornOrielVaultProcessor::acceptsMidi() const { return false; }
bool HalvornOrielVaultProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* HalvornOrielVaultProcessor::createEditor()
{
    return new HalvornOrielVaultEditor (*this);
}

bool HalvornOrielVaultProcessor::hasEditor() const { return true; }

juce::AudioProcessorParameter* HalvornOrielVaultProcessor::getBypassParameter() const { return bypassParameter; }

int HalvornOrielVaultProcessor::getNumPrograms() { return 1; }
int HalvornOrielVaultProcessor::getCurrentProgram() { return 0; }
void HalvornOrielVaultProcessor::setCurrentProgram (int) {}
// One program, named because hosts list it in their program menus; factory presets are chosen
// through the "preset" parameter.
const juce::String HalvornOrielVaultProcessor::getProgramName (int) { return "Default"; }
void HalvornOrielVaultProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvornOrielVaultProcessor();
}
