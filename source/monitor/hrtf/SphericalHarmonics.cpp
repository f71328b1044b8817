/*
 * Evaluates every real spherical harmonic up to one order for a single direction. The Legendre
 * table is filled first from the sine of the elevation, then each entry is scaled and multiplied
 * by a cosine or sine of the azimuth.
 */
#include "SphericalHarmonics.h"

#include <cmath>

namespace vqk::hrtf
{
namespace
{
    constexpr int maxHarmonicOrder = 10;

    // Arguments reach at most 20 here (n + k with both 10), which a double still holds exactly.
    double factorial (int n) noexcept
    {
        double result = 1.0;

        for (int i = 2; i <= n; ++i)
            result *= i;

        return result;
    }
}

void sn3dHarmonics (int order, double azimuthDegrees, double elevationDegrees, double* result) noexcept
{
    // An order outside the table leaves result untouched.
    if (order < 0 || order > maxHarmonicOrder)
        return;

    constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;
    const auto azimuth = azimuthDegrees * degreesToRadians;
    const auto x = std::sin (elevationDegrees * degreesToRadians);
    // Clamped because rounding near the poles could make the radicand slightly negative.
    const auto cosElevation = std::sqrt (std::max (0.0, 1.0 - x * x));

    // Associated Legendre functions P(n, k, x) without the (-1)^k factor, by the usual
    // recurrences in n for each k.
    double legendre[maxHarmonicOrder + 1][maxHarmonicOrder + 1] {};
    double diagonal = 1.0;

    for (int k = 0; k <= order; ++k)
    {
        if (k > 0)
            diagonal *= (2 * k - 1) * cosElevation;

        legendre[k][k] = diagonal;

        if (k + 1 <= order)
            legendre[k + 1][k] = x * (2 * k + 1) * diagonal;

        for (int n = k + 2; n <= order; ++n)
            legendre[n][k] = ((2 * n - 1) * x * legendre[n - 1][k] - (n + k - 1) * legendre[n - 2][k]) / (n - k);
    }

    for (int n = 0; n <= order; ++n)
    {
        for (int m = -n; m <= n; ++m)
        {
            const auto k = std::abs (m);
            const auto normalisation = std::sqrt ((k == 0 ? 1.0 : 2.0) * factorial (n - k) / factorial (n + k));
            const auto trig = m >= 0 ? std::cos (m * azimuth) : std::sin (k * azimuth);

            // Degree 2 with m = -1 lands at 4 + 2 - 1 = 5.
            result[n * n + n + m] = normalisation * legendre[n][k] * trig;
        }
    }
}
}
