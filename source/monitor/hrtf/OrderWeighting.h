#pragma once

#include <array>
#include <vector>

/** The dual-band order weighting of decoder filters: below a crossover per set order the
    filters pass unchanged, above it each channel order gets its max-rE weight.
*/
namespace vqk::hrtf
{
    using BiquadCoefficients = std::array<float, 3>;

    struct Crossover
    {
        BiquadCoefficients lowPassNumerator;
        BiquadCoefficients highPassNumerator;
        BiquadCoefficients denominator;   ///< (1, a1, a2)
    };

    /** Crossover frequency in Hz of a set of order 1 to 10. */
    float crossoverFrequencyHz (int order) noexcept;

    /** The high-band weight of the channels of order channelOrder (0 to order) in a set of
        the given order (1 to 10). */
    float maxReWeight (int order, int channelOrder) noexcept;

    /** Second-order Linkwitz-Riley low-pass and high-pass pair by the bilinear transform with
        tangent prewarping, in single precision. Frequencies in Hz. */
    Crossover designCrossover (float crossoverHz, float sampleRateHz) noexcept;

    /** Direct form I from zero state over the first length samples of input (at least 2);
        the result has the size of input, any samples from length on are zero. */
    std::vector<float> applyBiquad (const std::vector<float>& input, const BiquadCoefficients& numerator,
                                    const BiquadCoefficients& denominator, int length);

    /** Weights the (order + 1)² filters of one order in place: each becomes its low band plus
        its high band times the weight of its channel order. */
    void weightFilterSet (std::vector<std::vector<float>>& filters, float sampleRateHz, int order);
}
