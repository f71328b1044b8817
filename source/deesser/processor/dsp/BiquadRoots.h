#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>

/** The five values of a normalised biquad (a0 = 1): {b0, b1, b2, a1, a2}. */
using BiquadValues = std::array<float, 5>;

/** A biquad factored into gain, zeros and poles, in complex double precision.

    The order of the values is fixed: k (the gain, equal to b0), z1, z2, p1, p2. Gliding
    filters interpolate these instead of the coefficients themselves, so that a move of
    the band edge never passes through an unstable coefficient set.
*/
struct BiquadRoots
{
    static constexpr size_t numValues = 5;

    std::array<std::complex<double>, numValues> values {};

    std::complex<double>& operator[] (size_t index) noexcept               { return values[index]; }
    const std::complex<double>& operator[] (size_t index) const noexcept   { return values[index]; }

    /** True when every value is finite and the gain is not zero: only then can a set be
        rebuilt from, or interpolated towards, these roots. */
    bool canGlide() const noexcept;
};

/** Factors numValues coefficients {b0, b1, b2, a1, a2} into gain, zeros and poles; values
    missing from a shorter array count as 0.

    The square roots are complex: rounding splits a double pole into a pair with a tiny
    imaginary part, and a real square root of the slightly negative discriminant would give
    NaN. A gain of 0 gives non-finite zeros; see BiquadRoots::canGlide.
*/
BiquadRoots coefficientsToRoots (const float* coefficientValues, size_t numValues) noexcept;

/** Rebuilds {b0, b1, b2, a1, a2} from gain, zeros and poles (real parts, as floats). */
BiquadValues rootsToCoefficients (const BiquadRoots& roots) noexcept;

/** Reads a framework coefficient set as a biquad. Sets of order 0 and 1 are mapped to the
    equivalent biquad; sets above second order are not supported and read as the identity
    {1, 0, 0, 0, 0}, so such a filter passes its input unchanged. */
BiquadValues readBiquad (const juce::dsp::IIR::Coefficients<float>& coefficientSet) noexcept;

/** True when all five values are finite. */
bool isFinite (const BiquadValues& values) noexcept;
