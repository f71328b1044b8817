#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Counts of the samples that must never leave a processor. */
struct SampleCensus
{
    int notANumber = 0;
    int infinite = 0;
    int subnormal = 0;

    /** Adds the first numSamples samples of every channel of the buffer. */
    void add (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    bool isClean() const noexcept { return notANumber == 0 && infinite == 0 && subnormal == 0; }
};

/** Fills every channel with independent uniform noise in [-amplitude, amplitude]. */
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude) noexcept;
