#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "FilterSet.h"
#include "FilterSetNaming.h"

/** Reads binaural filter sets: the built-in one from embedded data, stored ones from their
    WAV files. Never runs on the audio thread.

    A stored file is read only as far as its claims hold: every chunk must lie within the
    file, it has at most as many channels as the largest set, a rate that audio is sampled at,
    and no more frames than its data chunk holds and than one second at the processing rate.
    Of its channels only those that the order and the renderer have are read.
*/
namespace filterSetReader
{
    /** Longest filter accepted, in seconds at the processing rate. */
    constexpr double maxFilterSeconds = 1.0;

    /** Most channels a stored file may have: those of the largest set. */
    constexpr int maxFileChannels = (vqk::hrtf::maxFilterSetOrder + 1) * (vqk::hrtf::maxFilterSetOrder + 1);

    /** The header rates that a file may state (the loader does not use them otherwise). */
    constexpr double minHeaderRate = 1000.0, maxHeaderRate = 1.0e6;

    struct Request
    {
        FilterSetTag tag;
        juce::String setName;
        juce::String builtInName;
        juce::File hrtfsFolder;

        /** Number of renderer channels; no filter is made for a channel that does not exist. */
        int numChannels = 0;

        /** The processing rate. */
        double sampleRate = 0.0;
    };

    /** One filter per channel of the set, from channel 0, and the value of hrtfLoadedFromFile
        after installing it (-1 to leave that as it is). */
    struct Contents
    {
        juce::AudioBuffer<float> filters;
        int loadedFromFile = -1;
    };

    /** The set for the request. A rate without filter sets (tag.sampleRate 0) gives the
        one-sample set that lets channel 0 alone through; a name without a readable file of
        the right order and rate gives notFound. May throw std::bad_alloc. */
    Contents read (const Request&);

    /** Silent filters for the order's channels and loadedFromFile 0. */
    Contents notFound (const Request&);

    /** The embedded filters of the built-in set for an order and rate, (order + 1)^2
        channels of 256 samples; an empty buffer when there are none. */
    juce::AudioBuffer<float> readBuiltIn (int order, int sampleRate);
}
