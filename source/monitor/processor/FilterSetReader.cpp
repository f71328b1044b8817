#include "FilterSetReader.h"

#include "BuiltInFilterSets.h"
#include "FilterSetFolders.h"
#include "FilterSetNaming.h"

#include <cstring>

namespace filterSetReader
{
namespace
{
/** Whether the chunks of a RIFF WAVE stream all end within it, so that no length stated in
    the file can make the reader allocate or read more than the file holds. */
bool chunksFitTheFile (juce::InputStream& in)
{
    const auto size = in.getTotalLength();
    char id[4] = {};

    if (size < 12 || in.read (id, 4) != 4 || std::memcmp (id, "RIFF", 4) != 0)
        return false;

    const auto end = (juce::int64) (juce::uint32) in.readInt() + 8;

    if (in.read (id, 4) != 4 || std::memcmp (id, "WAVE", 4) != 0 || end > size)
        return false;

    for (juce::int64 position = 12; position + 8 <= end;)
    {
        if (! in.setPosition (position + 4))
            return false;

        const auto length = (juce::int64) (juce::uint32) in.readInt();
        position += 8 + length + (length & 1);

        // A missing pad byte after the last chunk is common and harmless.
        if (position > end + 1)
            return false;
    }

    return true;
}

bool isUsable (const juce::AudioFormatReader& reader, double processingRate, juce::int64 sourceSize)
{
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8);

    return reader.numChannels > 0
        && (int) reader.numChannels <= maxFileChannels
        && reader.sampleRate >= minHeaderRate
        && reader.sampleRate <= maxHeaderRate
        && reader.lengthInSamples > 0
        && (double) reader.lengthInSamples <= processingRate * maxFilterSeconds
        && bytesPerFrame > 0
        && reader.lengthInSamples <= sourceSize / bytesPerFrame;
}

/** The first numChannels channels, or an empty buffer when they cannot be read. */
juce::AudioBuffer<float> readChannels (juce::AudioFormatReader& reader, int numChannels)
{
    numChannels = juce::jmin (numChannels, (int) reader.numChannels);

    if (numChannels <= 0)
        return {};

    juce::AudioBuffer<float> buffer (numChannels, (int) reader.lengthInSamples);

    if (! reader.read (buffer.getArrayOfWritePointers(), numChannels, 0, buffer.getNumSamples()))
        return {};

    return buffer;
}

int numOrderChannels (const Request& request)
{
    return juce::jmin (request.numChannels, (request.tag.order + 1) * (request.tag.order + 1));
}

Contents found (juce::AudioBuffer<float> channels)
{
    return { std::move (channels), 1 };
}
} // namespace

Contents notFound (const Request& request)
{
    // Ten silent samples per channel.
    Contents contents { juce::AudioBuffer<float> (juce::jmax (0, numOrderChannels (request)), 10), 0 };
    contents.filters.clear();
    return contents;
}

juce::AudioBuffer<float> readBuiltIn (int order, int sampleRate)
{
    const auto* file = builtInFilterSets::find (vqk::hrtf::builtInFilterSetFileName (order, sampleRate).toRawUTF8());

    if (file == nullptr)
        return {};

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (file->data, file->size, false), true));

    if (reader == nullptr || ! isUsable (*reader, (double) sampleRate, (juce::int64) file->size))
        return {};

    return readChannels (*reader, (int) reader->numChannels);
}

Contents read (const Request& request)
{
    if (request.tag.sampleRate == 0)
    {
        Contents contents { juce::AudioBuffer<float> (juce::jmax (0, request.numChannels), 1), -1 };
        contents.filters.clear();

        if (request.numChannels > 0)
            contents.filters.setSample (0, 0, 1.0f);

        return contents;
    }

    if (request.setName == request.builtInName)
    {
        auto channels = readBuiltIn (request.tag.order, request.tag.sampleRate);

        if (channels.getNumChannels() == 0)
            return notFound (request);

        // Extra channels address no renderer channel and no channel of this order.
        channels.setSize (juce::jmin (channels.getNumChannels(), numOrderChannels (request)), channels.getNumSamples(), true);
        return found (std::move (channels));
    }

    const auto file = vqk::hrtf::filterSetFile (request.hrtfsFolder, request.setName, request.tag.order, request.tag.sampleRate);

    if (file == juce::File())
        return notFound (request);

    // One stream serves the check of the chunks and then the reader, from the start again.
    auto stream = vqk::hrtf::openStoredSetFile (request.hrtfsFolder, request.setName, file);

    if (stream == nullptr || ! chunksFitTheFile (*stream) || ! stream->setPosition (0))
        return notFound (request);

    const auto fileSize = stream->getTotalLength();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    // A file that no reader accepts, or whose sizes make no sense for a filter, is no set.
    if (reader == nullptr || ! isUsable (*reader, request.sampleRate, fileSize))
        return notFound (request);

    auto channels = readChannels (*reader, numOrderChannels (request));
    return channels.getNumChannels() > 0 ? found (std::move (channels)) : notFound (request);
}
} // namespace filterSetReader
