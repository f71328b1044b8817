/*
 * Computes left-ear decoder filters from a SOFA file, held in memory for every supported rate and
 * order. designFilterSets first plans the directions, then loads the file once per rate through
 * loadAtRate and lets designOrder build all orders from that load. The one interpolator is shared
 * by these steps, so its rate and filter length are those of the latest load, and designOrder must
 * run before the next one. The first failure or cancellation ends the run and empties the output.
 */
#include "FilterSetDesigner.h"
#include "ConversionResult.h"
#include "DecodeMatrices.h"
#include "FilterSetNaming.h"
#include "OrderWeighting.h"
#include "SofaHrirInterpolator.h"
#include "SpeakerLayouts.h"
#include "SphericalHarmonics.h"

#include <algorithm>
#include <cmath>

namespace vqk::hrtf
{
namespace
{
    int loadAtRate (SofaHrirInterpolator& interpolator, const juce::String& sofaPath, int sampleRateHz,
                    const std::function<bool()>& shouldCancel)
    {
        // The settings go in before the load, which is to work at this rate and ask this callback.
        interpolator.sampleRate = sampleRateHz;
        interpolator.blockSize = 1024;
        interpolator.shouldCancel = shouldCancel;

        // An interpolator that already holds a set, from the previous rate or from the caller,
        // takes the reload path.
        const auto result = interpolator.isLoaded() ? interpolator.reload (sofaPath)
                                                    : interpolator.load (sofaPath);
        // The interpolator belongs to the caller and outlives this call, so it must not keep a
        // callback whose captures may be gone by then.
        interpolator.shouldCancel = nullptr;

        switch (result)
        {
            case SofaHrirInterpolator::loaded:
                // A result of loaded is not enough: the interpolator must also report that it
                // holds a set.
                return interpolator.isLoaded() ? conversionSucceeded : sofaLoadFailed;

            case SofaHrirInterpolator::loadCancelled:
                return conversionCancelled;

            case SofaHrirInterpolator::setTooLarge:
                return setTooLarge;

            case SofaHrirInterpolator::unusableData:
            case SofaHrirInterpolator::directionsDoNotSurround:
                return setNotConvertible;

            default:
                return sofaLoadFailed;
        }
    }

    int designOrder (SofaHrirInterpolator& interpolator, int order, int sampleRateHz,
                     std::vector<float>& response, std::vector<float>& scratch, DecoderFilterSet& set)
    {
        const auto layout = speakerLayout (order);
        const auto& decoder = decodeMatrix (order);
        const auto numChannels = numAmbisonicChannels (order);
        const auto length = (size_t) interpolator.getFilterLength();

        // The filters start at zero because each loudspeaker's share is added to them in turn.
        std::vector<std::vector<float>> filters ((size_t) numChannels, std::vector<float> (length, 0.0f));

        for (size_t k = 0; k < layout.numSpeakers; ++k)
        {
            interpolator.setSourceDirection ((float) layout.directions[k].azimuthDegrees,
                                             (float) layout.directions[k].elevationDegrees, 0);

            if (! interpolator.readLeftResponse (response.data(), scratch))
                return setNotConvertible;

            // Channel c gathers response times gain over all loudspeakers. If two loudspeakers
            // have the samples 0.4 and 0.8 and the gains 0.5 and 0.25, that sample of the filter
            // becomes 0.2 + 0.2 = 0.4.
            for (int c = 0; c < numChannels; ++c)
            {
                const auto gain = decoder.gain ((int) k, c);
                auto& filter = filters[(size_t) c];

                for (size_t j = 0; j < length; ++j)
                    filter[j] += response[j] * gain;
            }
        }

        weightFilterSet (filters, (float) sampleRateHz, order);

        set.order = order;
        set.sampleRateHz = sampleRateHz;
        set.filters.setSize (numChannels, (int) length);

        for (int c = 0; c < numChannels; ++c)
        {
            // Checked after summing and weighting, so that a value which overflowed or became NaN
            // in either step is caught too. The half-filled set is then dropped by the caller.
            for (size_t j = 0; j < length; ++j)
                if (! std::isfinite (filters[(size_t) c][j]))
                    return setNotConvertible;

            set.filters.copyFrom (c, 0, filters[(size_t) c].data(), (int) length);
        }

        return conversionSucceeded;
    }
}

int designFilterSets (SofaHrirInterpolator& interpolator, const juce::String& sofaPath,
                      const std::function<bool()>& shouldCancel, std::vector<DecoderFilterSet>& sets)
{
    sets.clear();
    // Calling an empty std::function would throw, so a missing callback counts as not cancelled.
    auto cancelled = [&shouldCancel] { return shouldCancel != nullptr && shouldCancel(); };
    auto fail = [&sets] (int result) { sets.clear(); return result; };

    // Only the layouts' directions are ever asked for; every size is checked at the highest
    // rate by the first load.
    interpolator.highestSampleRate = *std::max_element (supportedSampleRates.begin(), supportedSampleRates.end());
    // The list is appended to below, so directions from an earlier run must go first.
    interpolator.plannedDirections.clear();

    for (int order = minFilterSetOrder; order <= maxFilterSetOrder; ++order)
    {
        const auto layout = speakerLayout (order);

        // The float conversion is the same as in designOrder, so the directions asked for there
        // equal the ones planned here.
        for (size_t k = 0; k < layout.numSpeakers; ++k)
            interpolator.plannedDirections.push_back ({ (float) layout.directions[k].azimuthDegrees,
                                                        (float) layout.directions[k].elevationDegrees });
    }

    for (const auto rate : supportedSampleRates)
    {
        if (cancelled())
            return fail (conversionCancelled);

        const auto loadResult = loadAtRate (interpolator, sofaPath, rate, shouldCancel);

        if (loadResult != conversionSucceeded)
            return fail (loadResult);

        // The weighting's biquads need two samples at least.
        if (interpolator.getFilterLength() < 2)
            return fail (setNotConvertible);

        // Sized anew for each rate, since the filter length can change with every load;
        // designOrder writes and reads that many samples.
        std::vector<float> response ((size_t) interpolator.getFilterLength());
        std::vector<float> scratch;

        for (int order = minFilterSetOrder; order <= maxFilterSetOrder; ++order)
        {
            if (cancelled())
                return fail (conversionCancelled);

            DecoderFilterSet set;
            const auto result = designOrder (interpolator, order, rate, response, scratch, set);

            if (result != conversionSucceeded)
                return fail (result);

            sets.push_back (std::move (set));
        }
    }

    return conversionSucceeded;
}

float peakMagnitude (const std::vector<DecoderFilterSet>& sets) noexcept
{
    // Stays 0 when there are no sets or when every filter is silent.
    float peak = 0.0f;

    for (const auto& set : sets)
        for (int c = 0; c < set.filters.getNumChannels(); ++c)
            peak = std::max (peak, set.filters.getMagnitude (c, 0, set.filters.getNumSamples()));

    return peak;
}
}
