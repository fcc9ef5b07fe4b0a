#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The renderer reads whole files into memory: at most an hour at the highest rate it takes.
inline constexpr juce::int64 longestWavInputSamples = (juce::int64) 3600 * 384000;

// A reader for the WAV file in `stream`, or nothing when it is no WAV file the framework reads.
inline std::unique_ptr<juce::AudioFormatReader> openWav (std::unique_ptr<juce::InputStream> stream)
{
    // The reader owns the stream from here; when there is none, the stream is already deleted.
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
}

// Whether the header claims more audio than a file of `fileBytes` bytes can hold: a damaged or
// hostile header, for which the framework's reader would have memory set aside for all of it and
// read silence where the file ends.
inline bool claimsMoreThanItHolds (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8);
    return bytesPerFrame <= 0 || reader.lengthInSamples > fileBytes / bytesPerFrame;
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
