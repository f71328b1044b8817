#include "FilterSetFileWriter.h"

namespace vqk::hrtf
{
bool replaceFileContents (const juce::File& file, const void* data, std::size_t numBytes)
{
    // Like File::replaceWithData, but a write that fails (a full disk) leaves the old file
    // in place instead of replacing it with a truncated one.
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);

        if (! stream.openedOk() || ! stream.write (data, numBytes))
            return false;

        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

juce::String longestTemporaryFileName (const juce::String& targetFileName)
{
    // juce::TemporaryFile (target, useHiddenFile) names its file "." + the target's name
    // without extension + "_temp" + a random int in hex, at most eight digits, + the
    // extension. Only when that name is taken does it add a number.
    const auto target = juce::File::createFileWithoutCheckingPath (targetFileName);
    return "." + target.getFileNameWithoutExtension() + "_temp" + "ffffffff" + target.getFileExtension();
}

bool writeFilterSetFile (const juce::File& file, const juce::AudioBuffer<float>& filters, int sampleRateHz)
{
    juce::MemoryBlock wavData;

    {
        auto* memoryStream = new juce::MemoryOutputStream (wavData, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (memoryStream, sampleRateHz,
                                    juce::AudioChannelSet::canonicalChannelSet (filters.getNumChannels()),
                                    24, {}, 0));

        if (writer == nullptr)
        {
            delete memoryStream;
            return false;
        }

        if (! writer->writeFromAudioSampleBuffer (filters, 0, filters.getNumSamples()))
            return false;
    }

    return replaceFileContents (file, wavData.getData(), wavData.getSize());
}
}
