#pragma once

#include "EngineSettings.h"
#include "PresetValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The changes a chosen preset, the zone link and the surround pre-delay link make to other
// parameters, and the "Custom" tracking of the preset choice.
//
// What a block hears depends only on what the host delivered up to that block. The rules run
// on the audio thread, at the block in which a change arrives, and put their results straight
// into the parameters' values without telling anyone: the host's next value for such a
// parameter is then compared with what is heard, never with what the message thread has or has
// not written back yet. The message thread only tells the host and the window what the rules set
// (write-back); it never changes what is heard. While no audio runs, it runs the rules itself.
//
// A host sends what it was told back to the plug-in as a change of its own (an echo), a block or
// a few later. An incoming value that the rules themselves gave the parameter, and that stopped
// being heard at most `echoWindowBlocks` blocks ago, is taken as such an echo and changes
// nothing: whether and when a write-back ran never reaches the audio.
//
// A parameter's own move (host automation, the editor) always wins: a step does not write a
// parameter that moved on its own since the previous step.
class LinkedChanges
{
public:
    explicit LinkedChanges (juce::AudioProcessorValueTreeState& parameters);
    ~LinkedChanges();

    // Audio thread, before a block's settings are built: follows whatever the host delivered
    // since the previous block. Never allocates, locks or calls into the host.
    void followOnAudioThread();

    // Message thread, while no audio runs: the same step.
    void followOnMessageThread();

    // Message thread: tells the host and the window every value the rules set since the previous
    // call. Changes nothing that is heard.
    void writeBack();

    // Runs a bulk write of the message thread (A/B recall, restored state) with no step in
    // between. What the rules set is told first, and the written values become what is heard
    // and the new starting point, so that the next step neither re-applies the preset nor
    // carries a master move into the zones. A factory preset the written values do not match
    // reads "Custom" at once: what is saved next must not depend on whether a step ran first.
    template <typename BulkWrite>
    void replaceAll (BulkWrite&& write)
    {
        const HeldByMessageThread hold (*this, Holder::bulkWrite);
        writeBack();
        write();
        adoptCurrentValues();
        leaveUnmatchedPreset();
    }

    // The value a block hears. A parameter that does not exist reads 0.
    float current (const char* id) const;

    // A parameter looked up by its ID once, so that a block reads what it hears without a
    // search by name; -1 for an ID that names no parameter, which reads 0.
    int handleOf (const char* id) const;
    float current (int handle) const;

    // Whether the values heard now equal factory preset `index` within its tolerances; true for
    // an index outside the factory presets.
    bool presetMatches (int index) const;
    // The same comparison against any preset's values, over the controls a preset of that kind
    // carries.
    bool valuesMatch (const EngineSettings& preset, PresetKind kind) const;

    // Moves on whenever a value `current` returns changes. Read before the values: equal counts
    // around a block mean it hears what the previous one heard.
    uint32_t heardChangeCount() const noexcept { return heardChanges.load (std::memory_order_acquire); }

    // How long after a value the rules set stopped being heard the host's return of it still
    // counts as an echo. A host sends a write-back back at its next block; the margin covers a
    // message thread held up between reading a value and telling it, on small blocks rendered
    // far faster than real time.
    static constexpr uint32_t echoWindowBlocks = 64;

    // The preset choice a raw "preset" value stands for.
    static int32_t truncatedPresetIndex (float rawPreset);

private:
    struct Parameter;

    enum class Holder : int
    {
        none,
        audioThread,
        messageThreadStep, // a few microseconds: the audio thread waits for it
        bulkWrite          // the audio thread goes on with what it heard
    };

    struct HeldByMessageThread
    {
        HeldByMessageThread (LinkedChanges& owner, Holder kind);
        ~HeldByMessageThread();
        LinkedChanges& owner;
    };

    bool takeStepOnAudioThread();
    void releaseStep();

    // One step of the rules, in the order the plug-in has always run them.
    void step (bool refuseEchoes);
    void takeOwnMoves (bool refuseEchoes);
    void trackPreset();
    void leaveUnmatchedPreset(); // the chosen factory preset turns "Custom" once the values leave it
    void applyFactoryPreset (int index);
    void applyZoneLink();
    void followSurroundPreDelayLink();

    void hear (Parameter&, float normalised);
    void restoreHeardValue (Parameter&);
    void adoptCurrentValues();

    Parameter* find (const char* id) const;
    // Writes as the message thread's parameter writes do: limited to the range, snapped, and
    // only when the normalised value moves by more than 1e-6. Skipped when the parameter moved
    // on its own in this step.
    void write (const char* id, float value);
    bool movedOnItsOwn (const char* id) const;

    bool nothingToFollow() const noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    std::vector<std::unique_ptr<Parameter>> table; // in processor order

    std::atomic<int> holder { (int) Holder::none };
    std::atomic<uint32_t> changeCount { 0 };   // every notification of any parameter
    std::atomic<uint32_t> heardChanges { 0 };  // every change of a heard value
    // Written only by the step that holds `holder`; atomic so that the audio thread can look at
    // them without taking it and skip a block in which nothing moved.
    std::atomic<uint32_t> changeCountAtLastStep { 0 };
    std::atomic<bool> stepDue { true }; // the previous step wrote something: the next one checks its results
    // Audio blocks followed so far: the clock of the echo window.
    std::atomic<uint32_t> blocksFollowed { 0 };

    // The values the previous step saw; a step compares against them to find user moves.
    int32_t lastPresetIndex = 0;
    float lastMasterPreDelay = 0.0f;
    float lastMasterReverbTime = 0.0f;
    float lastSurroundPreDelayL = 0.0f;
};
