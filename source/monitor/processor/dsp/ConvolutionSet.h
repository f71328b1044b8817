#pragma once

#include "PartitionTransform.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Filters in the form that MidSideConvolution renders them: each filter cut into
    partitions of B taps, each partition kept as its spectrum, and the delay line of input
    spectra that the partitions meet, one per channel.

    A set is built off the audio thread (it allocates, and may throw std::bad_alloc), then
    handed to one renderer, which alone uses and changes its delay line from then on. The
    delay line is where that renderer's forward transforms write, so it comes from FFTW's
    allocator; a set without one (memory ran out) is not valid and is never installed.
*/
class ConvolutionSet
{
public:
    /** The filter of one channel. A channel with no taps passes unchanged (a unit impulse). */
    struct Filter
    {
        const float* taps = nullptr;
        int length = 0;
    };

    ConvolutionSet (const PartitionTransform&, const Filter* filters, int numChannels);

    /** Channel c of the buffer is the filter of channel c. */
    ConvolutionSet (const PartitionTransform&, const juce::AudioBuffer<float>& filters);

    virtual ~ConvolutionSet() = default;

    bool isValid() const noexcept           { return ! history.isEmpty() || numChannels == 0; }

    int getNumChannels() const noexcept     { return numChannels; }
    int getPartitionSize() const noexcept   { return partitionSize; }

    /** Partitions of one channel's filter (at least 1). */
    int getNumPartitions (int channel) const noexcept   { return partitionsOf[(size_t) channel]; }

    /** The spectrum of one partition of a channel's filter, in the form that
        spectrum::multiplyAdd takes: the direct part, then the crossed part one spectrum
        stride later. */
    const float* getFilterSpectrum (int channel, int partition) const noexcept
    {
        return spectra.data() + filterOffset[(size_t) channel] + (size_t) partition * 2 * (size_t) spectrumStride;
    }

    //==============================================================================
    // The delay line, for the renderer that holds the set.

    /** The spectrum of one channel's input window partitionsAgo partitions before the
        newest (0), which is the partition in progress while one is. */
    float* getHistory (int channel, int partitionsAgo) noexcept
    {
        const auto slot = (historyHead + historyLength - partitionsAgo) % historyLength;
        return history.get() + ((size_t) channel * (size_t) historyLength + (size_t) slot) * (size_t) spectrumStride;
    }

    /** Makes the oldest spectrum the newest, to be overwritten. */
    void advanceHistory() noexcept          { historyHead = (historyHead + 1) % historyLength; }

    /** Spectra a delay line holds per channel: the longest filter's partitions. */
    int getHistoryLength() const noexcept   { return historyLength; }

    /** Channels from this one up have a silent delay line. */
    int liveChannels = 0;

    void clearHistory() noexcept;

private:
    void build (const PartitionTransform&, const Filter* filters);

    const int numChannels, partitionSize, spectrumStride;
    int historyLength = 1, historyHead = 0;
    std::vector<int> partitionsOf;
    std::vector<size_t> filterOffset;
    std::vector<float> spectra;
    AlignedFloats history;

    JUCE_DECLARE_NON_COPYABLE (ConvolutionSet)
};
