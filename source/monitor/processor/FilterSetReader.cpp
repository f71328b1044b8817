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

/** The silent set of a name without filters for this order and rate. */
PreparedFilterSet silentSet (const Request& request)
{
    PreparedFilterSet set;
    set.tag = request.tag;
    set.sampleRate = request.sampleRate;
    set.loadedFromFile = 0;

    const auto count = juce::jmin (request.numEngines, (request.tag.order + 1) * (request.tag.order + 1));

    for (int i = 0; i < count; ++i)
    {
        juce::AudioBuffer<float> filter (1, 10);
        filter.clear();
        set.filters.push_back (std::move (filter));
    }

    return set;
}

PreparedFilterSet fromChannels (const Request& request, const juce::AudioBuffer<float>& channels)
{
    PreparedFilterSet set;
    set.tag = request.tag;
    set.sampleRate = request.sampleRate;
    set.loadedFromFile = 1;

    // Extra channels of a file address no engine and no channel of this order.
    const auto count = juce::jmin (channels.getNumChannels(), (request.tag.order + 1) * (request.tag.order + 1), request.numEngines);

    for (int i = 0; i < count; ++i)
    {
        juce::AudioBuffer<float> filter (1, channels.getNumSamples());
        filter.copyFrom (0, 0, channels, i, 0, channels.getNumSamples());
        set.filters.push_back (std::move (filter));
    }

    return set;
}
} // namespace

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

PreparedFilterSet read (const Request& request)
{
    if (request.tag.sampleRate == 0)
    {
        PreparedFilterSet set;
        set.tag = request.tag;
        set.sampleRate = request.sampleRate;

        for (int j = 0; j < request.numEngines; ++j)
        {
            juce::AudioBuffer<float> filter (1, 1);
            filter.setSample (0, 0, j == 0 ? 1.0f : 0.0f);
            set.filters.push_back (std::move (filter));
        }

        return set;
    }

    if (request.setName == request.builtInName)
    {
        const auto channels = readBuiltIn (request.tag.order, request.tag.sampleRate);
        return channels.getNumChannels() > 0 ? fromChannels (request, channels) : silentSet (request);
    }

    const auto file = vqk::hrtf::filterSetFile (request.hrtfsFolder, request.setName, request.tag.order, request.tag.sampleRate);

    if (file == juce::File() || ! file.existsAsFile())
        return silentSet (request);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // A file that no reader accepts, or whose size makes no sense for a filter, is no set.
    if (reader == nullptr || ! isUsable (*reader))
        return silentSet (request);

    const auto channels = readWhole (*reader);
    return channels.getNumChannels() > 0 ? fromChannels (request, channels) : silentSet (request);
}
} // namespace filterSetReader
