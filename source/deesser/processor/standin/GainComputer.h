/*
 * Groups the settings, coefficients, running levels and gain vector of a gain computer as open
 * fields, with a process that reads one buffer and writes another.
 */
#pragma once
#include <vector>
struct GainComputer
{
    float threshold = -25.0f, ratio = 4.0f, kneeWidth = 0.0f, attackTime = 0.05f, releaseTime = 0.1f, makeupGain = 0.0f;
    float attackCoef = 0.0f, releaseCoef = 0.0f;
    double sampleRate = 0.0;
    float state = 0.0f, rmsLevel = 0.0f, levelDb = 0.0f, curveDb = 0.0f, gainChangeDb = 0.0f, rmsCoef = 0.0f;
    std::vector<float> gains;
    void prepare (double sampleRate, int blockSize);
    void reset();
    void process (const float* input, int numSamples, float* output);
};
