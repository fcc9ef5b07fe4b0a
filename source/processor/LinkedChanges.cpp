#include "LinkedChanges.h"

#include "ExactlyEqual.h"

#include <cmath>
#include <thread>

namespace
{
// Exact, on purpose: the host's wrapper compares values this way to decide whether a value it
// delivers is a change at all.
bool sameValue (float a, float b) { return exactlyEqual (a, b); }

// The values the rules gave one parameter lately, each with the block in which it stopped being
// heard: what the host may still send back as an echo of a write-back.
class RecentOwnValues
{
public:
    // The rules (or a bulk write) gave the parameter `normalised`, heard from now on.
    void hold (float normalised)
    {
        holding = true;
        held = normalised;
    }

    // What is heard changes: a value the plug-in gave stops being heard at `block`.
    void leave (uint32_t block)
    {
        if (! holding)
            return;
        left[next] = { held, block, true };
        next = (next + 1) % left.size();
        holding = false;
    }

    bool leftLately (float normalised, uint32_t block) const
    {
        for (const auto& entry : left)
            if (entry.valid && sameValue (entry.value, normalised) && block - entry.block <= LinkedChanges::echoWindowBlocks)
                return true;
        return false;
    }

private:
    struct Left
    {
        float value = 0.0f;
        uint32_t block = 0;
        bool valid = false;
    };
    // Enough for a master control automated every block: an echo is at most a few blocks stale.
    std::array<Left, 8> left {};
    size_t next = 0;
    bool holding = false;
    float held = 0.0f;
};
} // namespace

// One parameter as the rules see it. Listens to its parameter's notifications (host changes,
// the editor, write-backs) only to learn that a step has something to look at.
struct LinkedChanges::Parameter : juce::AudioProcessorParameter::Listener
{
    Parameter (LinkedChanges& ownerIn, juce::RangedAudioParameter& parameterIn)
        : owner (ownerIn), parameter (parameterIn), index (parameterIn.getParameterIndex())
    {
        const float value = parameter.getValue();
        heardNormalised.store (value);
        heardValue.store (parameter.convertFrom0to1 (value));
        parameter.addListener (this);
    }

    ~Parameter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { owner.changeCount.fetch_add (1); }
    void parameterGestureChanged (int, bool) override {}

    LinkedChanges& owner;
    juce::RangedAudioParameter& parameter;
    const int index;

    // What blocks hear: the parameter's normalised value as the step left it, and the same in
    // the parameter's units (what its raw value would read).
    std::atomic<float> heardNormalised { 0.0f };
    std::atomic<float> heardValue { 0.0f };

    // Counts what the host must be told (values the rules set, refused echoes); the write-back
    // tells each parameter whose count moved since it last looked.
    std::atomic<uint32_t> toTell { 0 };
    std::atomic<uint32_t> told { 0 };

    // Written only by the step that holds `holder`.
    bool movedThisStep = false;
    RecentOwnValues ownValues;
};

LinkedChanges::HeldByMessageThread::HeldByMessageThread (LinkedChanges& ownerIn, Holder kind) : owner (ownerIn)
{
    // The audio thread holds it only for the few microseconds of one step.
    int expected = (int) Holder::none;
    while (! owner.holder.compare_exchange_weak (expected, (int) kind, std::memory_order_acquire))
    {
        expected = (int) Holder::none;
        std::this_thread::yield();
    }
}

LinkedChanges::HeldByMessageThread::~HeldByMessageThread() { owner.releaseStep(); }

// A bulk write of the message thread may take long (it notifies the host of every value): the
// block goes on with what it heard. A step of the message thread takes microseconds and runs
// only after audio was quiet for a while; waiting for it keeps the first block after the pause
// from hearing a step half done.
bool LinkedChanges::takeStepOnAudioThread()
{
    int expected = (int) Holder::none;
    while (! holder.compare_exchange_weak (expected, (int) Holder::audioThread, std::memory_order_acquire))
    {
        if (expected == (int) Holder::bulkWrite)
            return false;
        expected = (int) Holder::none;
    }
    return true;
}

void LinkedChanges::releaseStep() { holder.store ((int) Holder::none, std::memory_order_release); }

LinkedChanges::LinkedChanges (juce::AudioProcessorValueTreeState& parametersIn) : parameters (parametersIn)
{
    const auto& all = parameters.processor.getParameters();
    table.resize ((size_t) all.size());

    for (auto* p : all)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            table[(size_t) ranged->getParameterIndex()] = std::make_unique<Parameter> (*this, *ranged);

    adoptCurrentValues();
}

LinkedChanges::~LinkedChanges() = default;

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

float LinkedChanges::current (const char* id) const
{
    const auto* p = find (id);
    return p != nullptr ? p->heardValue.load (std::memory_order_relaxed) : 0.0f;
}

int LinkedChanges::handleOf (const char* id) const
{
    const auto* p = find (id);
    return p != nullptr ? p->index : -1;
}

float LinkedChanges::current (int handle) const
{
    const auto* p = handle >= 0 && (size_t) handle < table.size() ? table[(size_t) handle].get() : nullptr;
    return p != nullptr ? p->heardValue.load (std::memory_order_relaxed) : 0.0f;
}

bool LinkedChanges::movedOnItsOwn (const char* id) const
{
    const auto* p = find (id);
    return p != nullptr && p->movedThisStep;
}

// Counted after the values, so that a reader who sees the new count also sees them.
void LinkedChanges::hear (Parameter& p, float normalised)
{
    p.heardNormalised.store (normalised, std::memory_order_relaxed);
    p.heardValue.store (p.parameter.convertFrom0to1 (normalised), std::memory_order_relaxed);
    heardChanges.fetch_add (1, std::memory_order_release);
}

void LinkedChanges::write (const char* id, float value)
{
    auto* p = find (id);
    if (p == nullptr || ! std::isfinite (value) || p->movedThisStep)
        return;

    const auto& range = p->parameter.getNormalisableRange();
    const float limited = juce::jlimit (range.start, range.end, value);
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (limited));

    if (std::abs (p->heardNormalised.load (std::memory_order_relaxed) - normalised) <= 1.0e-6f)
        return;

    // Into the parameter itself, unannounced: what it holds is what is heard. Read back, so the
    // heard value is exactly what the host's next value will be compared with.
    p->parameter.setValue (normalised);
    const float held = p->parameter.getValue();
    p->ownValues.leave (blocksFollowed.load (std::memory_order_relaxed));
    p->ownValues.hold (held);
    hear (*p, held);
    p->toTell.fetch_add (1, std::memory_order_release);
    stepDue.store (true, std::memory_order_relaxed);
}

// Puts the heard value back into the parameter after a refused echo, so that the host's next
// value is again compared with what is heard. Not every normalised value comes back unchanged
// through a range's conversions, so its nearest neighbours are tried too.
void LinkedChanges::restoreHeardValue (Parameter& p)
{
    const float heard = p.heardNormalised.load (std::memory_order_relaxed);
    float attempt = heard;
    for (int i = 0; i < 8; ++i)
    {
        p.parameter.setValue (attempt);
        const float held = p.parameter.getValue();
        if (sameValue (held, heard))
            return;
        attempt = std::nextafter (attempt, held < heard ? 2.0f : -1.0f);
    }
}

// Nothing was notified since the previous step and it wrote nothing: a step would change nothing.
bool LinkedChanges::nothingToFollow() const noexcept
{
    return ! stepDue.load (std::memory_order_relaxed)
           && changeCount.load (std::memory_order_relaxed) == changeCountAtLastStep.load (std::memory_order_relaxed);
}

void LinkedChanges::followOnAudioThread()
{
    blocksFollowed.store (blocksFollowed.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);

    // Most blocks: three relaxed loads. A notification arriving after them leaves the counts
    // unequal, so the next block follows it.
    if (nothingToFollow())
        return;
    if (! takeStepOnAudioThread())
        return; // a bulk write of the message thread is under way: this block hears what it heard

    step (true);
    releaseStep();
}

// With no audio there are no host blocks to echo into, and every move is the user's.
void LinkedChanges::followOnMessageThread()
{
    const HeldByMessageThread hold (*this, Holder::messageThreadStep);
    step (false);
}

void LinkedChanges::step (bool refuseEchoes)
{
    if (nothingToFollow())
        return;
    // Taken before any value is read: a move after this is followed by the next step.
    changeCountAtLastStep.store (changeCount.load(), std::memory_order_relaxed);
    stepDue.store (false, std::memory_order_relaxed);

    takeOwnMoves (refuseEchoes);

    trackPreset();
    applyZoneLink();
    followSurroundPreDelayLink();
}

// A parameter whose value is no longer what is heard was moved by the host or the editor, or
// received an echo of a write-back.
void LinkedChanges::takeOwnMoves (bool refuseEchoes)
{
    const auto block = blocksFollowed.load (std::memory_order_relaxed);

    for (auto& p : table)
    {
        if (p == nullptr)
            continue;
        p->movedThisStep = false;

        const float value = p->parameter.getValue();
        if (sameValue (value, p->heardNormalised.load (std::memory_order_relaxed)))
            continue;

        if (refuseEchoes && p->ownValues.leftLately (value, block))
        {
            restoreHeardValue (*p);
            p->toTell.fetch_add (1, std::memory_order_release); // the host holds the echo: tell it again
            continue;
        }

        p->ownValues.leave (block);
        hear (*p, value);
        p->movedThisStep = true;
    }
}

// After construction, a restored state or an A/B recall: what the parameters hold is heard, and
// the next step must see these values as unchanged, so it neither re-applies the preset nor
// carries a master move into the zones.
void LinkedChanges::adoptCurrentValues()
{
    const auto block = blocksFollowed.load (std::memory_order_relaxed);

    for (auto& p : table)
        if (p != nullptr)
        {
            p->movedThisStep = false;
            const float value = p->parameter.getValue();
            if (! sameValue (value, p->heardNormalised.load (std::memory_order_relaxed)))
            {
                p->ownValues.leave (block);
                p->ownValues.hold (value); // told to the host by the bulk write itself
                hear (*p, value);
            }
        }

    lastPresetIndex = truncatedPresetIndex (current ("preset"));
    lastMasterPreDelay = current ("masterPreDelay");
    lastMasterReverbTime = current ("masterReverbTime");
    lastSurroundPreDelayL = current ("surroundPreDelayL");
    stepDue.store (true, std::memory_order_relaxed); // the next step still checks whether the preset matches
}

void LinkedChanges::writeBack()
{
    for (auto& p : table)
    {
        if (p == nullptr)
            continue;
        const auto due = p->toTell.load (std::memory_order_acquire);
        if (p->told.exchange (due) == due)
            continue;
        p->parameter.sendValueChangedMessageToListeners (p->heardNormalised.load (std::memory_order_relaxed));
    }
}
