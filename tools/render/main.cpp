// oriel-render: renders audio through the Halvorn Oriel Vault VST3 plug-in, loaded through the
// framework's VST3 hosting exactly as a DAW loads it, and measures its impulse response.

#include "HostedReverb.h"
#include "PresetCatalogue.h"
#include "ImpulseReport.h"
#include "RenderOptions.h"
#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <unistd.h>

namespace
{
// Returns the exit code, so a caller can report and leave in one statement. It is 1 here, while
// main returns 2 for a bad command line.
int fail (const juce::String& message)
{
    std::cerr << "oriel-render: error: " << message << std::endl;
    return 1;
}

// The installed bundle, where hosts look for VST3 plug-ins, unless --plugin names another. On
// Windows the framework's hosting opens the module file inside a bundle, not the bundle folder.
juce::File resolvePluginPath (const RenderOptions& options)
{
#if JUCE_WINDOWS
    auto bundle = options.plugin != juce::File()
                    ? options.plugin
                    : juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                          .getChildFile ("Common Files\\VST3\\Halvorn Oriel Vault.vst3");
    // The module inside carries the bundle's own name: "X.vst3" becomes
    // "X.vst3\Contents\x86_64-win\X.vst3". A path that is no folder is passed on as it is, for the
    // loading to accept or refuse.
    if (bundle.isDirectory())
        return bundle.getChildFile ("Contents\\x86_64-win").getChildFile (bundle.getFileName());
    return bundle;
#else
    if (options.plugin != juce::File())
        return options.plugin;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Halvorn Oriel Vault.vst3");
#endif
}

// Called before the input is read or the plug-in loaded, so a wrong --out costs no render. It
// returns the reason, or an empty string. A write can still fail later, which writeAtomically
// reports.
juce::String checkWritable (const juce::File& target)
{
    const auto dir = target.getParentDirectory();
    if (! dir.isDirectory())
        return "cannot write '" + target.getFullPathName() + "': the folder '" + dir.getFullPathName() + "' does not exist";
    if (target.isDirectory())
        return "cannot write '" + target.getFullPathName() + "': it is a folder";
    // The folder must be writable even when the file exists, since the result is first written to
    // a temporary file beside it.
    if (! dir.hasWriteAccess() || (target.exists() && ! target.hasWriteAccess()))
        return "cannot write '" + target.getFullPathName() + "': no write permission";
    return {};
}

// A deterministic full-scale-safe signal for every channel, or for `onlyChannel` alone.
juce::AudioBuffer<float> generatedInput (const RenderOptions& options, int channels, double sampleRate, int onlyChannel)
{
    // An impulse is a single sample; other signals are rounded to whole samples, so 0.5 s at 48000
    // Hz is 24000.
    const int length = options.source == RenderOptions::Source::impulse ? 1 : (int) std::lround (options.sourceSeconds * sampleRate);
    // A very short length can round to 0 (0.00001 s at 48000 Hz is 0.48 samples), so one sample is
    // the least.
    juce::AudioBuffer<float> input (channels, juce::jmax (1, length));
    // A new AudioBuffer is not cleared, and with onlyChannel set the other channels are not
    // written below.
    input.clear();

    // The fixed seed gives the same noise on every run, so renders can be compared.
    juce::Random random (0x5eed);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        float x = 1.0f;
        // Lies from -0.5 up to, but not including, 0.5.
        if (options.source == RenderOptions::Source::noise)
            x = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
        else if (options.source == RenderOptions::Source::sweep)
        {
            // Exponential sine sweep from 20 Hz to 20 kHz.
            const double duration = options.sourceSeconds, f0 = 20.0, f1 = 20000.0;
            const double k = std::log (f1 / f0);
            const double t = i / sampleRate;
            // The phase is the integral of a frequency of f0 * exp (t * k / duration): 20 Hz at
            // the start, about 632 Hz halfway and 20 kHz at the end, with k = ln 1000, about 6.9.
            // The peak is 0.5.
            x = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * f0 * duration / k * (std::exp (t * k / duration) - 1.0)));
        }
        // One value is drawn per sample frame, so all the channels that sound carry the same
        // signal, noise included.
        for (int ch = 0; ch < channels; ++ch)
            if (onlyChannel < 0 || ch == onlyChannel)
                input.setSample (ch, i, x);
    }
    return input;
}

// The longest decay among the four zones, which sets the length of the tail when --tail is not
// given. It reads the plug-in's present settings, so the preset and the overrides must have been
// applied first.
double longestZoneDecay (const HostedReverb& reverb)
{
    double longest = 0.0;
    for (const char* id : { "frontDecay", "surroundDecay", "rearDecay", "heightDecay" })
        longest = juce::jmax (longest, reverb.displayValue (id));
    return longest;
}

// Draws a bar on standard error and redraws it in place with a carriage return. The destructor
// ends that line, so the bar has to go out of scope before anything else is printed.
class ProgressBar
{
public:
    explicit ProgressBar (bool shown) : visible (shown) {}
    ~ProgressBar()
    {
        if (visible && drawn >= 0)
            std::cerr << std::endl;
    }

    void update (double fraction)
    {
        if (! visible)
            return;
        const int width = 40;
        // 0.26 of 40 gives 10 marks. The limits keep both string lengths below from going negative
        // when the fraction lies outside 0 to 1.
        const int filled = juce::jlimit (0, width, (int) (fraction * width));
        // Redraws only when the bar gains a mark, not for each block, so the percentage moves in
        // steps of about 2.5.
        if (filled == drawn)
            return;
        drawn = filled;
        std::cerr << "\rrendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '.') << "] "
                  << (int) (fraction * 100.0) << "%" << std::flush;
    }

private:
    bool visible;
    // Differs from every possible fill, 0 to 40, so an update with no marks yet is still drawn; it
    // also tells the destructor that there is no line to end.
    int drawn = -1;
};

// One line a script can split on spaces and '=': the real-time factor is audio seconds per CPU
// second of processing.
juce::String timingLine (double audioSeconds, double cpuSeconds, int blocks, int blockSize)
{
    // 10 s of audio in 0.25 s of CPU time gives 40. A time of 0 gives a factor of 0 instead of a
    // division by zero.
    const double factor = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
    return "timing: audio_seconds=" + juce::String (audioSeconds, 6) + " cpu_seconds=" + juce::String (cpuSeconds, 6)
           + " realtime_factor=" + juce::String (factor, 3) + " blocks=" + juce::String (blocks)
           + " block_size=" + juce::String (blockSize);
}

// Writes through a temporary file in the same folder, renamed into place only when complete.
juce::String writeAtomically (const juce::File& target, const std::function<bool (const juce::File&)>& write,
                              std::vector<std::unique_ptr<juce::TemporaryFile>>& pending)
{
    // The TemporaryFile deletes its file when destroyed, so the early return below leaves no
    // half-written file behind.
    auto temp = std::make_unique<juce::TemporaryFile> (target);
    if (! write (temp->getFile()))
        return "could not write '" + target.getFullPathName() + "'";
    // Kept without renaming, so the caller can finish all its files before replacing the first
    // target. Until then, dropping the list discards the new files and leaves the old ones as they
    // were.
    pending.push_back (std::move (temp));
    return {};
}

// Used both for --list-presets and for --preset, so both look in the same folder.
juce::File userPresetFolder (const RenderOptions& options)
{
    return options.presetFolder != juce::File() ? options.presetFolder : presetfiles::userPresetFolder();
}

// One preset a line for scripts; what could not be read goes to standard error.
int listPresets (const RenderOptions& options)
{
    const auto catalogue = readCatalogue (userPresetFolder (options));
    for (const auto& entry : catalogue.entries)
        std::cout << entry.category << '\t' << entry.name << '\t' << kindName (entry.kind) << '\n';
    // Flushed before the messages below, so the list comes first when both streams go to one
    // terminal.
    std::cout << std::flush;
    for (const auto& bad : catalogue.unreadable)
        std::cerr << "oriel-render: cannot read preset file '" << bad.file.getFullPathName() << "': " << bad.reason << std::endl;
    // Unreadable files do not change the exit code; a script that cares has to look at standard
    // error.
    return 0;
}

// Carries out one parsed command line and returns the exit code. The input is made ready first,
// then the plug-in is loaded and set up, the audio processed, the results written to temporary
// files, and these moved into place last. It relies on the combinations parseRenderOptions has
// checked, and on main having started JUCE.
int run (const RenderOptions& options)
{
    if (options.listPresets)
        return listPresets (options);

    const bool writing = options.output != juce::File();
    if (writing)
        if (auto error = checkWritable (options.output); error.isNotEmpty())
            return fail (error);

    const bool measuring = options.report;
    // "out.wav" gives out.json, out.png and out-correlation.png. These names mean something only
    // with --out, which the parser demands for --report.
    const auto jsonFile = options.output.withFileExtension ("json");
    const auto plotFile = options.output.withFileExtension ("png");
    const auto correlationFile = options.output.getSiblingFile (options.output.getFileNameWithoutExtension() + "-correlation.png");
    bool drawsCorrelations = false;

    // Input: a file, or a generated signal.
    juce::AudioBuffer<float> input;
    // Holds for generated signals; for a file it is replaced below by the file's own rate.
    double sampleRate = options.sampleRate > 0.0 ? options.sampleRate : 48000.0;
    juce::AudioChannelSet layout;

    if (options.source == RenderOptions::Source::file)
    {
        if (! options.inputFile.existsAsFile())
            return fail ("cannot open input '" + options.inputFile.getFullPathName() + "': no such file");
        auto stream = options.inputFile.createInputStream();
        if (stream == nullptr)
            return fail ("cannot open input '" + options.inputFile.getFullPathName() + "': not readable");
        WavHeader header;
        // The header is filled in even when no reader is made, so the checks that follow can give
        // the exact reason before falling back on the general message.
        const auto reader = openWav (std::move (stream), &header);
        const auto damagedMessage = "'" + options.inputFile.getFullPathName() + "' is damaged: its header claims more than the file holds";
        const auto channelsMessage = [&] (juce::int64 channels) {
            return "'" + options.inputFile.getFileName() + "' has " + juce::String (channels) + " channels; the plug-in takes 1, 2, 5 to 12, 14 or 16 ("
                   + layoutNames() + ")";
        };
        if (! header.chunksLieInside)
            return fail (damagedMessage);
        if (! header.metadataIsSafeText)
            return fail ("'" + options.inputFile.getFullPathName() + "' is damaged: its XML metadata is not well-formed text");
        if (reader == nullptr && header.channels > mostWavInputChannels)
            return fail (channelsMessage (header.channels));
        if (reader == nullptr)
            return fail ("cannot read '" + options.inputFile.getFullPathName() + "' as a WAV file");
        // Also keeps the length within the int that readWholeWav casts it to: the limit is
        // 1,382,400,000 samples, below 2,147,483,647.
        if (reader->lengthInSamples > longestWavInputSamples)
            return fail ("'" + options.inputFile.getFullPathName() + "' is longer than an hour");
        // Has to come before readWholeWav, which sets memory aside for the whole length the header
        // claims.
        if (claimsMoreThanItHolds (*reader, options.inputFile.getSize()))
            return fail (damagedMessage);

        // Beds of one channel count (7.1 and 5.1.2, 7.1.2 and 5.1.4) are told apart by --layout.
        const auto named = channelSetForName (options.layoutName);
        // The name counts only when its size fits the file: 5.1.2 is taken for eight channels, but
        // for six the channel count decides, and the mismatch is then refused below.
        layout = named.size() == (int) reader->numChannels ? named : channelSetForCount ((int) reader->numChannels);
        if (layout.isDisabled())
            return fail (channelsMessage (reader->numChannels));
        if (options.layoutName.isNotEmpty() && channelSetForName (options.layoutName) != layout)
            return fail ("'" + options.inputFile.getFileName() + "' has " + juce::String (reader->numChannels)
                         + " channels, which does not fit --layout " + options.layoutName);

        sampleRate = reader->sampleRate;
        if (! readWholeWav (*reader, input))
            return fail ("cannot read the audio of '" + options.inputFile.getFullPathName() + "'");
    }
    else
    {
        layout = channelSetForName (options.layoutName);
        if (layout.isDisabled())
            return fail ("unknown layout '" + options.layoutName + "'; use " + layoutNames());
        // Negative tells generatedInput to fill every channel.
        int sourceChannel = -1;
        if (options.sourceSpeaker.isNotEmpty())
        {
            sourceChannel = channelOfSpeaker (layout, options.sourceSpeaker);
            // The message tells a real speaker that this layout lacks from a name that is no
            // speaker at all, and lists the ones that would work.
            if (sourceChannel < 0)
                return fail ("--source " + options.sourceSpeaker
                             + (isSpeakerName (options.sourceSpeaker) ? ": " + nameOfChannelSet (layout) + " has no such speaker"
                                                                      : juce::String (": unknown speaker"))
                             + "; the speakers of " + nameOfChannelSet (layout) + " are " + speakerNamesOf (layout));
        }
        input = generatedInput (options, layout.size(), sampleRate, sourceChannel);
    }

    // The plug-in, set up as a host would.
    HostedReverb reverb;
    if (auto error = reverb.load (resolvePluginPath (options)); error.isNotEmpty())
        return fail (error);
    if (auto error = reverb.configure (layout, sampleRate, options.blockSize); error.isNotEmpty())
        return fail (error);
    // The preset goes in before the --set values, so that these change the preset instead of being
    // overwritten by it.
    if (options.preset.isNotEmpty())
        if (auto error = reverb.choosePreset (options.preset, readCatalogue (userPresetFolder (options))); error.isNotEmpty())
            return fail (error);
    // Taken before the overrides, so the report can name what they started from; presetName is
    // read again after the render.
    const auto startingPreset = reverb.chosenPresetName.isNotEmpty() ? reverb.chosenPresetName : reverb.displayText ("preset");
    // The order comes from overrideOrder, where each ID stands once, and the values from the
    // pairs.
    for (const auto& id : options.overrideOrder)
        if (auto error = reverb.setParameter (id, options.overrides[id]); error.isNotEmpty())
            return fail (error);
    // After the last change of a parameter, and before the decays are read for the length of the
    // tail.
    reverb.settle();

    // The input followed by room for the tail to die away.
    const double tail = options.tailSeconds >= 0.0 ? options.tailSeconds : renderTailSeconds (longestZoneDecay (reverb));
    // At 48000 Hz, 2 s of input and a 3 s tail make 96000 + 144000 = 240000 samples.
    juce::AudioBuffer<float> audio (input.getNumChannels(), input.getNumSamples() + (int) std::lround (tail * sampleRate));
    // Only the start is overwritten by the input; the rest must be silence, not whatever the new
    // memory held.
    audio.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        audio.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    if (options.timing)
    {
        // Nothing but the plug-in's processing in the timed loop: no progress shown.
        const double cpuSeconds = reverb.process (audio, {});
        const double audioSeconds = audio.getNumSamples() / sampleRate;
        // Rounds up, since a last partial block counts too: 1000 samples in blocks of 512 are
        // (1000 + 511) / 512 = 2.
        const int blocks = (audio.getNumSamples() + options.blockSize - 1) / options.blockSize;
        std::cout << timingLine (audioSeconds, cpuSeconds, blocks, options.blockSize) << std::endl;
    }
    else
    {
        // Shown only for more than 5 s of audio and when standard error is a terminal, so logs
        // stay free of redrawn lines. The braces end the bar's line before any result is printed.
        ProgressBar bar (! options.quiet && audio.getNumSamples() > 5.0 * sampleRate && isatty (STDERR_FILENO));
        // The audio is processed in place: the buffer goes in holding the input and is what gets
        // measured and written below.
        reverb.process (audio, [&bar] (double fraction) { bar.update (fraction); });
    }
    reverb.instance().releaseResources();
    if (! writing)
        return 0;

    // Owns the finished temporary files until they are moved; any return before that deletes them.
    std::vector<std::unique_ptr<juce::TemporaryFile>> pending;
    auto error = writeAtomically (options.output, [&] (const juce::File& f) { return writeFloatWav (f, audio, sampleRate, layout); }, pending);

    if (measuring && error.isEmpty())
    {
        auto report = ImpulseReport::measure (audio, layout, sampleRate);
        // The lookup cannot fail here, as the same name and layout were checked when the signal
        // was made. The report gets its own name for the channel, not the spelling typed.
        if (options.sourceSpeaker.isNotEmpty())
            report.sourceSpeaker = report.channels[(size_t) channelOfSpeaker (layout, options.sourceSpeaker)].name;
        report.presetName = reverb.chosenPresetName.isNotEmpty() ? reverb.chosenPresetName : reverb.displayText ("preset");
        const char* decayIds[] = { "frontDecay", "surroundDecay", "rearDecay", "heightDecay" };
        // The order of decayIds is the order of the zones in the report, so the two must be
        // changed together.
        for (size_t z = 0; z < 4; ++z)
            report.zoneDecaySettings[z] = reverb.displayValue (decayIds[z]);
        // The picture names how the room was filled and what the command line changed.
        juce::StringArray ids { "spread", "diffusion" }, settings;
        ids.addArray (options.overrideOrder);
        // Values are read back from the plug-in, so the picture shows what it took, not what was
        // typed. The duplicate check keeps "--set spread=..." from listing spread twice.
        for (const auto& id : ids)
            settings.addIfNotAlreadyThere (reverb.displayName (id) + " " + reverb.displayText (id));
        report.startingPreset = startingPreset;
        report.settingsText = settings.joinIntoString (", ");
        // Decides three things: whether the picture is written, whether an earlier one is removed,
        // and what the closing message says.
        drawsCorrelations = ! report.correlatedChannels().empty();

        auto writePng = [&pending] (const juce::File& target, const juce::Image& image)
        {
            return writeAtomically (target, [&] (const juce::File& f)
                                    {
                                        // Local to the lambda, so the stream is closed by the time
                                        // the file is renamed; Windows does not rename a file that
                                        // is held open this way.
                                        juce::FileOutputStream out (f);
                                        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
                                    }, pending);
        };
        // From here each step runs only while error is empty, so the first failure is the one
        // reported.
        error = writeAtomically (jsonFile, [&] (const juce::File& f) { return f.replaceWithText (report.toJson()); }, pending);
        if (error.isEmpty())
            error = writePng (plotFile, report.plot (1280, 720));
        if (error.isEmpty() && drawsCorrelations)
            error = writePng (correlationFile, report.correlationPicture (900, 1000));
        if (error.isEmpty() && ! options.quiet)
            std::cout << report.toTable() << std::flush;
    }

    // Leaving here drops the pending files, so results of an earlier render stay untouched.
    if (error.isNotEmpty())
        return fail (error);
    // The slow and failure-prone work is done by now and only renames are left. They go one at a
    // time, so files moved before a failure stay in place.
    for (auto& temp : pending)
        if (! temp->overwriteTargetFileWithTemporary())
            return fail ("could not move the result into '" + temp->getTargetFile().getFullPathName() + "'");
    // A picture left by an earlier render would pass for this one's.
    if (measuring && ! drawsCorrelations && correlationFile.existsAsFile() && ! correlationFile.deleteFile())
        return fail ("could not remove the earlier '" + correlationFile.getFullPathName() + "'");

    if (! options.quiet)
        std::cout << "wrote " << options.output.getFullPathName()
                  << (measuring ? (drawsCorrelations ? " (+ .json, .png, -correlation.png)" : " (+ .json, .png)") : "") << std::endl;
    return 0;
}
} // namespace

// Exits with 0 on success, 1 when the render fails and 2 when the arguments are wrong, so a script
// can tell the last two apart.
int main (int argc, char** argv)
{
    juce::StringArray args;
    // Starts at 1, since the parser expects the arguments without the program's name.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;
    if (auto error = parseRenderOptions (args, options); error.isNotEmpty())
    {
        std::cerr << "oriel-render: error: " << error << std::endl;
        return 2;
    }
    if (options.help)
    {
        std::cout << renderUsage();
        return 0;
    }
    if (options.version)
    {
        std::cout << renderVersion() << std::endl;
        return 0;
    }

    // Hosting a plug-in needs JUCE's message system, which the help and version texts above do
    // without. It lives until run has returned, so the plug-in held there is gone before JUCE
    // shuts down.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (options);
}
