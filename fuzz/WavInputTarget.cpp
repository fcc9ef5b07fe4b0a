// The renderer's input file (--in) as it reads it: the framework's WAV reader, the renderer's
// limits on what it takes, and every sample read into memory.
//
// Invariants beyond running cleanly under the sanitizers, and within libFuzzer's memory limit
// (the audio of a file it takes never needs more than four times the file's size):
// - a file the renderer takes has a channel count the plug-in takes and a positive rate;
// - the audio read has exactly the channels and length the file's header gives.

#include "FuzzSupport.h"

#include "HostedReverb.h"
#include "WavFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using fuzzsupport::require;
    fuzzsupport::initialiseFramework();

    // As the renderer opens it: a file whose chunks claim more than it holds is refused first.
    const auto reader = openWav (std::make_unique<juce::MemoryInputStream> (data, size, false));
    if (reader == nullptr || reader->lengthInSamples > longestWavInputSamples || claimsMoreThanItHolds (*reader, (juce::int64) size))
        return 0;
    if (channelSetForCount ((int) reader->numChannels).isDisabled())
        return 0;
    require (reader->sampleRate > 0.0, "a WAV file taken with a rate of " + juce::String (reader->sampleRate));

    juce::AudioBuffer<float> audio;
    if (! readWholeWav (*reader, audio))
        return 0;
    require (audio.getNumChannels() == (int) reader->numChannels && audio.getNumSamples() == (int) reader->lengthInSamples,
             "the audio read is not the size the header gives");
    return 0;
}
