#pragma once

#include <vector>

/** Feed-forward compressor side chain: turns a detection signal into one linear gain per
    sample.

    A one-pole RMS detector (200 ms), the level in dB (floored at -100 dB), a static curve
    with threshold, ratio and knee, one-pole smoothing of the gain change in dB with
    separate attack and release coefficients, a make-up gain, and the conversion back to a
    linear factor (-100 dB and below give exactly 0).

    A plain aggregate: the owner writes the settings straight into the fields. Every field
    has a defined value from construction on, and no field is left non-finite by `process`.
*/
struct GainComputer
{
    /** Threshold in dB. */
    float threshold = -25.0f;

    /** Ratio (1 or more: no expansion). */
    float ratio = 4.0f;

    /** Knee width in dB; 0 is a hard knee. */
    float kneeWidth = 0.0f;

    /** Attack time in ms. */
    float attackTime = 0.05f;

    /** Release time in ms. */
    float releaseTime = 0.1f;

    /** Make-up gain in dB. */
    float makeupGain = 0.0f;

    /** Smoothing coefficient while the gain change falls or stays, exp (-1 / (fs × attack in s)). */
    float attackCoef = 0.0f;

    /** Smoothing coefficient while the gain change rises, exp (-1 / (fs × release in s)). */
    float releaseCoef = 0.0f;

    /** Sample rate in Hz, as given to `prepare`. */
    double sampleRate = 0.0;

    /** Smoothed gain change in dB (0: no reduction, negative: reduction). */
    float state = 0.0f;

    /** Running RMS value of the input, linear. */
    float rmsLevel = 0.0f;

    /** Level of the latest sample in dB. */
    float levelDb = -100.0f;

    /** Static-curve output for the latest sample in dB. */
    float curveDb = -100.0f;

    /** curveDb minus levelDb for the latest sample: the target of the smoothing, in dB. */
    float gainChangeDb = 0.0f;

    /** One-pole coefficient of the mean-square detector. */
    float rmsCoef = 0.0f;

    /** Linear gains of the latest `process` call; the elements past its sample count are 0. */
    std::vector<float> gains;

    /** Stores the rate (Hz), sizes `gains` for blockSize samples, sets the detector and
        smoothing coefficients from the present times, then resets. Allocates. A rate of 0
        gives coefficients of 0 (instant response) rather than non-finite values. */
    void prepare (double newSampleRate, int blockSize);

    /** Clears the smoothing state, the detector and `gains`. */
    void reset() noexcept;

    /** Computes one gain per input sample into `gains` and, when output is not null, into
        output. At most gains.size() samples are processed (the prepared block size); a
        null input counts as silence.

        A non-finite input sample cannot lock the detector: non-finite detector or
        smoothing states are cleared at the end of the call, and the gains are always
        finite, so such a sample costs at most the block it arrives in.
    */
    void process (const float* input, int numSamples, float* output) noexcept;
};
