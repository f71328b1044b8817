#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Coefficients and filters of the two UHJ phase networks: every first-order channel that
    takes part runs through a reference path, and W and X also through a quadrature path
    that is 90 degrees apart from it.
*/
namespace uhj
{
    /** Parameters a of the four allpass sections (a^2 - z^-2) / (1 - a^2 z^-2) of each path. */
    constexpr float referenceSections[4]  = { 0.6923878f, 0.9360654f, 0.9882295f, 0.9987488f };
    constexpr float quadratureSections[4] = { 0.4021921f, 0.8561711f, 0.9722909f, 0.9952885f };

    /** The allpass section with parameter a: {b0, b1, b2, a1, a2} = {a^2, 0, -1, 0, -a^2}. */
    juce::IIRCoefficients allpassSection (float a) noexcept;

    /** y[n] = x[n - 1], which closes the reference path. */
    juce::IIRCoefficients oneSampleDelay() noexcept;

    /** Number of taps of each FIR phase filter, and the delay (in samples) of both. */
    constexpr int firLength = 257;
    constexpr int firDelay = 128;

    struct FirFileView
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    /** The embedded FIR filter file (mono 32-bit float WAV) for a supported rate, without
        copying it; data is null for an unsupported rate. */
    FirFileView firFileView (int sampleRate, bool quadrature) noexcept;

    /** The taps of that file as one channel; an empty buffer for an unsupported rate. */
    juce::AudioBuffer<float> firTaps (int sampleRate, bool quadrature);

    /** The two-channel UHJ encoding, with ' the reference path and '' the quadrature path:
        S = sumW W' + sumX √2 X', D = differenceW W'' + differenceX √2 X'' + differenceY √2 Y',
        left = (S + D) / 2, right = (S - D) / 2. */
    constexpr float sumW = 0.9397f, sumX = 0.1856f;
    constexpr float differenceW = -0.342f, differenceX = 0.5099f, differenceY = 0.6555f;
}
