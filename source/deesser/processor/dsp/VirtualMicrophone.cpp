/*
 * Turns ambisonic channels into one mono beam by adding each channel into the output with its own
 * gain. processBeam limits the focus, has setFocusOrder refresh the per-order weights and then
 * computeCoefficients the per-channel factors; that order matters, because the factors are divided
 * by the energy of the new weights. A channel's gain is weight times factor, ramped from the same
 * product of the previous block. This history lives in the object, so one instance serves one
 * stream of consecutive blocks, and steerBeam moves it without audio.
 */
#include "VirtualMicrophone.h"

#include <boost/math/special_functions/legendre.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
    // Boost reports domain and range errors by throwing with its default policy; the
    // microphone must never throw, so every error is ignored and the value checked instead.
    using NoThrowPolicy = boost::math::policies::policy<
        boost::math::policies::domain_error<boost::math::policies::ignore_error>,
        boost::math::policies::pole_error<boost::math::policies::ignore_error>,
        boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
        boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
        boost::math::policies::denorm_error<boost::math::policies::ignore_error>,
        boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
        boost::math::policies::rounding_error<boost::math::policies::ignore_error>,
        boost::math::policies::indeterminate_result_error<boost::math::policies::ignore_error>>;

    int channelCount (int order) noexcept
    {
        return (order + 1) * (order + 1);
    }

    int orderOfChannel (int channel) noexcept
    {
        // Order n covers channels n² to (n + 1)² - 1: channels 1 to 3 give 1, channel 4 gives 2.
        // The root of a perfect square is exact in double, so floor does not slip to the order
        // below.
        return (int) std::floor (std::sqrt ((double) channel));
    }

    float toRadians (float degrees) noexcept
    {
        return (degrees * 3.1415927f) / 180.0f;
    }

    float finiteOrZero (float value) noexcept
    {
        return std::isfinite (value) ? value : 0.0f;
    }

    /** The tolerance under which a gain change counts as no change and is not ramped. */
    bool gainsAreEqual (float a, float b) noexcept
    {
        // The absolute bound settles pairs at or near 0, where the relative bound vanishes; the
        // relative one absorbs rounding between larger gains.
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
    }

    /** Adds gain × source into destination, the gain moving linearly from startGain
        (first sample) towards endGain (reached at the sample after the last). */
    void addWithRamp (float* destination, const float* source, int numSamples,
                      float startGain, float endGain) noexcept
    {
        if (gainsAreEqual (startGain, endGain))
        {
            if (startGain != 0.0f)
                juce::FloatVectorOperations::addWithMultiply (destination, source, startGain, numSamples);

            return;
        }

        // Dividing by numSamples rather than numSamples - 1 leaves the end gain to the next
        // block's first sample: 0 to 1 over 4 samples plays 0, 0.25, 0.5, 0.75. Callers must pass
        // at least one sample.
        const auto increment = (endGain - startGain) / (float) numSamples;
        auto gain = startGain;

        for (int t = 0; t < numSamples; ++t)
        {
            destination[t] += gain * source[t];
            gain += increment;
        }
    }
}

VirtualMicrophone::VirtualMicrophone (int order)
    : maxOrder (juce::jlimit (0, largestSupportedOrder, order))
{
    const auto numChannels = (size_t) channelCount (maxOrder);
    const auto numOrders = (size_t) maxOrder + 1;

    // With weights and coefficients at 0, a first processBeam without a prior steerBeam fades in
    // from silence.
    weights.assign (numOrders, 0.0f);
    previousCoefficients.assign (numChannels, 0.0f);
    previousWeights.assign (numOrders, 0.0f);
    referenceCoefficients.reserve (numChannels);
    coefficients.assign (numChannels, 0.0f);
    expandedWeights.assign (numChannels, 0.0f);
    referenceScratch.assign (numChannels, 0.0f);
    inPhaseHigh.assign (numOrders, 0.0f);
    inPhaseLow.assign (numOrders, 0.0f);

    // One direction is enough: the squared N3D harmonics of order n sum to 2n + 1 wherever the
    // beam looks, so this set is never recomputed.
    evaluateRealSphericalHarmonics (0.0f, 0.0f, maxOrder, referenceCoefficients);
    scaleToN3D (referenceCoefficients, maxOrder);
    // limitFocus never returns a negative value, so the first setFocusOrder is sure to compute.
    lastFocus = -1.0f;
}

int64_t VirtualMicrophone::factorial (int a) noexcept
{
    constexpr int largestExact = 20;

    // 21! exceeds the signed 64-bit range. At order 9 the normalisation needs at most 18! and the
    // in-phase weights 19!, so neither saturates.
    if (a > largestExact)
        return std::numeric_limits<int64_t>::max();

    int64_t result = 1;

    for (int i = 2; i <= a; ++i)
        result *= i;

    return result;
}

float VirtualMicrophone::sn3dNormalisation (int n, int a) noexcept
{
    if (a == 0)
        return 1.0f;

    return (float) std::sqrt (2.0 * (double) factorial (n - a) / (double) factorial (n + a));
}

float VirtualMicrophone::associatedLegendre (int n, int a, float elevationRadians) noexcept
{
    const auto x = std::sin (elevationRadians);
    const auto withPhase = boost::math::legendre_p (n, a, x, NoThrowPolicy());

    if (! std::isfinite (withPhase))
        return 0.0f;

    // Boost includes the Condon-Shortley phase (-1)^a; the ambisonic convention does not.
    return (a % 2 != 0) ? -withPhase : withPhase;
}

void VirtualMicrophone::evaluateRealSphericalHarmonics (float azimuthDegrees, float elevationDegrees,
                                                        int order, std::vector<float>& output)
{
    const auto azimuth = toRadians (azimuthDegrees);
    const auto elevation = toRadians (elevationDegrees);

    order = std::max (0, order);
    output.resize ((size_t) channelCount (order));
    output[0] = 1.0f;

    for (int n = 1; n <= order; ++n)
    {
        for (int m = -n; m <= n; ++m)
        {
            const auto a = std::abs (m);
            const auto angle = (float) a * azimuth;
            // Negative m takes the sine, the others the cosine; at m = 0 the factor is 1. For n =
            // 1 the index below runs through 1, 2, 3.
            const auto t = m < 0 ? std::sin (angle) : std::cos (angle);
            output[(size_t) (n * n + n + m)] = (associatedLegendre (n, a, elevation) * sn3dNormalisation (n, a)) * t;
        }
    }
}

void VirtualMicrophone::scaleToN3D (std::vector<float>& values, int order) noexcept
{
    const auto count = std::min (values.size(), (size_t) channelCount (std::max (0, order)));

    for (size_t i = 0; i < count; ++i)
    {
        const auto n = (float) orderOfChannel ((int) i);
        values[i] *= std::sqrt (n + n + 1.0f);
    }
}

void VirtualMicrophone::computeInPhaseWeights (int order, std::vector<float>& output)
{
    order = std::max (0, order);
    output.resize ((size_t) order + 1);
    output[0] = 1.0f;

    // Products in double: exact wherever the 64-bit products are, and no overflow beyond.
    const auto numerator = (float) ((double) factorial (order) * (double) factorial (order + 1));

    for (int k = 1; k <= order; ++k)
    {
        // Order 2 gives 12 / 24 = 0.5 and 12 / 120 = 0.1 after the leading 1, so higher orders
        // count for less.
        const auto denominator = (float) ((double) factorial (order + 1 + k) * (double) factorial (order - k));
        output[(size_t) k] = numerator / denominator;
    }
}

float VirtualMicrophone::limitFocus (float focusOrder) const noexcept
{
    // The negated test also maps NaN to 0.
    if (! (focusOrder > 0.0f))
        return 0.0f;

    return std::min (focusOrder, (float) maxOrder);
}

void VirtualMicrophone::setFocusOrder (float focusOrder) noexcept
{
    focusOrder = limitFocus (focusOrder);
    // Saved before the early return: with an unchanged focus both sets must become equal, or every
    // block would ramp again from the older weights.
    previousWeights = weights;

    if (focusOrder == lastFocus)
        return;

    // Order 0 has no lower neighbour; the branch below would arrive at order -1.
    if (maxOrder == 0)
    {
        weights.assign (1, 1.0f);
    }
    else
    {
        const auto whole = (int) std::floor (focusOrder);
        // At the top the pair becomes maxOrder - 1 and maxOrder with fraction 1, so no weights
        // above maxOrder are built and the vectors stay within their reserved size.
        const auto lower = whole >= maxOrder ? maxOrder - 1 : whole;
        const auto fraction = whole >= maxOrder ? 1.0f : focusOrder - (float) whole;

        computeInPhaseWeights (lower + 1, inPhaseHigh);
        computeInPhaseWeights (lower, inPhaseLow);
        inPhaseLow.resize (inPhaseHigh.size(), 0.0f);

        weights.resize (inPhaseHigh.size());

        // Focus 1.5 blends {1, 1/3, 0} and {1, 0.5, 0.1} equally into about {1, 0.417, 0.05}.
        for (size_t k = 0; k < weights.size(); ++k)
            weights[k] = (1.0f - fraction) * inPhaseLow[k] + fraction * inPhaseHigh[k];
    }

    // processBeam reads both weight sets with the same index; orders that are new start from 0.
    previousWeights.resize (weights.size(), 0.0f);
    lastFocus = focusOrder;
}

float VirtualMicrophone::computeBeamEnergy (const std::vector<float>& beamWeights) noexcept
{
    // A set of k weights spans k² channels; the other sizes keep the index inside the reference
    // and work vectors.
    const auto count = std::min ({ beamWeights.size() * beamWeights.size(),
                                   referenceCoefficients.size(),
                                   expandedWeights.size() });
    auto energy = 0.0f;

    for (size_t i = 0; i < count; ++i)
    {
        expandedWeights[i] = beamWeights[(size_t) orderOfChannel ((int) i)];
        referenceScratch[i] = referenceCoefficients[i];
        energy += (referenceScratch[i] * referenceScratch[i]) * expandedWeights[i];
    }

    return energy;
}

void VirtualMicrophone::computeCoefficients (float azimuth, float elevation, int order) noexcept
{
    // A NaN angle would otherwise also stay in previousCoefficients and reach the next block's
    // ramp.
    evaluateRealSphericalHarmonics (finiteOrZero (azimuth), finiteOrZero (elevation), order, coefficients);
    scaleToN3D (coefficients, order);

    // After setFocusOrder the first weight is 1 and none is negative, so this divisor cannot reach
    // 0.
    const auto energy = computeBeamEnergy (weights);

    for (auto& coefficient : coefficients)
        coefficient /= energy;

    // The second scaling completes the factor 2n + 1 that the energy sums. With weights {1, 1/3}
    // the energy is 1 + 3 × 1/3 = 2, and a wave from the look direction sums to (1 + 1) / 2 = 1.
    scaleToN3D (coefficients, order);
}

void VirtualMicrophone::processBeam (const juce::AudioBuffer<float>& input, float azimuth, float elevation,
                                     float focusOrder, juce::AudioBuffer<float>& output) noexcept
{
    processBeam (input, 0, input.getNumSamples(), azimuth, elevation, focusOrder, output);
}

void VirtualMicrophone::processBeam (const juce::AudioBuffer<float>& input, int startSample, int length,
                                     float azimuth, float elevation, float focusOrder,
                                     juce::AudioBuffer<float>& output) noexcept
{
    // Limited before the ceil, so that NaN never reaches the integer cast and order never exceeds
    // maxOrder.
    focusOrder = limitFocus (focusOrder);
    const auto order = (int) std::ceil (focusOrder);

    setFocusOrder (focusOrder);
    computeCoefficients (azimuth, elevation, order);

    // Channels that enter the beam start from a gain of 0.
    previousCoefficients.resize (coefficients.size(), 0.0f);

    startSample = juce::jlimit (0, input.getNumSamples(), startSample);
    const auto numSamples = std::min ({ length, input.getNumSamples() - startSample, output.getNumSamples() });
    const auto numChannels = std::min (channelCount (order), input.getNumChannels());

    if (output.getNumChannels() > 0 && numSamples > 0)
    {
        auto* destination = output.getWritePointer (0);

        for (int i = 0; i < numChannels; ++i)
        {
            const auto n = (size_t) orderOfChannel (i);
            const auto newGain = weights[n] * coefficients[(size_t) i];
            const auto oldGain = previousWeights[n] * previousCoefficients[(size_t) i];
            addWithRamp (destination, input.getReadPointer (i, startSample), numSamples, oldGain, newGain);
        }
    }

    previousCoefficients = coefficients;
}

void VirtualMicrophone::steerBeam (float focusOrder, float azimuth, float elevation) noexcept
{
    focusOrder = limitFocus (focusOrder);

    setFocusOrder (focusOrder);
    computeCoefficients (azimuth, elevation, (int) std::ceil (focusOrder));
    // The next setFocusOrder copies the present weights into previousWeights; with the
    // coefficients saved here, old and new gains then match.
    previousCoefficients = coefficients;
}
