#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The changes a chosen preset, the zone link and the surround pre-delay link make to other
// parameters, and the "Custom" tracking of the preset choice.
//
// The rules run where a change arrives: on the audio thread, at the block in which the host
// delivers it, so that what the block hears already follows it. Their results are held here as
// pending values (what the block hears) until the message thread writes them into the
// parameters, so that the host records and shows what is heard. While no audio runs, the message
// thread runs the same rules itself.
//
// One step of the rules at a time: a step runs only while holding `stepping`. The audio thread
// only ever tries to take it and, if the message thread holds it, goes on with what is already
// pending; the message thread waits for it.
//
// A parameter's own move (host automation, the editor) always wins: it drops a pending value of
// that parameter, and a step does not write a parameter that moved on its own since the
// previous step. Write-backs of pending values are not own moves.
class LinkedChanges
{
public:
    explicit LinkedChanges (juce::AudioProcessorValueTreeState& parameters);
    ~LinkedChanges();

    // Audio thread, before a block's settings are built: follows whatever moved since the
    // previous step. Never waits, allocates or calls into the host.
    void followOnAudioThread();

    // Message thread, while no audio runs: the same step.
    void followOnMessageThread();

    // Message thread: writes every pending value into its parameter, notifying the host. Needs
    // no lock: a value made stale meanwhile is written again at the next call.
    void writeBack();

    // Runs a bulk write of the message thread (A/B recall, restored state) with no step in
    // between. What is pending is written back first (an A/B capture then stores what was
    // heard) and then dropped, and the written values become the new starting point, so that
    // the next step neither re-applies the preset nor carries a master move into the zones.
    template <typename BulkWrite>
    void replaceAll (BulkWrite&& write)
    {
        const HeldByMessageThread hold (*this);
        writeBack();
        dropPending();
        write();
        rememberCurrentValues();
    }

    // The value a block hears: the pending value if there is one, else the parameter's own.
    // A parameter that does not exist reads 0.
    float current (const char* id) const;

    // A parameter looked up by its ID once, so that a block reads what it hears without a
    // search by name; -1 for an ID that names no parameter, which reads 0.
    int handleOf (const char* id) const;
    float current (int handle) const;

    // Whether the values heard now equal factory preset `index` within its tolerances; true for
    // an index outside the factory presets.
    bool presetMatches (int index) const;

    // Moves on whenever a value `current` returns may have changed: a parameter's own change or
    // a pending value set or dropped. Read before the values: equal counts around a block mean
    // it hears what the previous one heard. A change made on another thread while the count is
    // read may be seen one block later; changes made on the reading thread never are.
    uint32_t heardChangeCount() const noexcept
    {
        return changeCount.load (std::memory_order_acquire) + pendingStores.load (std::memory_order_acquire);
    }

private:
    struct Parameter;

    struct HeldByMessageThread
    {
        explicit HeldByMessageThread (LinkedChanges& owner);
        ~HeldByMessageThread();
        LinkedChanges& owner;
    };

    // One step of the rules, in the order the plug-in has always run them.
    void step();
    void trackPreset();
    void applyFactoryPreset (int index);
    void applyZoneLink();
    void followSurroundPreDelayLink();

    void setPending (Parameter&, float normalised);
    void takeOwnMoves();
    void retireWrittenValues();
    void rememberCurrentValues();
    void dropPending();

    static int32_t truncatedPresetIndex (float rawPreset);
    Parameter* find (const char* id) const;
    float valueOf (const Parameter&) const;
    float normalisedValueOf (const Parameter&) const;
    // Writes as the message thread's parameter writes do: limited to the range, snapped, and
    // only when the normalised value moves by more than 1e-6. Skipped when the parameter moved
    // on its own since the previous step.
    void write (const char* id, float value);
    bool movedOnItsOwn (const char* id) const;

    juce::AudioProcessorValueTreeState& parameters;
    std::vector<std::unique_ptr<Parameter>> table; // in processor order

    std::atomic<bool> stepping { false };
    std::atomic<uint32_t> changeCount { 0 };
    std::atomic<uint32_t> pendingStores { 0 }; // every store of a pending value, for heardChangeCount
    // Written only by the step that holds `stepping`; atomic so that the audio thread can look
    // at them without taking `stepping` and skip a block in which nothing moved.
    std::atomic<uint32_t> changeCountAtLastStep { 0 };
    std::atomic<bool> stepDue { true }; // the previous step wrote something: the next one checks its results

    bool nothingToFollow() const noexcept;

    // Which write-back is under way, so its own change notification is not taken for a move.
    std::atomic<int> writingBackIndex { -1 };
    std::atomic<float> writingBackRaw { 0.0f };

    // The values the previous step saw; a step compares against them to find user moves.
    int32_t lastPresetIndex = 0;
    float lastMasterPreDelay = 0.0f;
    float lastMasterReverbTime = 0.0f;
    float lastSurroundPreDelayL = 0.0f;
};
