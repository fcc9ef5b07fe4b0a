// The machine-wide window-size settings file, read as readDefaultScale reads it.
//
// Invariants beyond running cleanly under the sanitizers:
// - the file names no scale, or one inside 75..200 %;
// - the same bytes read from a file give that same scale (or 100 % for none);
// - writing the scale and reading the file gives exactly that scale.

#include "FuzzSupport.h"

#include "ExactlyEqual.h"
#include "GuardedXml.h"
#include "WindowScale.h"

#include <cstddef>
#include <cstdint>

namespace
{
using fuzzsupport::require;

// The one settings file the target reads and writes, in a folder of its own that later runs
// use again: in memory where the system has a memory file system, since every input writes it
// twice.
struct SettingsFile
{
    SettingsFile() { folder.createDirectory(); }
    static juce::File temporaryFolder()
    {
        const juce::File memory ("/dev/shm");
        return memory.isDirectory() && memory.hasWriteAccess() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
    }
    juce::File folder = temporaryFolder().getChildFile ("hov-fuzz-window-scale");
    juce::File file = folder.getChildFile ("window-scale.txt");
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzsupport::initialiseFramework();

    // What readDefaultScale does with the text of a file, without the file.
    std::optional<float> named;
    if (size <= 64 && guardedxml::checkText (data, size) == guardedxml::TextCheck::passed)
        named = windowscale::parseScale (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
    if (named.has_value())
        require (fuzzsupport::isWithin (*named, windowscale::smallest, windowscale::largest), "a scale outside 75..200 %");

    // The same bytes through the file.
    const auto& file = fuzzsupport::kept<SettingsFile>().file;
    require (file.replaceWithData (data, size), "cannot write the settings file");
    const auto fromFile = windowscale::readDefaultScale (file);
    require (exactlyEqual (fromFile, named.value_or (1.0f)), "the file reads otherwise than its text: " + juce::String (fromFile, 9));

    require (windowscale::writeDefaultScale (file, fromFile), "cannot write the scale");
    const auto written = windowscale::readDefaultScale (file);
    require (exactlyEqual (written, fromFile),
             "writing " + juce::String (fromFile, 9) + " and reading it gives " + juce::String (written, 9));
    return 0;
}
