#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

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

/** A filter set read for the channel engines, ready to be handed to them. */
struct PreparedFilterSet
{
    FilterSetTag tag;

    /** One mono filter per engine, from engine 0; engines beyond keep their filters. */
    std::vector<juce::AudioBuffer<float>> filters;

    /** The rate the filters are given at (the processing rate). */
    double sampleRate = 0.0;

    /** The value of hrtfLoadedFromFile after installing, or -1 to leave it as it is (the
        one-sample set of an unsupported rate). */
    int loadedFromFile = -1;
};
