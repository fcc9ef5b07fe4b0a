#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

// A processor driven as the host and the user would: parameter moves through the parameter
// objects, timer ticks called directly instead of waiting for the message loop.
struct DrivenProcessor
{
    HalvornOrielVaultProcessor processor;

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        if (p == nullptr)
            ADD_FAILURE() << "no parameter " << id;
        return *p;
    }

    // A move from outside the processor (host automation or a control).
    void set (const juce::String& id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }
    float get (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }
    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            processor.timerCallback();
    }

    // Every parameter's normalised value, in layout order.
    std::vector<float> snapshot()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    }
};

class ProcessorFixture : public ::testing::Test, public DrivenProcessor
{
};
