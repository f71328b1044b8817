#pragma once

#include "BiquadRoots.h"

/** The coefficient glide that both band-filter classes share.

    When the coefficient set changes, the filter does not switch at once: gain, zeros and
    poles move in `numSteps` equal steps from where they stand to their new place, and the
    coefficients are rebuilt from them before every sample. One sample after the last step
    `currentValues` equal the new set bit for bit.

    Moving the gain linearly while the poles move would make the pass-band gain bulge (by
    up to 16 dB for the largest edge moves), so during a glide the gain is instead derived
    from the moved roots: |H| at the target's pass-band end (z = 1 for a set whose pass
    band is at DC, z = -1 for one at Nyquist) stays what the target set has there.
*/
struct BiquadGlide
{
    /** The values last seen in the watched coefficient set. */
    BiquadValues targetValues { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    /** The values the recursion uses; always a finite set. */
    BiquadValues currentValues { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    /** Roots of `targetValues`. */
    BiquadRoots targetRoots = coefficientsToRoots (targetValues.data(), targetValues.size());

    /** Where the glide stands; the gain is the one derived for the moved zeros and poles. */
    BiquadRoots currentRoots = targetRoots;

    /** Per-sample step of each root. */
    BiquadRoots rootIncrements;

    /** A glide is running. */
    bool gliding = false;

    /** Glide length in samples; 0 or less switches to a new set at once. */
    int numSteps = 1024;

    /** Glide steps taken. */
    int stepCounter = 0;

    /** Makes values both target and current set and ends a running glide. A non-finite
        set is not loaded: the filter keeps its present values. */
    void restartAt (const BiquadValues& values) noexcept;

    /** Starts a glide towards values when they differ from the last target (exact
        comparison). A set with a non-finite value is never loaded: the filter stays where
        it is. A set whose roots cannot be interpolated (a zero gain) is taken at once. */
    void updateTarget (const BiquadValues& values) noexcept;

    /** One glide step; call before every sample while `gliding`. */
    void advanceGlide() noexcept;

private:
    void jumpToTarget() noexcept;

    /** z = +1 or -1: where the target set has its pass band; 0 when neither end qualifies
        and the gain glides linearly instead. */
    double passBandPoint = 0.0;

    /** The target's gain H(passBandPoint), real and signed. */
    double passBandGain = 1.0;
};
