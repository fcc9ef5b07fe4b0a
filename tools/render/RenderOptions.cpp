/*
 * Turns the command line into a RenderOptions and builds the usage and version texts. The parser
 * makes one pass over the arguments, checks each value by itself and stores it, and only then
 * checks how the options combine, so those last checks do not depend on the order of the
 * arguments. An error comes back as text for the caller to print, and the options may then be
 * partly filled in. An option that is given again overwrites its earlier value, except that signal
 * sources are counted.
 */
#include "RenderOptions.h"

#include "ExactlyEqual.h"
#include "Layout.h"
#include "NumberText.h"

namespace
{
// The beds --layout takes, named and ordered as the layout table has them: "mono, stereo, ...
// 7.1.6 or 9.1.6".
juce::String layoutList()
{
    // Built from the same table that supplies the names, so the usage text follows when a layout
    // is added.
    juce::StringArray names;
    for (const auto layout : knownLayouts)
        names.add (juce::String (layoutName (layout)).toLowerCase());
    // A copy, not a reference into the array, so it outlives the removal on the next line. For the
    // names a, b and c the result is "a, b or c".
    const auto last = names[names.size() - 1];
    names.remove (names.size() - 1);
    return names.joinIntoString (", ") + " or " + last;
}
} // namespace

juce::String renderVersion() { return juce::String ("oriel-render ") + HOV_VERSION; }

juce::String renderUsage()
{
    // The literals before layoutList() join into one when compiled, and adding the String makes
    // the rest a String too, so text can be added on either side of the call without further
    // conversions.
    return "usage: oriel-render (--in FILE.wav | --impulse | --noise SECONDS | --sweep SECONDS)\n"
           "                    [--source SPEAKER] [--layout NAME] [--rate HZ] [--block N]\n"
           "                    [--preset NAME] [--preset-folder DIR] [--set ID=VALUE ...] [--tail SECONDS]\n"
           "                    [--report] [--timing] [--plugin BUNDLE.vst3] [--quiet] --out FILE.wav\n"
           "\n"
           "Renders audio through the Halvorn Oriel Vault VST3 plug-in, loaded as a host loads it.\n"
           "NAME is one of\n"
           "  " + layoutList() + ";\n"
           "a file of eight or ten channels is 7.1 or 7.1.2 unless NAME says 5.1.2 or 5.1.4. Channels are\n"
           "in the order of the layout's bus: L R C LFE, then the surround, rear and height pairs. VALUE\n"
           "is in the parameter's display units (ms, s, dB, %, Hz) or a choice name. A generated signal\n"
           "goes into every speaker, or with --source into that speaker alone (L, C, Lss, Ltf, ... as\n"
           "the layout names them, or Tfl, Trr, ...).\n"
           "With --report the plug-in's impulse response is measured and written beside FILE as\n"
           ".json and .png, and printed as a table: per zone and speaker T30, EDT, C80 in the\n"
           "500 Hz to 2 kHz band and the wet level; per zone the mean tail correlation at lag 0;\n"
           "per speaker the largest correlation of its tail (from 100 ms) with any other speaker's\n"
           "within 20 ms of lag, the late spectrum's ripple and share of bins 10 dB above their\n"
           "neighbourhood, and when the echo density first reaches 0.95.\n"
           "When at least two reverb speakers have a tail, the matrix of those correlations is also\n"
           "drawn as a 900 x 1000 px picture, FILE's name with -correlation.png (out.wav:\n"
           "out-correlation.png), the LFE and silent speakers left out; otherwise none is written\n"
           "and one left there by an earlier render is removed.\n"
           "With --timing one line is printed, even with --quiet, with the CPU time the rendering\n"
           "thread spent processing blocks in the plug-in and the real-time factor (audio seconds\n"
           "per CPU second):\n"
           "  timing: audio_seconds=S cpu_seconds=C realtime_factor=F blocks=N block_size=B\n"
           "--out is then optional: without it nothing is written.\n"
           "--preset takes a factory, library or user preset by name. The user's presets are read\n"
           "from the plug-in's own folder, or from --preset-folder DIR.\n"
           "\n"
           "       oriel-render --list-presets [--preset-folder DIR]\n"
           "prints every preset --preset can load, one a line, as CATEGORY<TAB>NAME<TAB>KIND\n"
           "(factory, library or user), and names on standard error the files it could not read.\n"
           "\n"
           "       oriel-render --version\n"
           "prints the renderer's version, which is the plug-in's release.\n";
}

juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& options)
{
    // Counts every argument that picks a signal, a repeated one too: "--in a.wav --noise 2" gives
    // 2 and is refused after the loop.
    int sources = 0;

    for (int i = 0; i < args.size(); ++i)
    {
        // Bound to this element of the array, so it still names the option after nextValue has
        // moved i on to the value.
        const auto& arg = args[i];
        // Takes the following argument as the value and moves the loop past it. The value is taken
        // as it stands, even with a leading dash, so "--tail -1" reaches the range check instead
        // of being read as an option.
        auto nextValue = [&] (juce::String& value) -> bool
        {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        juce::String value;
        double number = 0.0;

        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (arg == "--report")
            options.report = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--timing")
            options.timing = true;
        else if (arg == "--list-presets")
            options.listPresets = true;
        else if (arg == "--impulse")
        {
            // Impulse is the default already; it is still set and counted here so that naming it
            // together with another source is noticed.
            options.source = RenderOptions::Source::impulse;
            ++sources;
        }
        else if (arg == "--in" || arg == "--noise" || arg == "--sweep" || arg == "--layout" || arg == "--rate"
                 || arg == "--block" || arg == "--preset" || arg == "--set" || arg == "--tail" || arg == "--out"
                 || arg == "--plugin" || arg == "--preset-folder" || arg == "--source")
        {
            // Done once for every option in the condition above, so the branches below can rely on
            // having a value. A new option with a value needs both an entry in that condition and
            // a branch here: without the entry it is reported as unknown, without the branch its
            // value is dropped.
            if (! nextValue (value))
                return arg + " needs a value";

            if (arg == "--in")
            {
                options.source = RenderOptions::Source::file;
                // A relative path is taken from the working directory; getChildFile returns an
                // absolute path unchanged.
                options.inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
                ++sources;
            }
            else if (arg == "--noise" || arg == "--sweep")
            {
                // The number is looked at only when it parsed. 600 is accepted and 0 is not.
                if (! numbertext::parse (value, number) || number <= 0.0 || number > 600.0)
                    return arg + " takes a length in seconds, above 0 and at most 600";
                options.source = arg == "--noise" ? RenderOptions::Source::noise : RenderOptions::Source::sweep;
                options.sourceSeconds = number;
                ++sources;
            }
            else if (arg == "--layout")
                options.layoutName = value;
            else if (arg == "--source")
            {
                // A blank name is refused because an empty sourceSpeaker means every speaker.
                if (value.trim().isEmpty())
                    return "--source takes a speaker name, for example --source C";
                options.sourceSpeaker = value.trim();
            }
            else if (arg == "--rate")
            {
                // Both ends are accepted. The lower limit also keeps 0 free to mean that no rate
                // was given.
                if (! numbertext::parse (value, number) || number < 8000.0 || number > 384000.0)
                    return "--rate takes a sample rate from 8000 to 384000 Hz";
                options.sampleRate = number;
            }
            else if (arg == "--block")
            {
                // Comparing with the floor refuses fractions such as 512.5, and the range keeps
                // the cast to int below in bounds.
                if (! numbertext::parse (value, number) || number < 1.0 || number > 65536.0 || ! exactlyEqual (number, std::floor (number)))
                    return "--block takes a whole number of samples from 1 to 65536";
                options.blockSize = (int) number;
            }
            else if (arg == "--preset")
                options.preset = value;
            else if (arg == "--set")
            {
                // Splits at the first '=', so a value may contain more of them: "frontDecay = 3.2"
                // gives "frontDecay" and "3.2".
                const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto setting = value.fromFirstOccurrenceOf ("=", false, false).trim();
                if (! value.contains ("=") || id.isEmpty() || setting.isEmpty())
                    return "--set takes ID=VALUE, for example --set frontDecay=3.2";
                // A repeated ID keeps its first place but takes its last value: a=1, b=2, a=3 is
                // applied as a=3, then b=2.
                if (! options.overrideOrder.contains (id))
                    options.overrideOrder.add (id);
                options.overrides.set (id, setting);
            }
            else if (arg == "--tail")
            {
                // 0 is accepted and means no tail; a negative length is kept for "not given".
                if (! numbertext::parse (value, number) || number < 0.0 || number > 120.0)
                    return "--tail takes a length in seconds from 0 to 120";
                options.tailSeconds = number;
            }
            else if (arg == "--out")
                options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else if (arg == "--plugin")
                options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else if (arg == "--preset-folder")
                options.presetFolder = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else
            return "unknown argument '" + arg + "' (see --help)";
    }

    // These modes render nothing, so the rules on combinations do not apply to them. A malformed
    // argument anywhere on the line has already returned its error.
    if (options.help || options.version || options.listPresets)
        return {};
    if (sources > 1)
        return "give only one of --in, --impulse, --noise and --sweep";
    if (options.output == juce::File() && ! options.timing)
        return "--out is required (unless --timing)";
    if (options.source == RenderOptions::Source::file && options.sourceSpeaker.isNotEmpty())
        return "--source chooses the speaker of a generated signal; a file brings its own channels";
    if (options.source == RenderOptions::Source::file && options.sampleRate > 0.0)
        return "--rate applies to generated signals; a file is rendered at its own rate";
    // A generated signal has no channels of its own to choose a layout by. For a file the name
    // stays empty, which lets its channel count decide.
    if (options.source != RenderOptions::Source::file && options.layoutName.isEmpty())
        options.layoutName = "stereo";
    // Needed besides the --out check above, which "--report --timing" passes.
    if (options.report && options.output == juce::File())
        return "--report writes beside --out: give --out";
    // "--report" alone passes because the source starts out as impulse.
    if (options.report && options.source != RenderOptions::Source::impulse)
        return "--report measures the impulse response: use it with --impulse (or alone)";
    return {};
}
