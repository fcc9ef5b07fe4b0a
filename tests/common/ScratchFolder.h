#pragma once

#include <juce_core/juce_core.h>

// A folder of a test's own, made under the system's temporary folder and removed with all it
// holds when the test ends.
struct ScratchFolder
{
    ScratchFolder() { created = folder.createDirectory().wasOk(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    juce::TemporaryFile name; // a free path for the folder
    const juce::File folder { name.getFile() };
    bool created = false;
};
