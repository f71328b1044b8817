#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "FilterSet.h"

/** Reads binaural filter sets: the built-in one from embedded data, stored ones from their
    WAV files. Never runs on the audio thread.
*/
namespace filterSetReader
{
    /** Longest stored filter accepted, in seconds at the file's rate. */
    constexpr double maxFilterSeconds = 1.0;

    struct Request
    {
        FilterSetTag tag;
        juce::String setName;
        juce::String builtInName;
        juce::File hrtfsFolder;

        /** Number of channel engines; no filter is made for an engine that does not exist. */
        int numEngines = 0;

        /** The processing rate, given to the engines with every filter. */
        double sampleRate = 0.0;
    };

    /** The set for the request. A rate without filter sets (tag.sampleRate 0) gives the
        one-sample set that lets channel 0 alone through; a name without a readable file of
        the right order and rate gives silent filters and loadedFromFile 0. */
    PreparedFilterSet read (const Request&);

    /** The embedded filters of the built-in set for an order and rate, (order + 1)^2
        channels of 256 samples; an empty buffer when there are none. */
    juce::AudioBuffer<float> readBuiltIn (int order, int sampleRate);
}
