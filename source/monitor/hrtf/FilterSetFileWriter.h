#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vqk::hrtf
{
    /** Writes the filters of one set as a 24-bit PCM WAV file with the framework's WAV writer
        (the canonical channel set for the channel count, the rate in the header). The data go
        to a temporary file beside the target, which then replaces the target in one step, so
        that a reader never sees a half-written file and no old data survive. Missing folders
        above the file are created. False when anything fails; the target is then unchanged. */
    bool writeFilterSetFile (const juce::File& file, const juce::AudioBuffer<float>& filters, int sampleRateHz);

    /** Replaces the file's contents with the given bytes through a temporary file in the same
        folder; creates missing folders. False when any step fails. */
    bool replaceFileContents (const juce::File& file, const void* data, std::size_t numBytes);

    /** The longest name that the temporary file of replaceFileContents (and so of
        writeFilterSetFile) can get for a target of this name, in a folder that holds no
        temporary file of that target already. */
    juce::String longestTemporaryFileName (const juce::String& targetFileName);
}
