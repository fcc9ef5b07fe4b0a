#include "LinkedChanges.h"

#include "ExactlyEqual.h"
#include "FactoryPresets.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float none = std::numeric_limits<float>::quiet_NaN();

bool isPending (float normalised) { return ! std::isnan (normalised); }
} // namespace

// One parameter as the rules see it. Listens to its own changes through the parameter tree,
// which calls after it has updated the raw value the audio thread reads.
struct LinkedChanges::Parameter : juce::AudioProcessorValueTreeState::Listener
{
    Parameter (LinkedChanges& ownerIn, juce::RangedAudioParameter& parameterIn, std::atomic<float>& rawIn)
        : owner (ownerIn), parameter (parameterIn), raw (rawIn), index (parameterIn.getParameterIndex())
    {
    }

    // The values the parameter holds once `normalised` has been written into it (the same
    // conversions the parameter and the tree make), so a pending value sounds exactly like the
    // written one.
    float normalisedAfterWrite (float normalised) const { return parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)); }
    float rawAfterWrite (float normalised) const { return parameter.convertFrom0to1 (normalisedAfterWrite (normalised)); }

    void parameterChanged (const juce::String&, float newValue) override
    {
        const bool isWriteBack = owner.writingBackIndex.load() == index && exactlyEqual (newValue, owner.writingBackRaw.load());
        if (! isWriteBack)
            ownMoves.fetch_add (1);
        owner.changeCount.fetch_add (1);
    }

    LinkedChanges& owner;
    juce::RangedAudioParameter& parameter;
    std::atomic<float>& raw;
    const int index;

    std::atomic<float> pendingNormalised { none };
    std::atomic<uint32_t> ownMoves { 0 };

    // Written only by the step that holds `stepping`; the write-back reads it to leave alone a
    // parameter whose own move no step has taken yet.
    std::atomic<uint32_t> ownMovesSeen { 0 };
    bool movedThisStep = false;
};

LinkedChanges::HeldByMessageThread::HeldByMessageThread (LinkedChanges& ownerIn) : owner (ownerIn)
{
    // The audio thread holds it only for the few microseconds of one step.
    while (owner.stepping.exchange (true, std::memory_order_acquire))
        juce::Thread::yield();
}

LinkedChanges::HeldByMessageThread::~HeldByMessageThread() { owner.stepping.store (false, std::memory_order_release); }

LinkedChanges::LinkedChanges (juce::AudioProcessorValueTreeState& parametersIn) : parameters (parametersIn)
{
    const auto& all = parameters.processor.getParameters();
    table.resize ((size_t) all.size());

    for (auto* p : all)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* raw = parameters.getRawParameterValue (ranged->getParameterID()))
            {
                auto& entry = table[(size_t) ranged->getParameterIndex()];
                entry = std::make_unique<Parameter> (*this, *ranged, *raw);
                parameters.addParameterListener (ranged->getParameterID(), entry.get());
            }

    rememberCurrentValues();
}

LinkedChanges::~LinkedChanges()
{
    for (auto& entry : table)
        if (entry != nullptr)
            parameters.removeParameterListener (entry->parameter.getParameterID(), entry.get());
}

LinkedChanges::Parameter* LinkedChanges::find (const char* id) const
{
    if (auto* p = parameters.getParameter (id))
    {
        const auto index = (size_t) p->getParameterIndex();
        if (index < table.size())
            return table[index].get();
    }
    return nullptr;
}

float LinkedChanges::valueOf (const Parameter& p) const
{
    const float pending = p.pendingNormalised.load();
    return isPending (pending) ? p.rawAfterWrite (pending) : p.raw.load (std::memory_order_relaxed);
}

float LinkedChanges::normalisedValueOf (const Parameter& p) const
{
    const float pending = p.pendingNormalised.load();
    return isPending (pending) ? p.normalisedAfterWrite (pending) : p.parameter.getValue();
}

float LinkedChanges::current (const char* id) const
{
    const auto* p = find (id);
    return p != nullptr ? valueOf (*p) : 0.0f;
}

int LinkedChanges::handleOf (const char* id) const
{
    const auto* p = find (id);
    return p != nullptr ? p->index : -1;
}

float LinkedChanges::current (int handle) const
{
    const auto* p = handle >= 0 && (size_t) handle < table.size() ? table[(size_t) handle].get() : nullptr;
    return p != nullptr ? valueOf (*p) : 0.0f;
}

bool LinkedChanges::movedOnItsOwn (const char* id) const
{
    const auto* p = find (id);
    return p != nullptr && p->movedThisStep;
}

void LinkedChanges::write (const char* id, float value)
{
    auto* p = find (id);
    if (p == nullptr || ! std::isfinite (value) || p->movedThisStep)
        return;

    const auto& range = p->parameter.getNormalisableRange();
    const float limited = juce::jlimit (range.start, range.end, value);
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (limited));

    if (std::abs (normalisedValueOf (*p) - normalised) > 1.0e-6f)
    {
        setPending (*p, normalised);
        stepDue.store (true, std::memory_order_relaxed);
    }
}

// Nothing moved since the previous step and it wrote nothing: a step would change nothing.
bool LinkedChanges::nothingToFollow() const noexcept
{
    return ! stepDue.load (std::memory_order_relaxed)
           && changeCount.load (std::memory_order_relaxed) == changeCountAtLastStep.load (std::memory_order_relaxed);
}

void LinkedChanges::followOnAudioThread()
{
    // Most blocks: three relaxed loads, no exchange. Deciding without `stepping` is safe: these
    // are atomics, and the block reads nothing on the strength of the answer that is not an
    // atomic of its own (pending and raw values), so no ordering is needed. A step or bulk write
    // of the message thread running meanwhile is at worst followed one block later, as when the
    // exchange below finds `stepping` taken; a move arriving after the loads leaves the counts
    // unequal (or the step it makes leaves `stepDue` set), so the next block follows it.
    if (nothingToFollow())
        return;
    if (stepping.exchange (true, std::memory_order_acquire))
        return; // a bulk write of the message thread is under way: this block hears what is pending

    step();
    stepping.store (false, std::memory_order_release);
}

void LinkedChanges::followOnMessageThread()
{
    const HeldByMessageThread hold (*this);
    step();
}

void LinkedChanges::step()
{
    if (nothingToFollow())
        return;
    // Taken before any value is read: a move after this is followed by the next step.
    changeCountAtLastStep.store (changeCount.load(), std::memory_order_relaxed);
    stepDue.store (false, std::memory_order_relaxed);

    takeOwnMoves();
    retireWrittenValues();

    trackPreset();
    applyZoneLink();
    followSurroundPreDelayLink();
}

void LinkedChanges::takeOwnMoves()
{
    for (auto& p : table)
        if (p != nullptr)
        {
            const auto moves = p->ownMoves.load();
            p->movedThisStep = moves != p->ownMovesSeen.load();
            if (p->movedThisStep)
            {
                p->ownMovesSeen.store (moves);
                setPending (*p, none);
            }
        }
}

// A pending value the parameter now holds has been written back: the parameter speaks for itself.
void LinkedChanges::retireWrittenValues()
{
    for (auto& p : table)
        if (p != nullptr)
        {
            const float pending = p->pendingNormalised.load();
            if (isPending (pending) && exactlyEqual (p->raw.load(), p->rawAfterWrite (pending)))
                setPending (*p, none);
        }
}

void LinkedChanges::dropPending()
{
    for (auto& p : table)
        if (p != nullptr)
            setPending (*p, none);
}

// Counted after the store, so that a reader who sees the new count also sees the value.
void LinkedChanges::setPending (Parameter& p, float normalised)
{
    p.pendingNormalised.store (normalised);
    pendingStores.fetch_add (1, std::memory_order_release);
}

// After construction, a restored state or an A/B recall: the next step must see these values as
// unchanged, so it neither re-applies the preset nor carries a master move into the zones.
void LinkedChanges::rememberCurrentValues()
{
    lastPresetIndex = truncatedPresetIndex (current ("preset"));
    lastMasterPreDelay = current ("masterPreDelay");
    lastMasterReverbTime = current ("masterReverbTime");
    lastSurroundPreDelayL = current ("surroundPreDelayL");

    for (auto& p : table)
        if (p != nullptr)
            p->ownMovesSeen.store (p->ownMoves.load());
    stepDue.store (true, std::memory_order_relaxed); // the next step still checks whether the preset matches
}

void LinkedChanges::writeBack()
{
    for (auto& p : table)
    {
        if (p == nullptr)
            continue;
        const float pending = p->pendingNormalised.load();
        const bool movedSinceLastStep = p->ownMoves.load() != p->ownMovesSeen.load();
        if (! isPending (pending) || movedSinceLastStep || exactlyEqual (p->raw.load(), p->rawAfterWrite (pending)))
            continue;

        writingBackRaw.store (p->rawAfterWrite (pending));
        writingBackIndex.store (p->index);
        p->parameter.setValueNotifyingHost (pending);
        writingBackIndex.store (-1);
    }
}
