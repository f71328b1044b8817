/*
 * Pairs a shared coefficient set with two state values; reset gives both the same number and
 * leaves the coefficients alone.
 */
#pragma once
#include <juce_dsp/juce_dsp.h>
struct SmoothIirFilter
{
    explicit SmoothIirFilter (juce::dsp::IIR::Coefficients<float>::Ptr c) : coefficients (c) { reset (0.0f); }
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
    float s0 = 0, s1 = 0;
    int numSteps = 1024;
    void reset (float v) { s0 = s1 = v; }
    void process (const juce::dsp::ProcessContextReplacing<float>& context);
};
