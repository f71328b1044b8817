/*
 * Runs the de-esser's sample loops: a gain computer, two second-order filters and a beam that
 * mixes into its output. The gain computer's prepare sets the block capacity and coefficients that
 * process relies on, and the multichannel filter's prepare sizes its state. Gain and filter state
 * carry over from one block to the next, so consecutive blocks join without a jump.
 */
#include "GainComputer.h"
#include "MultiChannelSmoothIirFilter.h"
#include "SmoothIirFilter.h"
#include "VirtualMicrophone.h"
#include <cmath>

void GainComputer::prepare (double rate, int blockSize)
{
    sampleRate = rate; gains.assign ((size_t) blockSize, 0.0f);
    auto fs = (float) rate;
    // Times are in milliseconds. At 48000 Hz, 200 ms gives exp(-1000 / 9600000), about 0.9999, the
    // share of the old value kept per sample.
    rmsCoef = std::exp (-1000.0f / (fs * 200.0f));
    attackCoef = std::exp (-1000.0f / (fs * attackTime));
    releaseCoef = std::exp (-1000.0f / (fs * releaseTime));
    reset();
}
void GainComputer::reset() { state = 0; rmsLevel = 0; std::fill (gains.begin(), gains.end(), 0.0f); }
// The gains array holds one value per sample of the prepared block, so n must not exceed that
// block size.
void GainComputer::process (const float* input, int n, float* output)
{
    std::fill (gains.begin(), gains.end(), 0.0f);
    for (int i = 0; i < n; ++i)
    {
        auto x = input[i];
        // rmsLevel holds the root, so it is squared again before averaging.
        auto ms = (x * x) * (1 - rmsCoef) + (rmsCoef * rmsLevel) * rmsLevel;
        rmsLevel = std::sqrt (ms);
        float L = rmsLevel > 0 ? std::max (std::log10 (rmsLevel) * 20, -100.0f) : -100.0f;
        // With threshold -20, ratio 4 and L -8, curve is -17 and d is -9 dB.
        float curve = L > threshold ? (L - threshold) / ratio + threshold : L;
        float d = curve - L;
        // A falling gain uses the attack coefficient and a rising one the release coefficient.
        if (state >= d) state = (1 - attackCoef) * d + attackCoef * state;
        else if (d > state) state = (1 - releaseCoef) * d + state * releaseCoef;
        float g = state + makeupGain;
        float lin = g > -100 ? std::pow (10.0f, g * 0.05f) : 0.0f;
        gains[(size_t) i] = lin;
        if (output != nullptr) output[i] = lin;
    }
}

void SmoothIirFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto* c = coefficients->getRawCoefficients();
    auto* d = context.getOutputBlock().getChannelPointer (0);
    for (size_t i = 0; i < context.getOutputBlock().getNumSamples(); ++i)
    {
        auto x = d[i];
        auto y = c[0] * x + s0;
        // s0 needs the old s1, so it is updated first.
        s0 = c[1] * x - c[3] * y + s1;
        s1 = c[2] * x - c[4] * y;
        d[i] = y;
    }
}

// These coefficients pass the signal through unchanged.
MultiChannelSmoothIirFilter::MultiChannelSmoothIirFilter()
    : coefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)) {}
// Eight floats per group: four channels with two state values each.
void MultiChannelSmoothIirFilter::prepare() { state.assign ((size_t) numGroups * 8, 0.0f); }
void MultiChannelSmoothIirFilter::process (juce::AudioBuffer<float>& buffer, int n)
{
    auto* c = coefficients->getRawCoefficients();
    auto channels = std::min (buffer.getNumChannels(), activeGroups * 4);
    // Channels without a state pair stay unfiltered; before prepare() that is all of them.
    for (int ch = 0; ch < channels && (size_t) ch * 2 + 1 < state.size(); ++ch)
    {
        auto* d = buffer.getWritePointer (ch);
        auto& s0 = state[(size_t) ch * 2]; auto& s1 = state[(size_t) ch * 2 + 1];
        for (int i = 0; i < n; ++i)
        {
            auto x = d[i];
            auto y = c[0] * x + s0;
            s0 = c[1] * x - c[3] * y + s1;
            s1 = c[2] * x - c[4] * y;
            d[i] = y;
        }
    }
}

void VirtualMicrophone::processBeam (const juce::AudioBuffer<float>& input, float, float, float, juce::AudioBuffer<float>& output)
{
    output.addFrom (0, 0, input, 0, 0, input.getNumSamples());
}
