#pragma once

#include "ConvolutionSet.h"

#include <cstdint>

/** Which filter set a load is for: the set name (by the generation of the processor's name
    field), the ambisonic order and the sample rate (0 for a rate without filter sets). */
struct FilterSetTag
{
    std::uint32_t nameGeneration = 0;
    int order = 0;
    int sampleRate = 0;

    std::uint64_t pack() const noexcept
    {
        return ((std::uint64_t) (nameGeneration & 0xffffffu) << 40) | ((std::uint64_t) (order & 0xff) << 32) | (std::uint32_t) sampleRate;
    }

    bool operator== (const FilterSetTag& other) const noexcept { return pack() == other.pack(); }
    bool operator!= (const FilterSetTag& other) const noexcept { return ! operator== (other); }
};

/** A binaural filter set ready for the renderer: the spectra of its filters, and what it was
    read for. */
struct PreparedFilterSet final : ConvolutionSet
{
    PreparedFilterSet (const PartitionTransform& transform, const juce::AudioBuffer<float>& filters,
                       FilterSetTag setTag, int setLoadedFromFile)
        : ConvolutionSet (transform, filters), tag (setTag), loadedFromFile (setLoadedFromFile)
    {
    }

    const FilterSetTag tag;

    /** The value of hrtfLoadedFromFile after installing, or -1 to leave it as it is (the
        one-sample set of an unsupported rate). */
    const int loadedFromFile;
};
