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

    /** The tag as one word. Its two lowest bits are clear: a found record keeps its flags
        there. */
    constexpr std::uint64_t pack() const noexcept
    {
        return ((std::uint64_t) (nameGeneration & 0xffffffu) << 40) | ((std::uint64_t) (order & 0xff) << 32)
             | ((std::uint64_t) ((std::uint32_t) sampleRate & 0x3fffffffu) << 2);
    }

    bool operator== (const FilterSetTag& other) const noexcept { return pack() == other.pack(); }
    bool operator!= (const FilterSetTag& other) const noexcept { return ! operator== (other); }
};

/** What the processor reports about a filter set, whether it was looked for at a rate with
    filter sets and whether it was found, packed with the set's tag into one word: the report
    travels with its set from thread to thread, and is never read apart from it. */
namespace foundRecord
{
    constexpr std::uint64_t lookedUp = 1, found = 2, flags = lookedUp | found;

    /** No set: a tag that no set has (no order is 255), and neither flag. */
    constexpr std::uint64_t none = ~flags;

    constexpr std::uint64_t tagOf (std::uint64_t record) noexcept { return record & ~flags; }

    /** The record of a set read for tag. A set that tells nothing about being found
        (loadedFromFile -1, the set of a rate without filter sets) keeps the flags of the
        record it follows. */
    constexpr std::uint64_t of (const FilterSetTag& tag, int loadedFromFile, std::uint64_t previous) noexcept
    {
        return tag.pack() | (loadedFromFile < 0 ? (previous & flags) : (lookedUp | (loadedFromFile != 0 ? found : 0)));
    }
}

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

    /** 1 when the set was found, 0 when not, -1 when that says nothing (the one-sample set of
        an unsupported rate). */
    const int loadedFromFile;

    /** The set's found record, following the record of the set it replaces. */
    std::uint64_t record (std::uint64_t previous) const noexcept  { return foundRecord::of (tag, loadedFromFile, previous); }
};
