/*
 * Converts biquads between coefficients and roots, and reads framework sets into the five-value
 * layout. coefficientsToRoots solves the numerator and denominator as two quadratics, and
 * rootsToCoefficients multiplies them out again. Both rely on the same fixed root order.
 */
#include "BiquadRoots.h"

#include <cmath>

namespace
{
    bool isFinite (std::complex<double> value) noexcept
    {
        return std::isfinite (value.real()) && std::isfinite (value.imag());
    }
}

bool BiquadRoots::canGlide() const noexcept
{
    for (const auto& value : values)
        if (! isFinite (value))
            return false;

    return values[0] != 0.0;
}

BiquadRoots coefficientsToRoots (const float* coefficientValues, size_t numValues) noexcept
{
    using Complex = std::complex<double>;

    auto valueAt = [&] (size_t index)
    {
        return index < numValues ? (double) coefficientValues[index] : 0.0;
    };

    const Complex k { valueAt (0) };
    // Dividing by k leaves z² + bz + c: {1, -3, 2} gives a discriminant of 1 and zeros at 1 and 2.
    const auto b = k != 0.0 ? valueAt (1) / k : Complex { std::numeric_limits<double>::infinity() };
    const auto c = k != 0.0 ? valueAt (2) / k : Complex { std::numeric_limits<double>::infinity() };
    const auto a1 = valueAt (3);
    const auto a2 = valueAt (4);

    const auto zeroRoot = std::sqrt (b * b - 4.0 * c);
    const auto poleRoot = std::sqrt (Complex { a1 * a1 - 4.0 * a2 });

    BiquadRoots roots;
    roots[0] = k;
    roots[1] = (-b - zeroRoot) * 0.5;
    roots[2] = (-b + zeroRoot) * 0.5;
    // Of a complex pair, p1 gets the negative imaginary part, which keeps the pairing by index
    // consistent between sets.
    roots[3] = (-a1 - poleRoot) * 0.5;
    roots[4] = (-a1 + poleRoot) * 0.5;
    return roots;
}

BiquadValues rootsToCoefficients (const BiquadRoots& roots) noexcept
{
    const auto k = roots[0];
    const auto& z1 = roots[1];
    const auto& z2 = roots[2];
    const auto& p1 = roots[3];
    const auto& p2 = roots[4];

    // Mid-glide poles 0.2 - 0.1i and 0.4 + 0.1i multiply to 0.09 - 0.02i; only 0.09 becomes a2.
    return { (float) k.real(),
             (float) (k * -(z1 + z2)).real(),
             (float) (k * (z1 * z2)).real(),
             (float) -(p1.real() + p2.real()),
             (float) (p1 * p2).real() };
}

BiquadValues readBiquad (const juce::dsp::IIR::Coefficients<float>& coefficientSet) noexcept
{
    const auto order = coefficientSet.getFilterOrder();
    const auto numValues = (size_t) coefficientSet.coefficients.size();
    const auto* raw = coefficientSet.getRawCoefficients();

    // An empty set ends here too, since even order 0 needs one value.
    if (order > 2 || numValues < 2 * order + 1)
        return { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    // Layout {b0 .. b_order, a1 .. a_order}; missing terms of a lower order are 0.
    BiquadValues values {};

    for (size_t i = 0; i <= order; ++i)
        values[i] = raw[i];

    // For order 1, raw {b0, b1, a1} becomes {b0, b1, 0, a1, 0}: raw[2] lands in values[3].
    for (size_t i = 1; i <= order; ++i)
        values[2 + i] = raw[order + i];

    return values;
}

bool isFinite (const BiquadValues& values) noexcept
{
    for (auto value : values)
        if (! std::isfinite (value))
            return false;

    return true;
}
