#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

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
