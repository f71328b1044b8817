/*
 * Moves a running biquad from one coefficient set to another by way of its roots. updateTarget
 * compares a set with the last target, factors it, picks the reference gain and works out the step
 * of each root; advanceGlide then applies one step per sample and rebuilds currentValues.
 * restartAt and jumpToTarget end a glide at once. The methods share currentRoots, so a new target
 * in mid-glide starts from where the roots stand.
 */
#include "BiquadGlide.h"

#include <cmath>

namespace
{
    /** The real response of a biquad at z = point (point = +1 or -1). */
    double responseAt (const BiquadValues& v, double point) noexcept
    {
        // At z = +1 or -1, 1/z equals point and 1/z² equals 1, so only the middle terms carry the
        // sign.
        const auto numerator = (double) v[0] + (double) v[1] * point + (double) v[2];
        const auto denominator = 1.0 + (double) v[3] * point + (double) v[4];
        return numerator / denominator;
    }

    // Below this a set has no usable pass band at either end (a band-pass, say).
    constexpr double minimumPassBandGain = 1.0e-3;

    // A moving zero this close to the pass-band end would make the derived gain explode.
    constexpr double minimumUnitNumerator = 1.0e-9;
}

void BiquadGlide::restartAt (const BiquadValues& values) noexcept
{
    if (isFinite (values))
    {
        currentValues = values;
        currentRoots = coefficientsToRoots (values.data(), values.size());
    }

    targetValues = values;
    targetRoots = currentRoots;
    rootIncrements = {};
    passBandPoint = 0.0;
    gliding = false;
    stepCounter = 0;
}

void BiquadGlide::jumpToTarget() noexcept
{
    currentValues = targetValues;
    currentRoots = targetRoots;
    rootIncrements = {};
    gliding = false;
    stepCounter = 0;
}

void BiquadGlide::updateTarget (const BiquadValues& values) noexcept
{
    // An equal set leaves a running glide undisturbed, so repeated calls do not restart it.
    if (values == targetValues)
        return;

    targetValues = values;

    if (! isFinite (values))
    {
        gliding = false;
        return;
    }

    targetRoots = coefficientsToRoots (values.data(), values.size());

    if (numSteps <= 0 || ! targetRoots.canGlide() || ! currentRoots.canGlide())
    {
        jumpToTarget();
        return;
    }

    const auto gainAtDc = responseAt (values, 1.0);
    const auto gainAtNyquist = responseAt (values, -1.0);
    // A tie goes to DC. {0.25, 0.5, 0.25, 0, 0} has gain 1 at DC and 0 at Nyquist, so both
    // passBandPoint and passBandGain become 1.
    const auto dcIsPassBand = std::abs (gainAtDc) >= std::abs (gainAtNyquist);
    const auto candidate = dcIsPassBand ? gainAtDc : gainAtNyquist;

    if (std::isfinite (candidate) && std::abs (candidate) >= minimumPassBandGain)
    {
        passBandPoint = dcIsPassBand ? 1.0 : -1.0;
        passBandGain = candidate;
    }
    else
    {
        passBandPoint = 0.0;
    }

    const auto steps = (double) numSteps;

    for (size_t i = 0; i < BiquadRoots::numValues; ++i)
        rootIncrements[i] = { (targetRoots[i].real() - currentRoots[i].real()) / steps,
                              (targetRoots[i].imag() - currentRoots[i].imag()) / steps };

    stepCounter = 0;
    gliding = true;
}

void BiquadGlide::advanceGlide() noexcept
{
    // With numSteps at 4, counts 0 to 3 move the roots; the fifth call loads the exact target,
    // dropping accumulated rounding.
    const auto count = stepCounter;
    stepCounter = count + 1;

    if (count >= numSteps)
    {
        currentValues = targetValues;
        gliding = false;
        return;
    }

    // Index 0 is the gain; its linear step stands if none can be derived below.
    for (size_t i = 0; i < BiquadRoots::numValues; ++i)
        currentRoots[i] += rootIncrements[i];

    if (passBandPoint != 0.0)
    {
        // The response at the pass-band end of the moved zeros (with unit gain) and poles.
        const auto& z1 = currentRoots[1];
        const auto& z2 = currentRoots[2];
        const auto& p1 = currentRoots[3];
        const auto& p2 = currentRoots[4];
        const auto unitNumerator = 1.0 - (z1 + z2).real() * passBandPoint + (z1 * z2).real();
        const auto denominator = 1.0 - (p1.real() + p2.real()) * passBandPoint + (p1 * p2).real();

        if (std::abs (unitNumerator) > minimumUnitNumerator)
        {
            // Zeros at -1 and poles at 0 give a unit numerator of 4 at DC, so a gain of 1 needs k
            // = 0.25.
            const auto k = passBandGain * denominator / unitNumerator;

            if (std::isfinite (k))
                currentRoots[0] = k;
        }
    }

    currentValues = rootsToCoefficients (currentRoots);
}
