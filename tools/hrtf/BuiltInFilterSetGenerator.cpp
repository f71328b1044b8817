// Makes the built-in binaural filter set from a measured SOFA set (the MIT KEMAR set that
// Debian's libmysofa ships): the conversion's decoding and order weighting at every supported
// rate and order 1 to 10, cut to 256 frames. The onset delay that all filters of one rate
// share is removed first, so the frames hold the response rather than leading silence, and
// the end of each filter is faded out. Orders 1 to 7 are written as 24-bit PCM with a plain
// 44-byte header; orders 8 to 10 as 32-bit float with "fact" and "PEAK" chunks.
//
// Usage: vqk_builtin_filter_set_generator <SOFA file> <output folder>

#include <FilterSetDesigner.h>
#include <FilterSetFileWriter.h>
#include <FilterSetNaming.h>
#include <SofaFilterSetConversion.h>
#include <SofaHrirInterpolator.h>

#include <cmath>
#include <cstdint>
#include <iostream>

namespace
{
    constexpr int builtInLength = 256;
    constexpr int firstFloatOrder = 8;

    // Onset: the first sample of any filter of a rate that reaches 30 dB below that rate's
    // largest value, less a lead of 0.1 ms. What comes before it is the low pre-ringing of the
    // resampler and the phase interpolation, which would take a good part of the 256 frames
    // at the high rates (they hold only 1.3 ms at 192 kHz).
    constexpr float onsetThresholdRelative = 0.0316f;
    constexpr double onsetLeadSeconds = 0.0001;

    int fadeLength (int sampleRateHz) noexcept
    {
        return sampleRateHz > 48000 ? 64 : 32;
    }

    void put32 (juce::MemoryOutputStream& out, std::uint32_t value) { out.writeInt ((int) value); }
    void put16 (juce::MemoryOutputStream& out, std::uint16_t value) { out.writeShort ((short) value); }
    void putTag (juce::MemoryOutputStream& out, const char* tag) { out.write (tag, 4); }

    void putFormatChunk (juce::MemoryOutputStream& out, std::uint16_t format, int numChannels,
                         int sampleRateHz, int bytesPerSample)
    {
        putTag (out, "fmt ");
        put32 (out, 16);
        put16 (out, format);
        put16 (out, (std::uint16_t) numChannels);
        put32 (out, (std::uint32_t) sampleRateHz);
        put32 (out, (std::uint32_t) (sampleRateHz * numChannels * bytesPerSample));
        put16 (out, (std::uint16_t) (numChannels * bytesPerSample));
        put16 (out, (std::uint16_t) (8 * bytesPerSample));
    }

    juce::MemoryBlock pcm24File (const juce::AudioBuffer<float>& filters, int sampleRateHz)
    {
        const auto numChannels = filters.getNumChannels(), numFrames = filters.getNumSamples();
        const auto dataSize = (std::uint32_t) (numChannels * numFrames * 3);

        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        putTag (out, "RIFF");
        put32 (out, 36 + dataSize);
        putTag (out, "WAVE");
        putFormatChunk (out, 1, numChannels, sampleRateHz, 3);
        putTag (out, "data");
        put32 (out, dataSize);

        for (int i = 0; i < numFrames; ++i)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const auto scaled = std::round ((double) filters.getSample (c, i) * 8388608.0);
                const auto value = (std::int32_t) juce::jlimit (-8388608.0, 8388607.0, scaled);

                for (int b = 0; b < 3; ++b)
                    out.writeByte ((char) ((value >> (8 * b)) & 0xff));
            }
        }

        out.flush();
        return block;
    }

    juce::MemoryBlock float32File (const juce::AudioBuffer<float>& filters, int sampleRateHz)
    {
        const auto numChannels = filters.getNumChannels(), numFrames = filters.getNumSamples();
        const auto dataSize = (std::uint32_t) (numChannels * numFrames * 4);
        const auto peakSize = (std::uint32_t) (8 + 8 * numChannels);

        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        putTag (out, "RIFF");
        put32 (out, 4 + 24 + 12 + (8 + peakSize) + 8 + dataSize);
        putTag (out, "WAVE");
        putFormatChunk (out, 3, numChannels, sampleRateHz, 4);

        putTag (out, "fact");
        put32 (out, 4);
        put32 (out, (std::uint32_t) numFrames);

        putTag (out, "PEAK");
        put32 (out, peakSize);
        put32 (out, 1);   // version
        put32 (out, 0);   // time stamp

        for (int c = 0; c < numChannels; ++c)
        {
            int position = 0;
            float peak = 0.0f;

            for (int i = 0; i < numFrames; ++i)
            {
                if (std::abs (filters.getSample (c, i)) > peak)
                {
                    peak = std::abs (filters.getSample (c, i));
                    position = i;
                }
            }

            out.writeFloat (peak);
            put32 (out, (std::uint32_t) position);
        }

        putTag (out, "data");
        put32 (out, dataSize);

        for (int i = 0; i < numFrames; ++i)
            for (int c = 0; c < numChannels; ++c)
                out.writeFloat (filters.getSample (c, i));

        out.flush();
        return block;
    }

    /** The onset shared by all filters of the sets (all of one rate). */
    int sharedOnset (const std::vector<vqk::hrtf::DecoderFilterSet>& sets, int sampleRateHz)
    {
        const auto threshold = vqk::hrtf::peakMagnitude (sets) * onsetThresholdRelative;
        int onset = std::numeric_limits<int>::max();

        for (const auto& set : sets)
        {
            for (int c = 0; c < set.filters.getNumChannels(); ++c)
            {
                const auto* samples = set.filters.getReadPointer (c);

                for (int i = 0; i < set.filters.getNumSamples() && i < onset; ++i)
                {
                    if (std::abs (samples[i]) >= threshold)
                    {
                        onset = i;
                        break;
                    }
                }
            }
        }

        const auto lead = (int) std::lround (onsetLeadSeconds * sampleRateHz);
        return onset == std::numeric_limits<int>::max() ? 0 : std::max (0, onset - lead);
    }

    juce::AudioBuffer<float> cutAndFade (const juce::AudioBuffer<float>& filters, int start, int sampleRateHz)
    {
        juce::AudioBuffer<float> result (filters.getNumChannels(), builtInLength);
        result.clear();
        const auto available = juce::jlimit (0, builtInLength, filters.getNumSamples() - start);

        for (int c = 0; c < filters.getNumChannels(); ++c)
            result.copyFrom (c, 0, filters, c, start, available);

        const auto fade = fadeLength (sampleRateHz);

        for (int i = 0; i < fade; ++i)
        {
            // Half a raised cosine from 1 down to (almost) 0 over the last frames.
            const auto gain = (float) (0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * (i + 1) / (fade + 1))));

            for (int c = 0; c < result.getNumChannels(); ++c)
                result.setSample (c, builtInLength - fade + i, result.getSample (c, builtInLength - fade + i) * gain);
        }

        return result;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vqk_builtin_filter_set_generator <SOFA file> <output folder>\n";
        return 2;
    }

    const auto sofaPath = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])).getFullPathName();
    const auto outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));

    SofaHrirInterpolator interpolator (44100.0);
    std::vector<vqk::hrtf::DecoderFilterSet> sets;
    const auto result = vqk::hrtf::designFilterSets (interpolator, sofaPath, {}, sets);

    if (result != vqk::hrtf::conversionSucceeded)
    {
        std::cerr << "vqk_builtin_filter_set_generator: cannot convert " << sofaPath << " (result " << result << ")\n";
        return 1;
    }

    std::vector<vqk::hrtf::DecoderFilterSet> cut;

    for (const auto rate : vqk::hrtf::supportedSampleRates)
    {
        std::vector<vqk::hrtf::DecoderFilterSet> ofRate;

        for (auto& set : sets)
            if (set.sampleRateHz == rate)
                ofRate.push_back (std::move (set));

        const auto onset = sharedOnset (ofRate, rate);

        for (const auto& set : ofRate)
            cut.push_back ({ set.order, rate, cutAndFade (set.filters, onset, rate) });
    }

    // One factor for the whole set keeps the levels of all orders and rates together.
    const auto peak = vqk::hrtf::peakMagnitude (cut);
    const auto gain = peak > vqk::hrtf::maxPcm24Sample ? vqk::hrtf::maxPcm24Sample / peak : 1.0f;

    if (! outputFolder.createDirectory().wasOk())
    {
        std::cerr << "vqk_builtin_filter_set_generator: cannot create " << outputFolder.getFullPathName() << "\n";
        return 1;
    }

    for (auto& set : cut)
    {
        set.filters.applyGain (gain);
        const auto data = set.order < firstFloatOrder ? pcm24File (set.filters, set.sampleRateHz)
                                                      : float32File (set.filters, set.sampleRateHz);
        const auto file = outputFolder.getChildFile (vqk::hrtf::builtInFilterSetFileName (set.order, set.sampleRateHz));

        if (! vqk::hrtf::replaceFileContents (file, data.getData(), data.getSize()))
        {
            std::cerr << "vqk_builtin_filter_set_generator: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    std::cout << "built-in filter set: " << cut.size() << " files, gain " << gain << "\n";
    return 0;
}
