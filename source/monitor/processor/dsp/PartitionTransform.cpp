#include "PartitionTransform.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>

namespace
{
// FFTW's planner keeps global state and is not thread-safe, and the framework's FFT plans on
// the same FFTW from other threads (the HRTF conversion's worker). Making the planner
// thread-safe has to happen before any plan exists anywhere in the process, so it is done
// while the library is loaded, when no code of it runs on any other thread.
struct ThreadSafePlanner
{
    ThreadSafePlanner() { fftwf_make_planner_thread_safe(); }
};

const ThreadSafePlanner threadSafePlanner;

constexpr int roundUp (int n, int multiple) noexcept { return (n + multiple - 1) / multiple * multiple; }
} // namespace

PartitionTransform::PartitionTransform (int size)
    : partitionSize (roundUp (std::max (8, size), 8)),
      spectrumStride (roundUp (2 * (partitionSize + 1), 16)),
      scratch ((size_t) (2 * partitionSize + spectrumStride))
{
    if (scratch.isEmpty())
        return;

    auto* time = scratch.get();
    auto* bins = reinterpret_cast<fftwf_complex*> (time + 2 * partitionSize);

    // Measuring overwrites the arrays; they are only scratch here.
    forwardPlan = fftwf_plan_dft_r2c_1d (2 * partitionSize, time, bins, FFTW_MEASURE);
    inversePlan = fftwf_plan_dft_c2r_1d (2 * partitionSize, bins, time, FFTW_MEASURE);
    scratch.clear();
}

PartitionTransform::~PartitionTransform()
{
    for (auto* plan : { forwardPlan, inversePlan })
        if (plan != nullptr)
            fftwf_destroy_plan (plan);
}

void PartitionTransform::forward (const float* time, float* bins) const noexcept
{
    if (forwardPlan != nullptr)
        fftwf_execute_dft_r2c (forwardPlan, const_cast<float*> (time), reinterpret_cast<fftwf_complex*> (bins));
}

void PartitionTransform::inverse (float* bins, float* time) const noexcept
{
    if (inversePlan != nullptr)
        fftwf_execute_dft_c2r (inversePlan, reinterpret_cast<fftwf_complex*> (bins), time);
}

void PartitionTransform::filterSpectrum (const float* taps, int numTaps, float* direct, float* crossed) const
{
    const auto numFloats = 2 * getNumBins();

    if (! isValid())
    {
        std::fill (direct, direct + numFloats, 0.0f);
        std::fill (crossed, crossed + numFloats, 0.0f);
        return;
    }

    const std::lock_guard<std::mutex> lock (scratchLock);

    auto* time = scratch.get();
    auto* bins = time + 2 * partitionSize;

    numTaps = std::clamp (numTaps, 0, partitionSize);
    std::fill (time, time + 2 * partitionSize, 0.0f);

    if (numTaps > 0)
        std::memcpy (time, taps, (size_t) numTaps * sizeof (float));

    forward (time, bins);

    const auto scale = 1.0f / (float) getTransformSize();

    for (int k = 0; k < getNumBins(); ++k)
    {
        const auto re = bins[2 * k] * scale;
        const auto im = bins[2 * k + 1] * scale;
        direct[2 * k] = re;
        direct[2 * k + 1] = re;
        crossed[2 * k] = -im;
        crossed[2 * k + 1] = im;
    }
}
