/*
 * Splits each filter into a low and a high band with two biquads that share one denominator, then
 * adds the bands back with the high one scaled by a table weight. The weighting function drives
 * the rest: it picks the crossover by set order, designs the coefficients once, and runs both
 * filters over every channel. Nothing is kept between calls; the tables are constant.
 */
#include "OrderWeighting.h"

#include <cmath>

namespace vqk::hrtf
{
namespace
{
    constexpr std::array<float, 10> crossoverFrequencies { 690.0f, 1250.0f, 1831.0f, 2423.0f, 3022.0f,
                                                           3610.0f, 4203.0f, 4877.0f, 5481.0f, 6086.0f };

    // One row per set order 1 to 10, one weight per channel order 0 to n.
    const std::vector<float> maxReWeights[10]
    {
        { -1.414153f, -0.816532f },
        { -1.581129f, -1.224742f, -0.632464f },
        { -1.668386f, -1.436647f, -1.021452f, -0.50819f },
        { -1.72075f, -1.559344f, -1.259241f, -0.862311f, -0.423065f },
        { -1.755704f, -1.637194f, -1.412173f, -1.10329f, -0.741301f, -0.361642f },
        { -1.781253f, -1.690587f, -1.516178f, -1.271283f, -0.974372f, -0.647571f, -0.314808f },
        { -1.799584f, -1.72814f, -1.589508f, -1.391914f, -1.147015f, -0.86913f, -0.574302f, -0.279249f },
        { -1.813166f, -1.755507f, -1.64294f, -1.480819f, -1.276821f, -1.040538f, -0.782971f, -0.51596f, -0.251561f },
        { -1.826031f, -1.778372f, -1.684919f, -1.549323f, -1.376861f, -1.174206f, -0.949141f, -0.710222f, -0.466412f, -0.226697f },
        { -1.836391f, -1.796358f, -1.717601f, -1.602689f, -1.455363f, -1.280394f, -1.083413f, -0.87071f, -0.649004f, -0.425208f, -0.206179f },
    };
}

float crossoverFrequencyHz (int order) noexcept
{
    return order >= 1 && order <= 10 ? crossoverFrequencies[(size_t) (order - 1)] : 0.0f;
}

// Row order - 1 holds order + 1 entries, so the channelOrder check keeps the index inside the row;
// order 3 with channel order 2 gives -1.021452.
float maxReWeight (int order, int channelOrder) noexcept
{
    if (order < 1 || order > 10 || channelOrder < 0 || channelOrder > order)
        return 0.0f;

    return maxReWeights[order - 1][(size_t) channelOrder];
}

Crossover designCrossover (float crossoverHz, float sampleRateHz) noexcept
{
    constexpr float pi = 3.14159274f;
    // The crossover must lie below half the sample rate, where the tangent is still finite and
    // positive. For 690 Hz at 48000 Hz, c is about 0.0452.
    const float c = std::tan (pi * crossoverHz / sampleRateHz);
    const float c2 = c * c;
    // Equals (1 + c) squared; dividing by it makes the leading denominator coefficient 1, which
    // applyBiquad relies on, as it never reads a[0].
    const float d = c2 + 2.0f * c + 1.0f;

    Crossover result;
    result.denominator = { 1.0f, 2.0f * (c2 - 1.0f) / d, (c2 - 2.0f * c + 1.0f) / d };
    result.lowPassNumerator = { c2 / d, 2.0f * c2 / d, c2 / d };
    result.highPassNumerator = { 1.0f / d, -2.0f / d, 1.0f / d };
    return result;
}

std::vector<float> applyBiquad (const std::vector<float>& x, const BiquadCoefficients& b,
                                const BiquadCoefficients& a, int length)
{
    std::vector<float> y (x.size(), 0.0f);
    length = std::min (length, (int) x.size());

    // The start-up lines below read x[1], so shorter input is handled here.
    if (length < 2)
    {
        if (length == 1)
            y[0] = b[0] * x[0];

        return y;
    }

    y[0] = b[0] * x[0];
    y[1] = b[0] * x[1] + b[1] * x[0] - a[1] * y[0];

    for (int k = 2; k < length; ++k)
        y[(size_t) k] = b[0] * x[(size_t) k] + b[1] * x[(size_t) k - 1] + b[2] * x[(size_t) k - 2]
                        - a[1] * y[(size_t) k - 1] - a[2] * y[(size_t) k - 2];

    return y;
}

void weightFilterSet (std::vector<std::vector<float>>& filters, float sampleRateHz, int order)
{
    if (filters.empty() || order < 1 || order > 10)
        return;

    const auto crossover = designCrossover (crossoverFrequencyHz (order), sampleRateHz);
    const auto length = (int) filters.front().size();

    for (size_t i = 0; i < filters.size(); ++i)
    {
        // Channel order n covers indices n² to (n + 1)² - 1: indices 4 to 8 give 2.
        const auto channelOrder = (int) std::floor (std::sqrt ((float) i));
        const auto weight = maxReWeight (order, channelOrder);
        const auto low = applyBiquad (filters[i], crossover.lowPassNumerator, crossover.denominator, length);
        const auto high = applyBiquad (filters[i], crossover.highPassNumerator, crossover.denominator, length);

        // The weights are negative because the two bands of this crossover are in opposite phase;
        // a positive weight would cancel around the crossover frequency.
        for (size_t j = 0; j < filters[i].size(); ++j)
            filters[i][j] = high[j] * weight + low[j];
    }
}
}
