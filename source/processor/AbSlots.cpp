/*
 * Keeps two sets of normalised parameter values in memory and swaps them in and out of the
 * processor, saving the slot being left before the other is written back, so edits stay with the
 * slot they were made in.
 */
#include "AbSlots.h"

void AbSlots::capture (juce::AudioProcessorValueTreeState& parameters)
{
    auto& slot = slots[(size_t) activeSlot];
    slot.clear();

    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! excludedParameterIds.contains (ranged->getParameterID()))
                slot.push_back ({ ranged->getParameterID(), ranged->getValue() });

    slotValid[(size_t) activeSlot] = true;
}

void AbSlots::select (juce::AudioProcessorValueTreeState& parameters, int index)
{
    const int target = juce::jlimit (0, 1, index);
    if (target == activeSlot)
        return;

    // Has to run before activeSlot changes, because capture writes to whichever slot that names.
    capture (parameters);

    if (! slotValid[(size_t) target])
    {
        slots[(size_t) target] = slots[(size_t) activeSlot];
        slotValid[(size_t) target] = true;
    }

    activeSlot = target;

    for (const auto& entry : slots[(size_t) target])
    {
        auto* p = parameters.getParameter (entry.parameterId);
        // Skips ids the tree doesn't know, and values already within 1.0e-6, so the host gets no
        // gesture for a parameter that stays put.
        if (p == nullptr || std::abs (p->getValue() - entry.normalisedValue) <= 1.0e-6f)
            continue;

        p->beginChangeGesture();
        p->setValueNotifyingHost (entry.normalisedValue);
        p->endChangeGesture();
    }
}

void AbSlots::copyToOther (juce::AudioProcessorValueTreeState& parameters)
{
    capture (parameters);
    const auto other = (size_t) (1 - activeSlot);
    slots[other] = slots[(size_t) activeSlot];
    slotValid[other] = true;
}
