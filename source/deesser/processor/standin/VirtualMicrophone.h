/*
 * Declares a beam processor that keeps an order limit and adds its result to the caller's output
 * buffer.
 */
#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
struct VirtualMicrophone
{
    explicit VirtualMicrophone (int maxOrderToUse) : maxOrder (maxOrderToUse) {}
    int maxOrder;
    void processBeam (const juce::AudioBuffer<float>& input, float azimuth, float elevation, float focusOrder, juce::AudioBuffer<float>& output);
    void steerBeam (float, float, float) {}
};
