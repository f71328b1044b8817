#pragma once

#include <cstddef>
#include <vector>

namespace vqk::hrtf
{
    /** The decoder from ACN/SN3D channels to the virtual loudspeakers of one order. */
    struct DecodeMatrix
    {
        int numSpeakers = 0;
        int numChannels = 0;

        /** numSpeakers rows of numChannels gains, row k for loudspeaker k of speakerLayout. */
        std::vector<float> gains;

        float gain (int speaker, int channel) const noexcept { return gains[(std::size_t) (speaker * numChannels + channel)]; }
    };

    /** The decoder of an order from 1 to 10: the transpose of the Moore-Penrose pseudo-inverse
        of the layout's harmonic matrix, computed once in double precision and rounded to six
        decimal places. Thread-safe; an empty matrix for any other order. */
    const DecodeMatrix& decodeMatrix (int order);

    /** The pseudo-inverse rule itself, on a rows × columns matrix stored row by row (rows ≥
        columns). Singular values below a relative tolerance are left out, so a rank-deficient
        matrix gets the pseudo-inverse of its range. Returns the transpose of the pseudo-inverse,
        again rows × columns, row by row. */
    std::vector<double> transposedPseudoInverse (const std::vector<double>& matrix, int rows, int columns);
}
