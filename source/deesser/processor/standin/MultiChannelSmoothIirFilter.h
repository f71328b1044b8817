/*
 * Declares a multichannel filter that shares its coefficient set through a reference-counted
 * pointer and works on the caller's buffer.
 */
#pragma once
#include <juce_dsp/juce_dsp.h>
struct MultiChannelSmoothIirFilter
{
    MultiChannelSmoothIirFilter();
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
    int activeGroups = 1;
    double sampleRate = 0;
    int blockSize = 0;
    int numGroups = 0;
    std::vector<float> state;
    void prepare();
    void process (juce::AudioBuffer<float>& buffer, int numSamples);
};
