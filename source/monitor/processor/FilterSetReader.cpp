#include "FilterSetReader.h"

#include "BuiltInFilterSets.h"
#include "FilterSetNaming.h"

namespace filterSetReader
{
namespace
{
juce::AudioBuffer<float> readWhole (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, (int) reader.lengthInSamples);

    if (! reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        return {};

    return buffer;
}

bool isUsable (const juce::AudioFormatReader& reader)
{
    return reader.numChannels > 0
        && reader.lengthInSamples > 0
        && reader.sampleRate > 0.0
        && (double) reader.lengthInSamples <= reader.sampleRate * maxFilterSeconds;
}

int numOrderChannels (const Request& request)
{
    return juce::jmin (request.numChannels, (request.tag.order + 1) * (request.tag.order + 1));
}

Contents fromChannels (const Request& request, juce::AudioBuffer<float> channels)
{
    // Extra channels of a file address no renderer channel and no channel of this order.
    channels.setSize (juce::jmin (channels.getNumChannels(), numOrderChannels (request)), channels.getNumSamples(), true);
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

    if (reader == nullptr || ! isUsable (*reader))
        return {};

    return readWhole (*reader);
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
        return channels.getNumChannels() > 0 ? fromChannels (request, std::move (channels)) : notFound (request);
    }

    const auto file = vqk::hrtf::filterSetFile (request.hrtfsFolder, request.setName, request.tag.order, request.tag.sampleRate);

    if (file == juce::File() || ! file.existsAsFile())
        return notFound (request);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // A file that no reader accepts, or whose size makes no sense for a filter, is no set.
    if (reader == nullptr || ! isUsable (*reader))
        return notFound (request);

    auto channels = readWhole (*reader);
    return channels.getNumChannels() > 0 ? fromChannels (request, std::move (channels)) : notFound (request);
}
} // namespace filterSetReader
