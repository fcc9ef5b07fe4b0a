#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The framework's message manager must exist on the test thread, which acts as the message
// thread: parameter trees, timers and plug-in hosting all rely on it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
