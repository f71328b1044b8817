/*
 * Estimates the highest ambisonic order in use from the RMS levels of a few channels per order,
 * working upwards. prepare turns rate and block size into a hold count; detectOrder measures when
 * blockCounter is 0 and otherwise returns the stored detectedOrder. Both fields persist between
 * calls, so one detector should follow one stream.
 */
#include "AmbisonicOrderDetector.h"

#include <cfloat>
#include <cmath>

int AmbisonicOrderDetector::holdBlocksFor (double sampleRate, int maximumBlockSize) noexcept
{
    // A block size of 0 (or a rate of 0) gives an infinite or NaN quotient, which must
    // not reach the float-to-int conversion.
    const auto blockMs = (float) maximumBlockSize * 1000.0f / (float) sampleRate;
    // 512 samples at 48 kHz last 10.67 ms, giving 9 blocks; blocks longer than 100 ms floor to 0
    // and become 1 below.
    const auto blocks = std::floor (100.0f / blockMs);

    if (! std::isfinite (blocks) || blocks < 1.0f)
        return 1;

    if (blocks > (float) std::numeric_limits<int>::max() / 2)
        return std::numeric_limits<int>::max() / 2;

    return (int) blocks;
}

void AmbisonicOrderDetector::prepare (double sampleRate, int maximumBlockSize) noexcept
{
    holdBlocks = holdBlocksFor (sampleRate, maximumBlockSize);
    // The next call measures at once; detectedOrder is kept as the starting value.
    blockCounter = 0;
}

int AmbisonicOrderDetector::detectOrder (const juce::AudioBuffer<float>& buffer) noexcept
{
    return detectOrder (buffer, 0, buffer.getNumSamples());
}

int AmbisonicOrderDetector::detectOrder (const juce::AudioBuffer<float>& buffer, int startSample, int length) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    startSample = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const auto numSamples = juce::jmin (length, buffer.getNumSamples() - startSample);

    // Channel ceiling, limited to the orders that the energy table covers.
    const auto ceiling = juce::jmin (maxDetectableOrder,
                                     (int) std::floor (std::sqrt ((double) numChannels) - 1.0));

    // Runs on held calls too: dropping from 36 to 16 channels lowers a stored 5 to 3 immediately,
    // while a rise waits for a measurement.
    if (ceiling < detectedOrder)
        detectedOrder = ceiling;

    const auto count = blockCounter;
    blockCounter = count + 1;

    // With holdBlocks at 9, calls 0, 9 and 18 measure.
    if (count != 0)
    {
        if (count + 1 >= holdBlocks)
            blockCounter = 0;

        return detectedOrder;
    }

    auto level = [&] (int channel) -> float
    {
        if (channel >= numChannels || numSamples <= 0)
            return 0.0f;

        return buffer.getRMSLevel (channel, startSample, numSamples);
    };

    float energy[maxDetectableOrder + 1] = {};
    energy[0] = level (0);
    energy[1] = level (1) + level (2) + level (3);

    // Silence in orders 0 and 1 returns before the search, so a pause keeps the last order.
    constexpr auto eps = FLT_EPSILON;

    // Written so that a NaN energy counts as signal.
    if ((energy[1] + energy[0]) * 0.5f <= eps)
        return detectedOrder;

    int silent = 0;

    for (int order = 2; order <= ceiling; ++order)
    {
        // Samples the first, middle and last ACN channel of the order: 4, 6 and 8 for order 2.
        energy[order] = level (order * order) + level (order * order + order) + level (order * order + 2 * order);

        if (! (energy[order] <= eps))
        {
            detectedOrder = order;
            silent = 0;
        }
        else if (++silent == 2)
        {
            // One silent order is bridged, two in a row end the search: with 4 and 5 silent, the
            // result is 3.
            detectedOrder = order - 2;
            break;
        }
    }

    return detectedOrder;
}
