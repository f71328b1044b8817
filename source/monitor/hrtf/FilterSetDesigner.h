#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

class SofaHrirInterpolator;

namespace vqk::hrtf
{
    /** The decoder filters of one ambisonic order at one sample rate: one left-ear filter
        per ACN channel, all of the same length. */
    struct DecoderFilterSet
    {
        int order = 0;
        int sampleRateHz = 0;
        juce::AudioBuffer<float> filters;
    };

    /** Turns a SOFA file into decoder filters for every supported rate and for orders 1 to 10,
        in memory: per rate the file is (re)loaded at that rate, every loudspeaker of each
        order's layout gets its interpolated left-ear response, the responses are summed with
        the decoding gains into one filter per channel, and the filters get the order
        weighting.

        The interpolator is told the layouts' directions and the highest rate, so that each
        load keeps the spectra of the measurements those directions use and nothing else,
        and the first load refuses a set that would be too large at any rate.

        shouldCancel, when given, is asked during every load (after each of its long steps
        and between parts of the resampling and of the spectra) and before every order.
        Returns a ConversionResult; on success `sets` holds 50 sets, rate by rate and within
        a rate order by order, every value a finite number. On failure `sets` is empty.
    */
    int designFilterSets (SofaHrirInterpolator& interpolator, const juce::String& sofaPath,
                          const std::function<bool()>& shouldCancel, std::vector<DecoderFilterSet>& sets);

    /** The largest magnitude of any filter of the sets. */
    float peakMagnitude (const std::vector<DecoderFilterSet>& sets) noexcept;
}
