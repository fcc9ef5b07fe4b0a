#include "FactoryPresets.h"
#include "Layout.h"
#include "PresetFiles.h"
#include "PresetLibrary.h"
#include "ScratchFolder.h"
#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Outcome
{
    int exitCode;
    juce::String output;
};

class RenderCli : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    const juce::File& dir = scratch.folder;

    void SetUp() override { ASSERT_TRUE (scratch.created); }

    Outcome run (juce::StringArray args)
    {
        // Full native paths: on Windows the build's paths lack the drive a program needs.
        args.insert (0, juce::File (HOV_RENDER_TOOL).getFullPathName());
        args.add ("--plugin");
        args.add (juce::File (HOV_VST3_BUNDLE).getFullPathName());
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), text };
    }

    juce::File file (const char* name) const { return dir.getChildFile (name); }

    void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate = 48000.0)
    {
        ASSERT_TRUE (writeFloatWav (target, audio, rate, juce::AudioChannelSet::canonicalChannelSet (audio.getNumChannels())));
    }

    juce::AudioBuffer<float> readWav (const juce::File& source, double* rate = nullptr)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (source.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;
        if (reader == nullptr)
            return audio;
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        if (rate != nullptr)
            *rate = reader->sampleRate;
        return audio;
    }

    // Everything in the folder but the given inputs: a failed run leaves nothing behind.
    juce::StringArray leftovers (std::initializer_list<const char*> inputs) const
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (std::find_if (inputs.begin(), inputs.end(), [&] (const char* n) { return f.getFileName() == n; }) == inputs.end())
                names.add (f.getFileName());
        return names;
    }
};

juce::AudioBuffer<float> distinctChannels (int channels, int samples)
{
    juce::AudioBuffer<float> audio (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            audio.setSample (ch, i, 0.02f * (float) (ch + 1) * std::sin (0.01f * (float) ((ch + 1) * i)));
    return audio;
}

// The format chunk of a stereo 16-bit PCM file at 48 kHz, for WAV files built by hand.
void writeStereo16BitFormat (juce::MemoryOutputStream& out)
{
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort (2);
    out.writeInt (48000);
    out.writeInt (48000 * 4);
    out.writeShort (4);
    out.writeShort (16);
}
} // namespace

// The renderer's version is the release's, as the one file that holds it says; its help names
// every bed of the layout table, in the table's order.
TEST_F (RenderCli, VersionIsTheReleasesAndHelpNamesEveryBed)
{
    const auto version = run ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.output.trim(), "oriel-render " + juce::File (HOV_VERSION_FILE).loadFileAsString().trim());

    juce::StringArray names;
    for (const auto layout : knownLayouts)
        names.add (juce::String (layoutName (layout)).toLowerCase());
    const auto beds = names.joinIntoString (", ", 0, names.size() - 1) + " or " + names[names.size() - 1];

    const auto help = run ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    // Whatever the platform's line ends.
    EXPECT_TRUE (help.output.replace ("\r\n", "\n").contains ("NAME is one of\n  " + beds + ";\n")) << help.output;
}

// A header that claims more channels than any bed gets no reader: the framework's reader of an
// extensible file works through a speaker for every channel of its claim and every bit of its
// speaker mask, which takes seconds for tens of thousands. The count still reaches the caller,
// for its message.
TEST (WavHeader, TooManyChannelsGetNoReader)
{
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt (4 + 8 + 40 + 8 + 64);
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (40);
    wav.writeShort ((short) 0xfffe); // extensible
    wav.writeShort ((short) 29501);  // channels
    wav.writeInt (48000);
    wav.writeInt (48000 * 4);
    wav.writeShort (4);
    wav.writeShort (32);
    wav.writeShort (22);
    wav.writeShort (32);
    wav.writeInt (-1); // every speaker bit
    const juce::uint8 floatFormat[16] = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    wav.write (floatFormat, sizeof (floatFormat));
    wav.write ("data", 4);
    wav.writeInt (64);
    wav.writeRepeatedByte (0, 64);

    WavHeader header;
    const auto reader = openWav (std::make_unique<juce::MemoryInputStream> (wav.getData(), wav.getDataSize(), false), &header);
    EXPECT_EQ (reader, nullptr);
    EXPECT_FALSE (header.isDamaged());
    EXPECT_EQ (header.channels, 29501);
}

// XML metadata the framework's reader would parse unguarded: text that is not valid UTF-8 makes
// the file damaged and gets it no reader; well-formed metadata is read as before.
TEST (WavHeader, XmlMetadataMustBeSafeText)
{
    // A stereo 16-bit file of 16 frames with one chunk of metadata in front of its audio.
    const auto withChunk = [] (const char* id, const std::string& text) {
        const int padded = (int) (text.size() + (text.size() & 1));
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        wav.writeInt (4 + 8 + 16 + 8 + padded + 8 + 64);
        wav.write ("WAVE", 4);
        writeStereo16BitFormat (wav);
        wav.write (id, 4);
        wav.writeInt ((int) text.size());
        wav.write (text.data(), text.size());
        wav.writeRepeatedByte (0, (size_t) padded - text.size());
        wav.write ("data", 4);
        wav.writeInt (64);
        wav.writeRepeatedByte (0, 64);
        WavHeader header;
        const auto reader = openWav (std::make_unique<juce::MemoryInputStream> (wav.getData(), wav.getDataSize(), false), &header);
        EXPECT_EQ (reader == nullptr, header.isDamaged()) << id;
        return header;
    };
    for (const char* id : { "axml", "iXML" })
    {
        EXPECT_TRUE (withChunk (id, "<a>\xc3</a>").isDamaged()) << id << ": a sequence cut short";
        EXPECT_TRUE (withChunk (id, "<a>\xff\xfe</a>").isDamaged()) << id;
        EXPECT_FALSE (withChunk (id, "<a>text</a>").isDamaged()) << id;
    }
}

// The WAV writer shared by the renderer and these tests: exact 32-bit floats, and a file that
// held more is replaced, not appended to.
TEST_F (RenderCli, WavWriterWritesExactFloatsAndReplacesTheFile)
{
    const auto target = file ("written.wav");
    ASSERT_TRUE (writeFloatWav (target, distinctChannels (12, 3000), 48000.0, juce::AudioChannelSet::create7point1point4()));
    const auto audio = distinctChannels (2, 500);
    ASSERT_TRUE (writeFloatWav (target, audio, 96000.0, juce::AudioChannelSet::create7point1point4()));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_EQ (reader->sampleRate, 96000.0);
    EXPECT_EQ (reader->numChannels, 2u) << "a layout that does not fit the audio falls back to its channel count";
    EXPECT_EQ (reader->lengthInSamples, 500) << "appended to the earlier file, the reader would find its header";

    juce::AudioBuffer<float> back (2, 500);
    ASSERT_TRUE (reader->read (&back, 0, 500, 0, true, true));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ (back.getSample (ch, i), audio.getSample (ch, i)) << ch << " " << i;

    EXPECT_FALSE (writeFloatWav (file ("no/such/folder.wav"), audio, 48000.0, juce::AudioChannelSet::stereo()));
}

TEST_F (RenderCli, BadInputFailsWithOneLineAndNoOutput)
{
    writeWav (file ("three.wav"), distinctChannels (3, 100));
    writeWav (file ("stereo.wav"), distinctChannels (2, 100));
    file ("text.wav").replaceWithText ("not audio at all");
    {
        // A header that claims a second of audio more than the file holds.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file ("stereo.wav").loadFileAsData (bytes));
        const std::string raw (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const auto data = raw.find ("data");
        ASSERT_NE (data, std::string::npos);
        const auto claimed = juce::ByteOrder::swapIfBigEndian ((juce::uint32) ((100 + 48000) * 2 * 4));
        bytes.copyFrom (&claimed, (int) data + 4, sizeof (claimed));
        ASSERT_TRUE (file ("overclaiming.wav").replaceWithData (bytes.getData(), bytes.getSize()));

        // A metadata chunk in front of the audio that claims four gigabytes, as a chunk the
        // framework's reader would set memory aside for; the RIFF size still counts the file.
        bytes.reset(); // a file's data is appended to the block
        ASSERT_TRUE (file ("stereo.wav").loadFileAsData (bytes));
        juce::MemoryOutputStream withChunk;
        withChunk.write (bytes.getData(), 12);
        withChunk.write ("smpl", 4);
        withChunk.writeInt ((int) 0xfffffff0);
        withChunk.write (juce::addBytesToPointer (bytes.getData(), 12), bytes.getSize() - 12);
        ASSERT_TRUE (file ("huge-metadata.wav").replaceWithData (withChunk.getData(), withChunk.getDataSize()));

        // An RF64 file whose 64-bit data size reads as a length below zero.
        juce::MemoryOutputStream rf64;
        rf64.write ("RF64", 4);
        rf64.writeInt (-1);
        rf64.write ("WAVEds64", 8);
        rf64.writeInt (28);
        rf64.writeInt64 (100);     // the RIFF size
        rf64.writeInt64 (-131073); // the data size
        rf64.writeInt64 (8);       // the sample count
        rf64.writeInt (0);         // no table
        writeStereo16BitFormat (rf64);
        rf64.write ("data", 4);
        rf64.writeInt (32);
        rf64.writeRepeatedByte (0, 32);
        ASSERT_TRUE (file ("negative-length.wav").replaceWithData (rf64.getData(), rf64.getDataSize()));

        // A format chunk that claims tens of thousands of channels: refused by its count before
        // the framework's reader works through a speaker for each.
        bytes.reset();
        ASSERT_TRUE (file ("stereo.wav").loadFileAsData (bytes));
        const std::string header (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const auto format = header.find ("fmt ");
        ASSERT_NE (format, std::string::npos);
        const auto channels = juce::ByteOrder::swapIfBigEndian ((juce::uint16) 29501);
        bytes.copyFrom (&channels, (int) format + 10, sizeof (channels));
        ASSERT_TRUE (file ("many-channels.wav").replaceWithData (bytes.getData(), bytes.getSize()));
    }
    const auto out = file ("out.wav").getFullPathName();
    const auto in = [this] (const char* name) { return file (name).getFullPathName(); };

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        { { "--in", in ("missing.wav"), "--out", out }, 1, "no such file" },
        { { "--in", in ("text.wav"), "--out", out }, 1, "as a WAV file" },
        { { "--in", in ("overclaiming.wav"), "--out", out }, 1, "is damaged: its header claims more than the file holds" },
        { { "--in", in ("huge-metadata.wav"), "--out", out }, 1, "is damaged: its header claims more than the file holds" },
        { { "--in", in ("negative-length.wav"), "--out", out }, 1, "is damaged: its header claims more than the file holds" },
        { { "--in", in ("three.wav"), "--out", out }, 1, "has 3 channels; the plug-in takes 1, 2, 5 to 12, 14 or 16" },
        { { "--in", in ("many-channels.wav"), "--out", out }, 1, "has 29501 channels; the plug-in takes 1, 2, 5 to 12, 14 or 16" },
        { { "--in", in ("stereo.wav"), "--layout", "5.1", "--out", out }, 1, "does not fit --layout 5.1" },
        { { "--impulse", "--layout", "9.1", "--out", out }, 1, "unknown layout '9.1'" },
        { { "--impulse", "--set", "frontDecay=3", "--set", "noSuchThing=1", "--out", out }, 1, "unknown parameter ID 'noSuchThing'" },
        { { "--impulse", "--preset", "Bathroom", "--out", out }, 1, "unknown preset 'Bathroom'; --list-presets lists them all" },
        { { "--impulse", "--set", "frontDecay=30", "--out", out }, 1, "out of range; frontDecay runs from 0.10 s to 12.00 s" },
        { { "--impulse", "--set", "dryWet=-1", "--out", out }, 1, "runs from 0.0 % to 100.0 %" },
        { { "--impulse", "--set", "lfeMode=Loud", "--out", out }, 1, "not one of \"Mute\", \"Bypass\"" },
        { { "--impulse", "--set", "frontDecay=long", "--out", out }, 1, "not a number in s" },
        { { "--impulse", "--out", in ("no/such/folder/out.wav") }, 1, "does not exist" },
        { { "--impulse", "--out", dir.getFullPathName() }, 1, "it is a folder" },
        { { "--impulse" }, 2, "--out is required" },
        { { "--impulse", "--report", "--timing" }, 2, "--report writes beside --out" },
        { { "--impulse", "--loud", "--out", out }, 2, "unknown argument '--loud'" },
        { { "--in", in ("stereo.wav"), "--rate", "44100", "--out", out }, 2, "a file is rendered at its own rate" },
        { { "--noise", "0", "--out", out }, 2, "--noise takes a length in seconds" },
        { { "--impulse", "--layout", "7.1.4", "--source", "Ltm", "--out", out }, 1,
          "--source Ltm: 7.1.4 has no such speaker; the speakers of 7.1.4 are L, R, C, LFE, Lss, Rss, "
          "Ltf (Tfl), Rtf (Tfr), Ltr (Trl), Rtr (Trr), Lrs, Rrs" },
        { { "--impulse", "--source", "Middle", "--out", out }, 1, "--source Middle: unknown speaker; the speakers of stereo are L, R" },
        { { "--in", in ("stereo.wav"), "--source", "L", "--out", out }, 2, "a file brings its own channels" },
    };

    for (const auto& c : cases)
    {
        const auto outcome = run (c.args);
        EXPECT_EQ (outcome.exitCode, c.exitCode) << c.args.joinIntoString (" ");
        EXPECT_TRUE (outcome.output.contains (c.message)) << outcome.output;
        EXPECT_TRUE (outcome.output.startsWith ("oriel-render: error: ")) << outcome.output;
        EXPECT_EQ (outcome.output.trim().indexOfChar ('\n'), -1) << "one line: " << outcome.output;
        EXPECT_EQ (leftovers ({ "three.wav", "stereo.wav", "text.wav", "overclaiming.wav", "huge-metadata.wav", "negative-length.wav", "many-channels.wav" }), juce::StringArray()) << c.args.joinIntoString (" ");
    }
}

TEST_F (RenderCli, KeepsTheInputChannelOrderAndLength)
{
    // Dry only, LFE passed: every channel must come back as it went in, in its own place.
    const auto input = distinctChannels (12, 4800);
    writeWav (file ("bed.wav"), input, 44100.0);
    const auto outcome = run ({ "--in", file ("bed.wav").getFullPathName(), "--set", "dryWet=0", "--set", "lfeMode=Bypass",
                                "--tail", "0.5", "--block", "333", "--quiet", "--out", file ("wet.wav").getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

    double rate = 0.0;
    const auto output = readWav (file ("wet.wav"), &rate);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (output.getNumChannels(), 12);
    ASSERT_EQ (output.getNumSamples(), 4800 + 22050);
    for (int ch = 0; ch < 12; ++ch)
        for (int i = 0; i < 4800; i += 7)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST_F (RenderCli, ReportMeasuresEveryZoneOfThePreset)
{
    const auto outcome = run ({ "--report", "--layout", "7.1.4", "--preset", "Chamber Room", "--quiet", "--out",
                                file ("chamber.wav").getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE (file ("chamber.png").existsAsFile());

    const auto json = juce::JSON::parse (file ("chamber.json"));
    EXPECT_EQ (json["preset"].toString(), "Chamber Room");
    EXPECT_EQ (json["layout"].toString(), "7.1.4");
    ASSERT_EQ (json["zones"].size(), 4);
    ASSERT_EQ (json["channels"].size(), 12);
    const double settings[] = { 1.1, 1.3, 1.4, 1.2 };
    for (int z = 0; z < 4; ++z)
    {
        const auto zone = json["zones"][z];
        EXPECT_NEAR ((double) zone["decaySettingSeconds"], settings[z], 1e-6);
        // The network's damping shortens the broadband decay a little; the design intent is
        // the setting, so the measure must stay close to it.
        EXPECT_NEAR ((double) zone["t30Seconds"], settings[z], 0.25 * settings[z]) << z;
    }
    EXPECT_TRUE (json["channels"][3]["t30Seconds"].isVoid()); // the LFE has no reverb
}

// The impulse goes into the named speaker alone, whichever name it goes by; dry only, so the
// output is the input.
TEST_F (RenderCli, SourceFeedsTheImpulseIntoOneSpeaker)
{
    using CS = juce::AudioChannelSet;
    const struct
    {
        const char* layout;
        CS set;
        const char* speaker;
        CS::ChannelType type;
    } cases[] = { { "7.1.4", CS::create7point1point4(), "Ltf", CS::topFrontLeft },
                  { "7.1.4", CS::create7point1point4(), "trr", CS::topRearRight },
                  { "9.1.6", CS::create9point1point6(), "Rw", CS::wideRight } };

    for (const auto& c : cases)
    {
        const auto out = file ("one.wav");
        const auto outcome = run ({ "--impulse", "--layout", c.layout, "--source", c.speaker, "--set", "dryWet=0", "--tail", "0.1",
                                    "--quiet", "--out", out.getFullPathName() });
        ASSERT_EQ (outcome.exitCode, 0) << outcome.output;
        const auto audio = readWav (out);
        const int expected = c.set.getChannelIndexForType (c.type);
        ASSERT_GE (expected, 0);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            EXPECT_EQ (audio.getSample (ch, 0), ch == expected ? 1.0f : 0.0f) << c.layout << " " << c.speaker << " channel " << ch;
        EXPECT_EQ (audio.getMagnitude (1, audio.getNumSamples() - 1), 0.0f);
    }
}

// The per-speaker figures of an impulse into one speaker: in the table and in the file, with
// the LFE and no other channel left out.
TEST_F (RenderCli, ReportGivesEachSpeakersTailFigures)
{
    const auto outcome = run ({ "--report", "--layout", "7.1.4", "--source", "C", "--set", "dryWet=100", "--set", "lateCrossfeed=50",
                                "--out", file ("centre.wav").getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE (outcome.output.replace ("\r\n", "\n").contains ("impulse into C\n")) << outcome.output; // CR LF on Windows
    for (const char* column : { "max corr", "ripple", "share", "dense at" })
        EXPECT_TRUE (outcome.output.contains (column)) << column;

    const auto json = juce::JSON::parse (file ("centre.json"));
    EXPECT_EQ (json["sourceSpeaker"].toString(), "C");
    const auto channels = json["channels"];
    ASSERT_EQ (channels.size(), 12);
    const auto matrix = json["tailPeakCorrelation"];
    ASSERT_EQ (matrix.size(), 12);
    for (int ch = 0; ch < 12; ++ch)
    {
        const auto c = channels[ch];
        if (ch == 3)
        {
            for (const char* key : { "maxTailCorrelation", "lateRippleDb", "lateSharePercent", "echoDensitySeconds" })
                EXPECT_TRUE (c[key].isVoid()) << key << " of the LFE";
            for (int other = 0; other < 12; ++other)
                EXPECT_TRUE (matrix[ch][other].isVoid() && matrix[other][ch].isVoid()) << other;
            continue;
        }
        EXPECT_NEAR ((double) matrix[ch][ch], 1.0, 1e-9) << ch;
        EXPECT_GT ((double) c["maxTailCorrelation"], 0.0) << ch;
        EXPECT_LE ((double) c["maxTailCorrelation"], 1.0) << ch;
        EXPECT_GT ((double) c["lateRippleDb"], 4.0) << ch;
        EXPECT_LT ((double) c["lateRippleDb"], 15.0) << ch;
        EXPECT_GE ((double) c["lateSharePercent"], 0.0) << ch;
        EXPECT_GT ((double) c["echoDensitySeconds"], 0.0) << ch;
        EXPECT_LT ((double) c["echoDensitySeconds"], 1.0) << ch;
    }
    EXPECT_EQ (json["earlyPeakCorrelation"].size(), 12);
}

// The correlation picture beside the report: drawn when at least two reverb speakers have a
// tail, at its stated size; otherwise none, and one an earlier render left there is removed so
// it cannot pass for this render's.
TEST_F (RenderCli, ReportDrawsTheCorrelationMatrixWhenThereIsOne)
{
    const auto picture = file ("room-correlation.png");
    const auto bed = run ({ "--report", "--layout", "5.1", "--source", "C", "--tail", "1", "--quiet", "--out",
                            file ("room.wav").getFullPathName() });
    ASSERT_EQ (bed.exitCode, 0) << bed.output;
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 900);
    EXPECT_EQ (image.getHeight(), 1000);

    // One reverb speaker: no pair to correlate.
    const auto mono = run ({ "--report", "--layout", "mono", "--tail", "1", "--quiet", "--out", file ("room.wav").getFullPathName() });
    ASSERT_EQ (mono.exitCode, 0) << mono.output;
    EXPECT_TRUE (file ("room.png").existsAsFile());
    EXPECT_FALSE (picture.exists());
}

// The timing line scripts read: every field present and consistent, the audio length and block
// count exact, and without --out nothing written.
TEST_F (RenderCli, TimingPrintsOneParseableLineAndWritesNothingWithoutOut)
{
    const auto outcome = run ({ "--noise", "1", "--tail", "0.5", "--layout", "7.1.4", "--block", "100", "--quiet", "--timing" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;
    const auto line = outcome.output.trim();
    ASSERT_EQ (line.indexOfChar ('\n'), -1) << line;
    ASSERT_TRUE (line.startsWith ("timing: ")) << line;

    juce::StringPairArray fields;
    for (const auto& field : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("timing: ", false, false), " ", ""))
        fields.set (field.upToFirstOccurrenceOf ("=", false, false), field.fromFirstOccurrenceOf ("=", false, false));

    EXPECT_EQ (fields["audio_seconds"], "1.500000");
    EXPECT_EQ (fields["blocks"], "720") << "72000 samples in blocks of 100";
    EXPECT_EQ (fields["block_size"], "100");
    const double cpu = fields["cpu_seconds"].getDoubleValue();
    const double factor = fields["realtime_factor"].getDoubleValue();
    ASSERT_GT (cpu, 0.0);
    EXPECT_NEAR (factor, 1.5 / cpu, 0.001 + 1.0e-3 * factor);
    EXPECT_EQ (leftovers ({}), juce::StringArray());
}

// Any preset by name, the user's own among them, and the list of everything that can be loaded.
TEST_F (RenderCli, TakesLibraryAndUserPresetsAndListsThemAll)
{
    auto mine = factoryPresets()[1].settings;
    mine.masterReverbTime = 0.4f;
    for (auto& zone : mine.zones)
        zone.decay = 0.4f;
    ASSERT_EQ (presetfiles::save (dir, "Tiny Booth", "Rooms", mine, false), presetfiles::SaveResult::saved);
    ASSERT_TRUE (dir.getChildFile ("broken.orielpreset").replaceWithText ("<ORIELVAULTPRESET format=\"7\"/>"));

    const auto listed = run ({ "--list-presets", "--preset-folder", dir.getFullPathName() });
    EXPECT_EQ (listed.exitCode, 0);
    const auto lines = listed.output.removeCharacters ("\r"); // Windows ends lines with CR LF
    EXPECT_TRUE (lines.contains ("Factory\tClassic Concert Hall\tfactory\n"));
    EXPECT_TRUE (lines.contains ("Rooms\tTiny Booth\tuser\n"));
    for (const auto& preset : libraryPresets())
        EXPECT_TRUE (lines.contains (juce::String (preset.category) + "\t" + preset.name + "\tlibrary\n")) << preset.name;
    EXPECT_TRUE (lines.contains ("broken.orielpreset': unknown format version"));

    const auto out = file ("booth.wav");
    const auto rendered = run ({ "--report", "--layout", "7.1.4", "--preset", "tiny booth", "--preset-folder", dir.getFullPathName(),
                                 "--quiet", "--out", out.getFullPathName() });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    const auto json = juce::JSON::parse (file ("booth.json"));
    EXPECT_EQ (json["preset"].toString(), "Tiny Booth");
    ASSERT_EQ (json["zones"].size(), 4);
    for (int z = 0; z < 4; ++z)
        EXPECT_NEAR ((double) json["zones"][z]["decaySettingSeconds"], 0.4, 1e-6) << z;
}
