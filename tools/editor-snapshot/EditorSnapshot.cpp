// editor_snapshot <output folder> [--scale <factor>]
//
// Plays a 7.1.4 processor with the "Cathedral Space" preset and the clarity guard on, then paints
// its editor in compact mode (compact.png), in compact mode with the preset menu open
// (preset-menu.png) and in detail mode with the Surround zone open (detail.png). With a scale
// other than 1 (0.75 to 2) the window is drawn at that size, as a host shows it, and the files
// are named after it (detail-75.png). Fails when an image is missing, has the wrong size or is
// blank.
//
// The user's own presets in the menu are two written for the picture into a scratch folder that
// stands in for the home folder, so the picture shows no one's real presets or paths.

#include "ExactlyEqual.h"
#include "FactoryPresets.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PresetFiles.h"
#include "WindowScale.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>
#include <optional>
#include <set>

#if ! JUCE_WINDOWS
 #include <cstdlib>
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void setParameter (HalvornOrielVaultProcessor& processor, const char* id, float value)
{
    if (auto* p = processor.parameters.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Short noise bursts with gaps, the same on every channel but the LFE: enough direct sound
// for the meters and a long tail for the clarity estimate.
void play (HalvornOrielVaultProcessor& processor, double seconds)
{
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1234);
    const auto blocks = (int) (seconds * sampleRate / blockSize);
    const auto burstPeriod = (int) (0.6 * sampleRate);
    const auto burstLength = (int) (0.08 * sampleRate);
    juce::int64 position = 0;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const bool on = position % burstPeriod < burstLength;
            const auto s = on ? 0.25f * (2.0f * random.nextFloat() - 1.0f) : 0.0f;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, s);
        }
        processor.processBlock (buffer, midi);
    }
}

// The window as its host shows it: the editor drawn through its own scale transform.
juce::Rectangle<int> shownBounds (juce::Component& component)
{
    return component.getLocalBounds().toFloat().transformedBy (component.getTransform()).getSmallestIntegerContainer();
}

juce::Image render (juce::Component& component)
{
    const auto bounds = shownBounds (component);
    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g (image);
    g.addTransform (component.getTransform());
    component.paintEntireComponent (g, false);
    return image;
}

bool write (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Reads the file back: right size, opaque, and more than a handful of colours.
bool looksRendered (const juce::File& file, int width, int height)
{
    const auto image = juce::ImageFileFormat::loadFrom (file);
    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height)
        return false;

    std::set<juce::uint32> colours;
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() != 255)
                return false;
            colours.insert (c.getARGB());
        }
    return colours.size() > 16;
}

// A home folder of its own for the tool, with two presets of a user's in it; their folder is the
// one the processor reads. Deleted with the object.
struct ScratchHome
{
    juce::File home = juce::File::createTempFile ("editor-snapshot-home");

    ScratchHome()
    {
        home.createDirectory();
#if ! JUCE_WINDOWS
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
#endif
    }
    ~ScratchHome() { home.deleteRecursively(); }

    juce::File presetFolder() const { return home.getChildFile (".config/Halvorn/Oriel Vault/Presets"); }

    bool writePresets() const
    {
        auto closeStrings = factoryPresets()[3].settings;
        closeStrings.dryWet = 18.0f;
        return presetfiles::save (presetFolder(), "Close Strings", "Scoring", closeStrings, true) == presetfiles::SaveResult::saved
               && presetfiles::save (presetFolder(), "Wide Brass", "Scoring", factoryPresets()[2].settings, true)
                      == presetfiles::SaveResult::saved;
    }
};

bool snapshot (juce::Component& editor, const juce::File& file)
{
    const auto size = shownBounds (editor);
    const bool ok = write (render (editor), file) && looksRendered (file, size.getWidth(), size.getHeight());
    std::cout << (ok ? "wrote " : "FAILED ") << file.getFullPathName() << " (" << size.getWidth() << " x "
              << size.getHeight() << ")" << std::endl;
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String usage ("usage: editor_snapshot <output folder> [--scale <factor 0.75 to 2>]");
    if (argc != 2 && ! (argc == 4 && juce::String (argv[2]) == "--scale"))
    {
        std::cerr << usage << std::endl;
        return 2;
    }

    const auto scale = argc == 4 ? windowscale::parseScale (argv[3]) : std::optional<float> (1.0f);
    if (! scale.has_value())
    {
        std::cerr << usage << std::endl;
        return 2;
    }
    const auto suffix = exactlyEqual (*scale, 1.0f) ? juce::String() : "-" + juce::String (juce::roundToInt (*scale * 100.0f));

    const ScratchHome scratchHome;
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    HalvornOrielVaultProcessor processor;
    processor.userPresetFolder = scratchHome.presetFolder();
    if (! scratchHome.writePresets())
    {
        std::cerr << "cannot write the example presets into " << scratchHome.presetFolder().getFullPathName() << std::endl;
        return 1;
    }
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create7point1point4());
    layout.outputBuses.add (juce::AudioChannelSet::create7point1point4());
    if (! processor.setBusesLayout (layout))
    {
        std::cerr << "7.1.4 refused" << std::endl;
        return 1;
    }
    processor.prepareToPlay (sampleRate, blockSize);

    setParameter (processor, "preset", 4.0f);
    processor.timerCallback();
    setParameter (processor, "clarityGuard", 1.0f);
    setParameter (processor, "clarityThreshold", 12.0f);
    play (processor, 4.0);

    const auto& m = processor.meters;
    std::cout << "C80 " << m.c80Db.load() << " dB, guard " << m.guardGainDb.load() << " dB"
              << (m.guardEngaged.load() ? " (engaged)" : " (idle)") << ", wet %";
    for (auto& z : m.zoneWetPercent)
        std::cout << ' ' << z.load();
    std::cout << std::endl;

    processor.uiExpanded = false;
    // The size is given here, never taken from the machine's settings file.
    processor.uiScale = *scale;
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<HalvornOrielVaultEditor*> (created.get());
    if (editor == nullptr)
    {
        std::cerr << "the processor made no HalvornOrielVaultEditor" << std::endl;
        return 1;
    }

    bool ok = true;
    editor->timerCallback();
    ok = snapshot (*editor, folder.getChildFile ("compact" + suffix + ".png")) && ok;

    editor->showPresetMenu();
    ok = snapshot (*editor, folder.getChildFile ("preset-menu" + suffix + ".png")) && ok;
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    editor->selectZone (1);
    play (processor, 0.5);
    editor->timerCallback();
    ok = snapshot (*editor, folder.getChildFile ("detail" + suffix + ".png")) && ok;

    processor.editorBeingDeleted (editor);
    created.reset();
    processor.releaseResources();
    return ok ? 0 : 1;
}
