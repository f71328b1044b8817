#include "GainComputer.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** exp (-1 / (fs × τ)) for a time in ms. A rate or time of 0 gives 0 (no smoothing). */
    float smoothingCoefficient (float sampleRate, float timeMs) noexcept
    {
        return std::exp (-1000.0f / (sampleRate * timeMs));
    }

    /** A one-pole coefficient outside 0 .. 1 (a negative time or rate, NaN) would make the
        recursion diverge; it falls back to 0, an immediate response. */
    float stableCoefficient (float coefficient) noexcept
    {
        return coefficient >= 0.0f && coefficient <= 1.0f ? coefficient : 0.0f;
    }

    constexpr float floorDb = -100.0f;
}

void GainComputer::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    gains.assign ((size_t) std::max (0, blockSize), 0.0f);

    const auto fs = (float) sampleRate;
    rmsCoef = smoothingCoefficient (fs, 200.0f);
    attackCoef = smoothingCoefficient (fs, attackTime);
    releaseCoef = smoothingCoefficient (fs, releaseTime);

    reset();
}

void GainComputer::reset() noexcept
{
    state = 0.0f;
    rmsLevel = 0.0f;
    std::fill (gains.begin(), gains.end(), 0.0f);
}

void GainComputer::process (const float* input, int numSamples, float* output) noexcept
{
    std::fill (gains.begin(), gains.end(), 0.0f);

    numSamples = std::min (numSamples, (int) gains.size());

    if (numSamples <= 0)
        return;

    const auto r = stableCoefficient (rmsCoef);
    const auto a = stableCoefficient (attackCoef);
    const auto e = stableCoefficient (releaseCoef);
    const auto t = threshold;
    const auto w = kneeWidth;
    const auto lo = t - w * 0.5f;
    const auto hi = t + w * 0.5f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = input != nullptr ? input[i] : 0.0f;
        const auto meanSquare = (x * x) * (1.0f - r) + (r * rmsLevel) * rmsLevel;
        rmsLevel = std::sqrt (meanSquare);

        // A non-finite level (from a NaN or infinite sample) counts as no signal.
        const auto level = rmsLevel > 0.0f && std::isfinite (rmsLevel)
                             ? std::max (std::log10 (rmsLevel) * 20.0f, floorDb)
                             : floorDb;
        levelDb = level;

        // With no knee width the knee is the threshold alone, where the quadratic would be
        // 0/0; the curve meets the level there, so the gain change is 0.
        if (level < lo)
            curveDb = level;
        else if (level <= hi)
            curveDb = w > 0.0f ? ((1.0f / ratio - 1.0f) * ((level - lo) * (level - lo))) / (w + w) + level
                               : level;
        else
            curveDb = (level - t) / ratio + t;

        const auto d = curveDb - level;
        gainChangeDb = d;

        if (state >= d)
            state = (1.0f - a) * d + a * state;
        else if (d > state)
            state = (1.0f - e) * d + state * e;

        const auto g = state + makeupGain;
        auto gain = g > floorDb ? std::pow (10.0f, g * 0.05f) : 0.0f;

        if (! std::isfinite (gain))
            gain = 1.0f;

        gains[(size_t) i] = gain;

        if (output != nullptr)
            output[i] = gain;
    }

    if (! std::isfinite (rmsLevel))
        rmsLevel = 0.0f;

    if (! std::isfinite (state))
        state = 0.0f;
}
