#pragma once

#include "AlignedFloats.h"

#include <mutex>

struct fftwf_plan_s;

/** The real transforms of one partition size B, planned once with FFTW_MEASURE: 2B real
    samples to the B + 1 bins of their spectrum and back, unscaled, the bins interleaved
    (real, imaginary), which is the form FFTW's SIMD transforms work in.

    Construction plans and so never belongs on the audio thread. The transforms themselves
    may run on any number of threads at once. Their arrays must keep the alignment the plans
    were made for: each must start a whole number of getSpectrumStride() floats (spectra) or
    of getTransformSize() floats (samples) into an AlignedFloats.
*/
class PartitionTransform
{
public:
    /** B is rounded up to a multiple of 8 (at least 8). */
    explicit PartitionTransform (int partitionSize);
    ~PartitionTransform();

    /** False when FFTW could not plan or memory ran out; such a transform does nothing. */
    bool isValid() const noexcept               { return forwardPlan != nullptr && inversePlan != nullptr; }

    int getPartitionSize() const noexcept       { return partitionSize; }
    int getTransformSize() const noexcept       { return 2 * partitionSize; }
    int getNumBins() const noexcept             { return partitionSize + 1; }

    /** Floats from the start of one spectrum to the next: 2 (B + 1) rounded up to 16, so
        that consecutive spectra keep the alignment of the first. */
    int getSpectrumStride() const noexcept      { return spectrumStride; }

    /** 2B samples to bins 0 .. B. */
    void forward (const float* time, float* bins) const noexcept;

    /** Bins 0 .. B to 2B samples; overwrites the bins. */
    void inverse (float* bins, float* time) const noexcept;

    /** Partition taps (at most B, followed by zeros) in the form spectrum::multiplyAdd
        takes a filter: the spectrum scaled by 1 / 2B, so that an inverse transform of a
        product with it is the convolution, split into the part that multiplies a bin as it
        is (the real part, twice) and the part that multiplies it with real and imaginary
        parts swapped (minus and plus the imaginary part). Writes 2 (B + 1) floats to each;
        any alignment. Not for the audio thread. */
    void filterSpectrum (const float* taps, int numTaps, float* direct, float* crossed) const;

private:
    const int partitionSize, spectrumStride;

    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;

    mutable std::mutex scratchLock;
    AlignedFloats scratch;

    PartitionTransform (const PartitionTransform&) = delete;
    PartitionTransform& operator= (const PartitionTransform&) = delete;
};
