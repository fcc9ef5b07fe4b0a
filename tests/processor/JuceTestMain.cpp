#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The framework's message manager must exist on the test thread, which acts as the message
// thread: parameter trees, timers and plug-in hosting all rely on it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto result = RUN_ALL_TESTS();
#if JUCE_WINDOWS
    // Under Wine a finished test process can take minutes to shut down; everything is reported
    // by now, so it ends here. (Elsewhere the shutdown runs, for the framework's leak report.)
    std::fflush (nullptr);
    std::_Exit (result);
#endif
    return result;
}
