#pragma once

#include "GuardedXml.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <memory>

// The renderer reads whole files into memory: at most an hour at the highest rate it takes.
inline constexpr juce::int64 longestWavInputSamples = (juce::int64) 3600 * 384000;

// The most channels of any bed the plug-in takes.
inline constexpr int mostWavInputChannels = 16;

// What a RIFF or RF64 file's header says, before the framework's reader sees it.
struct WavHeader
{
    // Whether every chunk lies inside the file, as far as the header says: the framework's reader
    // sets memory aside for a chunk of metadata by the size the chunk claims before reading it,
    // so a file of a few bytes could claim gigabytes. (An RF64 file's data chunk gives its size
    // in the ds64 chunk.)
    bool chunksLieInside = true;
    // The channel count its format chunk gives (0 without one): the framework's reader works
    // through the speakers of every channel, which takes seconds for the tens of thousands a
    // damaged header can claim.
    int channels = 0;
    // Whether every chunk of XML metadata ("axml", "iXML") is text the plug-in's guarded reader
    // would parse: the framework's WAV reader parses them with its own XML parser, which steps
    // past the end of text that is not valid UTF-8.
    bool metadataIsSafeText = true;

    bool isDamaged() const noexcept { return ! chunksLieInside || ! metadataIsSafeText; }
};

// The header of the file in `in`, which is left at its start, where the framework's reader
// starts. Anything that is no RIFF file passes as it is: the framework refuses it.
inline WavHeader readWavHeader (juce::InputStream& in)
{
    struct Rewind
    {
        ~Rewind() { stream.setPosition (0); }
        juce::InputStream& stream;
    } rewind { in };

    WavHeader header;
    const auto total = in.getTotalLength();
    char id[4] {};
    if (total < 12 || ! in.setPosition (0) || in.read (id, 4) != 4)
        return header;
    const bool rf64 = std::memcmp (id, "RF64", 4) == 0;
    if (! rf64 && std::memcmp (id, "RIFF", 4) != 0)
        return header;

    juce::int64 dataSizeFromDs64 = -1;
    for (juce::int64 position = 12; position + 8 <= total;)
    {
        in.setPosition (position);
        in.read (id, 4);
        juce::int64 length = (juce::uint32) in.readInt();
        if (rf64 && std::memcmp (id, "ds64", 4) == 0 && length >= 28 && position + 8 + 28 <= total)
        {
            in.skipNextBytes (8); // the RIFF size
            dataSizeFromDs64 = in.readInt64();
        }
        if (std::memcmp (id, "fmt ", 4) == 0 && length >= 4 && position + 8 + 4 <= total)
        {
            in.skipNextBytes (2); // the format tag
            header.channels = (juce::uint16) in.readShort();
        }
        if (rf64 && std::memcmp (id, "data", 4) == 0 && length == 0xffffffff)
            length = dataSizeFromDs64;
        if (length < 0 || length > total - position - 8)
        {
            header.chunksLieInside = false;
            return header;
        }
        if (std::memcmp (id, "axml", 4) == 0 || std::memcmp (id, "iXML", 4) == 0)
        {
            juce::MemoryBlock text;
            in.setPosition (position + 8);
            in.readIntoMemoryBlock (text, (ssize_t) length);
            if (length > 0 && guardedxml::checkText (text.getData(), text.getSize()) != guardedxml::TextCheck::passed)
            {
                header.metadataIsSafeText = false;
                return header;
            }
        }
        position += 8 + length + (length & 1);
    }
    return header;
}

// A reader for the WAV file in `stream`, or nothing when it is no WAV file the framework reads.
// No reader is made for a damaged file (see WavHeader), nor for one of more than
// mostWavInputChannels channels; `header`, when given, says which.
inline std::unique_ptr<juce::AudioFormatReader> openWav (std::unique_ptr<juce::InputStream> stream, WavHeader* header = nullptr)
{
    const auto read = readWavHeader (*stream);
    if (header != nullptr)
        *header = read;
    if (read.isDamaged() || read.channels > mostWavInputChannels)
        return {};
    // The reader owns the stream from here; when there is none, the stream is already deleted.
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
}

// Whether the header claims more audio than a file of `fileBytes` bytes can hold, or a length
// below zero (an RF64 file's 64-bit data size, taken as signed): a damaged or hostile header, for
// which the framework's reader would have memory set aside for all of it and read silence where
// the file ends.
inline bool claimsMoreThanItHolds (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8);
    return bytesPerFrame <= 0 || reader.lengthInSamples < 0 || reader.lengthInSamples > fileBytes / bytesPerFrame;
}

// Every sample the reader has, into `audio` (sized to fit). False when the audio cannot be read.
inline bool readWholeWav (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& audio)
{
    audio.setSize ((int) reader.numChannels, (int) reader.lengthInSamples);
    return reader.read (&audio, 0, (int) reader.lengthInSamples, 0, true, true);
}

// Writes audio to a 32-bit float WAV file, replacing whatever the file held. A layout the format
// cannot describe, or one that does not match the audio's channel count, is written as discrete
// channels. False when the file cannot be opened or written.
inline bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                           const juce::AudioChannelSet& layout)
{
    juce::WavAudioFormat wav;
    const auto channels = wav.isChannelLayoutSupported (layout) && layout.size() == audio.getNumChannels()
                              ? layout
                              : juce::AudioChannelSet::discreteChannels (audio.getNumChannels());

    auto fileStream = file.createOutputStream();
    if (fileStream == nullptr || ! fileStream->setPosition (0) || fileStream->truncate().failed())
        return false;
    std::unique_ptr<juce::OutputStream> stream = std::move (fileStream);

#if JUCE_VERSION >= 0x080009
    // From 8.0.9 on the writer is made from options, and takes the stream out of the pointer
    // when it succeeds; the raw-pointer factory is deprecated. The sample format is named, since
    // 32 bits may also mean integers there.
    const auto options = juce::AudioFormatWriterOptions {}
                             .withSampleRate (sampleRate)
                             .withNumChannels (channels.size())
                             .withChannelLayout (channels)
                             .withBitsPerSample (32)
                             .withSampleFormat (juce::AudioFormatWriterOptions::SampleFormat::floatingPoint);
    const auto writer = wav.createWriterFor (stream, options);
#else
    // Here 32 bits always means floats; the writer owns the stream once it exists.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, channels, 32, {}, 0));
    if (writer != nullptr)
        stream.release();
#endif

    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
