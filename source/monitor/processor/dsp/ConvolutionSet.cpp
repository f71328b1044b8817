/*
 * Cuts each channel's filter into partitions, stores their spectra one after another in a single
 * array, and allocates a zeroed delay line as long as the longest filter needs. Both constructors
 * end in build(), which first lays out offsets and sizes and then transforms the taps.
 */
#include "ConvolutionSet.h"

#include <algorithm>

ConvolutionSet::ConvolutionSet (const PartitionTransform& transform, const Filter* filters, int channels)
    : numChannels (std::max (0, channels)),
      partitionSize (transform.getPartitionSize()),
      spectrumStride (transform.getSpectrumStride())
{
    build (transform, filters);
}

ConvolutionSet::ConvolutionSet (const PartitionTransform& transform, const juce::AudioBuffer<float>& filters)
    : numChannels (filters.getNumChannels()),
      partitionSize (transform.getPartitionSize()),
      spectrumStride (transform.getSpectrumStride())
{
    std::vector<Filter> views ((size_t) numChannels);

    for (int c = 0; c < numChannels; ++c)
        views[(size_t) c] = { filters.getReadPointer (c), filters.getNumSamples() };

    build (transform, views.data());
}

void ConvolutionSet::build (const PartitionTransform& transform, const Filter* filters)
{
    partitionsOf.resize ((size_t) numChannels);
    filterOffset.resize ((size_t) numChannels);

    const auto filterSpectrumSize = 2 * (size_t) spectrumStride;
    size_t total = 0;

    // A filter without taps has length 0, and is a unit impulse.
    auto lengthOf = [filters] (int c) { return filters[c].taps != nullptr ? std::max (0, filters[c].length) : 0; };

    for (int c = 0; c < numChannels; ++c)
    {
        const auto length = lengthOf (c);
        // Rounds up: 257 taps in partitions of 128 give (257 + 127) / 128 = 3, the last holding
        // one tap. The sum is formed in 64 bits so that a very long filter cannot overflow it, and
        // an empty filter still gets one partition for its impulse.
        partitionsOf[(size_t) c] = std::max (1, (int) (((long long) length + partitionSize - 1) / partitionSize));
        filterOffset[(size_t) c] = total;
        total += (size_t) partitionsOf[(size_t) c] * filterSpectrumSize;
        historyLength = std::max (historyLength, partitionsOf[(size_t) c]);
    }

    spectra.assign (total, 0.0f);
    // A failed allocation does not throw here; it leaves history empty, which isValid() reports.
    history = AlignedFloats ((size_t) numChannels * (size_t) historyLength * (size_t) spectrumStride);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto length = lengthOf (c);
        auto* spectrum = spectra.data() + filterOffset[(size_t) c];

        if (length == 0)
        {
            const float unitImpulse = 1.0f;
            transform.filterSpectrum (&unitImpulse, 1, spectrum, spectrum + spectrumStride);
            continue;
        }

        for (int k = 0; k < partitionsOf[(size_t) c]; ++k, spectrum += filterSpectrumSize)
        {
            const auto start = k * partitionSize;
            // The last partition may be short: it passes just the taps that are left, so nothing
            // is read past the end of the filter.
            transform.filterSpectrum (filters[c].taps + start, std::min (partitionSize, length - start), spectrum, spectrum + spectrumStride);
        }
    }
}

void ConvolutionSet::clearHistory() noexcept
{
    history.clear();
    historyHead = 0;
    // With the spectra zeroed, no channel has a past to render, so computeTail skips them all.
    liveChannels = 0;
}
