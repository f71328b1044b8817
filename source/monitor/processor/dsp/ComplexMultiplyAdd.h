#pragma once

/** Arithmetic on spectra with interleaved bins (real, imaginary), kept to plain loops over
    contiguous arrays that the compiler vectorises.
*/
namespace spectrum
{
    /** acc += x × h over numBins bins, h in the form PartitionTransform::filterSpectrum
        makes it: the direct and the crossed part. */
    void multiplyAdd (const float* x, const float* direct, const float* crossed, float* acc, int numBins) noexcept;
}
