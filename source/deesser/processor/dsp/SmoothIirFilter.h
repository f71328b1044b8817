#pragma once

#include "BiquadGlide.h"

#include <juce_dsp/juce_dsp.h>

/** A one-channel second-order IIR filter that glides to a new coefficient set instead of
    switching to it.

    Steady sets run the transposed direct form II; while the coefficients glide the filter
    runs the direct form I on its last inputs and outputs, which holds the pass-band gain
    under moving poles, and hands over to the transposed form exactly when the glide ends.

    The filter shares its coefficient set with its owner, who assigns new values into it in
    place; the filter notices the change at its next `process` and glides to it over
    `numSteps` samples (see BiquadGlide). It never allocates.

    Sets of first order are run as the equivalent biquad; sets above second order are not
    supported and pass the input unchanged.
*/
class SmoothIirFilter : public BiquadGlide
{
public:
    /** Takes over a share of the coefficient set (a null pointer gets an identity set of
        its own) and resets the state to 0. */
    explicit SmoothIirFilter (juce::dsp::IIR::Coefficients<float>::Ptr coefficientSet);

    /** Makes the present values of `coefficients` both target and current set (ending a
        running glide) and sets the recursion state to value. */
    void reset (float value) noexcept;

    /** Filters channel 0 of the context's block in place, gliding when `coefficients`
        changed since the last call.

        After the block, state values of magnitude 1.0e-8 or less are snapped to 0 and
        non-finite ones cleared, so one non-finite input sample costs at most the block it
        arrives in.
    */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The set the owner writes into. */
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;

    /** Recursion state s0, s1 of the transposed direct form II. */
    std::array<float, 2> filterState {};

    /** The last two input and output samples, newest first: the state of the direct form I
        that runs while the coefficients glide. */
    std::array<float, 2> inputHistory {}, outputHistory {};

    /** Order of `coefficients` when the filter last looked. */
    size_t order = 2;
};
