/*
 * Classifies output samples by floating-point kind and makes the noise that tests feed in.
 */
#include "SampleCensus.h"

#include <cmath>

void SampleCensus::add (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            // Zero is a class of its own, so silence is not counted as subnormal. Counts add up
            // over calls.
            switch (std::fpclassify (samples[i]))
            {
                case FP_NAN:       ++notANumber; break;
                case FP_INFINITE:  ++infinite;   break;
                case FP_SUBNORMAL: ++subnormal;  break;
                default:           break;
            }
        }
    }
}

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        // A draw of 0 gives -amplitude, 0.5 gives 0 and 0.75 gives half the amplitude.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
    }
}
