/*
 * Builds the gains that turn ambisonic channels into loudspeaker feeds, one matrix for each order
 * from 1 to 10. For each order, computeDecodeMatrix evaluates the harmonics in every loudspeaker
 * direction, one row per loudspeaker, and hands them to transposedPseudoInverse. The first call of
 * decodeMatrix does this for all orders; later calls only look up the stored result.
 */
#include "DecodeMatrices.h"
#include "SpeakerLayouts.h"
#include "SphericalHarmonics.h"

#include <array>
#include <cmath>

namespace vqk::hrtf
{
std::vector<double> transposedPseudoInverse (const std::vector<double>& matrix, int rows, int columns)
{
    // One-sided Jacobi: rotate column pairs of A until they are orthogonal. Then A V = U S,
    // and the transposed pseudo-inverse is the sum over kept j of (A V)_j / s_j² times v_jᵀ.
    std::vector<double> a (matrix);
    // Starts as the identity and gets the same rotations as a, so that a equals the input times v
    // after every step.
    std::vector<double> v ((size_t) (columns * columns), 0.0);

    for (int i = 0; i < columns; ++i)
        v[(size_t) (i * columns + i)] = 1.0;

    auto at = [columns] (std::vector<double>& m, int r, int c) -> double& { return m[(size_t) (r * columns + c)]; };

    for (int sweep = 0; sweep < 100; ++sweep)
    {
        bool rotated = false;

        for (int p = 0; p < columns - 1; ++p)
        {
            for (int q = p + 1; q < columns; ++q)
            {
                double alpha = 0.0, beta = 0.0, gamma = 0.0;

                for (int r = 0; r < rows; ++r)
                {
                    alpha += at (a, r, p) * at (a, r, p);
                    beta  += at (a, r, q) * at (a, r, q);
                    gamma += at (a, r, p) * at (a, r, q);
                }

                // The limit is relative to the lengths of the two columns, so the scale of the
                // matrix does not matter. A zero gamma must be skipped because zeta divides by it.
                if (std::abs (gamma) <= 1.0e-15 * std::sqrt (alpha * beta) || gamma == 0.0)
                    continue;

                rotated = true;
                // t is the tangent of the smaller angle that makes the two columns orthogonal, at
                // most 45 degrees. With alpha = beta = 1 and gamma = 0.5, zeta is 0, t is 1 and c
                // = s = 0.707; the squared lengths become 0.5 and 1.5.
                const auto zeta = (beta - alpha) / (2.0 * gamma);
                const auto t = (zeta >= 0.0 ? 1.0 : -1.0) / (std::abs (zeta) + std::sqrt (1.0 + zeta * zeta));
                const auto c = 1.0 / std::sqrt (1.0 + t * t);
                const auto s = c * t;

                for (int r = 0; r < rows; ++r)
                {
                    const auto ap = at (a, r, p), aq = at (a, r, q);
                    at (a, r, p) = c * ap - s * aq;
                    at (a, r, q) = s * ap + c * aq;
                }

                for (int r = 0; r < columns; ++r)
                {
                    const auto vp = at (v, r, p), vq = at (v, r, q);
                    at (v, r, p) = c * vp - s * vq;
                    at (v, r, q) = s * vp + c * vq;
                }
            }
        }

        // A sweep without a rotation found every pair orthogonal; otherwise the loop ends after
        // 100 sweeps.
        if (! rotated)
            break;
    }

    std::vector<double> squaredNorms ((size_t) columns, 0.0);
    double largest = 0.0;

    for (int j = 0; j < columns; ++j)
    {
        for (int r = 0; r < rows; ++r)
            squaredNorms[(size_t) j] += at (a, r, j) * at (a, r, j);

        largest = std::max (largest, squaredNorms[(size_t) j]);
    }

    // Columns skipped below add nothing, so an all-zero matrix gives an all-zero result rather
    // than a division by zero.
    std::vector<double> result ((size_t) (rows * columns), 0.0);

    for (int j = 0; j < columns; ++j)
    {
        // Squared singular values: a relative 1e-18 is a singular value 1e-9 below the largest.
        if (squaredNorms[(size_t) j] <= 1.0e-18 * largest)
            continue;

        for (int r = 0; r < rows; ++r)
        {
            const auto u = at (a, r, j) / squaredNorms[(size_t) j];

            for (int c = 0; c < columns; ++c)
                at (result, r, c) += u * at (v, c, j);
        }
    }

    return result;
}

namespace
{
    DecodeMatrix computeDecodeMatrix (int order)
    {
        const auto layout = speakerLayout (order);
        DecodeMatrix result;
        result.numSpeakers = (int) layout.numSpeakers;
        result.numChannels = numAmbisonicChannels (order);

        std::vector<double> harmonics ((size_t) (result.numSpeakers * result.numChannels));

        for (int k = 0; k < result.numSpeakers; ++k)
            sn3dHarmonics (order, layout.directions[k].azimuthDegrees, layout.directions[k].elevationDegrees,
                           harmonics.data() + k * result.numChannels);

        const auto decoder = transposedPseudoInverse (harmonics, result.numSpeakers, result.numChannels);
        result.gains.resize (decoder.size());

        for (size_t i = 0; i < decoder.size(); ++i)
            result.gains[i] = (float) (std::round (decoder[i] * 1.0e6) / 1.0e6);

        return result;
    }
}

const DecodeMatrix& decodeMatrix (int order)
{
    // The language runs this initialiser once, even when several threads make the first call
    // together. Entry 0 keeps its default, empty matrix, and order 0 or 11 is sent there.
    static const std::array<DecodeMatrix, 11> matrices = []
    {
        std::array<DecodeMatrix, 11> m;

        for (int n = 1; n <= 10; ++n)
            m[(size_t) n] = computeDecodeMatrix (n);

        return m;
    }();

    return matrices[(size_t) (order >= 1 && order <= 10 ? order : 0)];
}
}
