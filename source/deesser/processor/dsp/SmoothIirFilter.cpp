#include "SmoothIirFilter.h"

#include <cmath>

namespace
{
    constexpr float stateSnapThreshold = 1.0e-8f;

    float snapped (float value) noexcept
    {
        // The negated test also catches NaN.
        if (! (std::abs (value) > stateSnapThreshold) || ! std::isfinite (value))
            return 0.0f;

        return value;
    }
}

SmoothIirFilter::SmoothIirFilter (juce::dsp::IIR::Coefficients<float>::Ptr coefficientSet)
    : coefficients (coefficientSet != nullptr
                        ? std::move (coefficientSet)
                        : juce::dsp::IIR::Coefficients<float>::Ptr (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)))
{
    reset (0.0f);
}

void SmoothIirFilter::reset (float value) noexcept
{
    order = coefficients->getFilterOrder();
    restartAt (readBiquad (*coefficients));
    filterState.fill (value);
    inputHistory = {};
    outputHistory = {};
}

void SmoothIirFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto&& block = context.getOutputBlock();

    if (block.getNumChannels() == 0 || block.getNumSamples() == 0)
        return;

    if (coefficients->getFilterOrder() != order)
        reset (0.0f);

    updateTarget (readBiquad (*coefficients));

    auto* samples = block.getChannelPointer (0);
    const auto numSamples = block.getNumSamples();
    auto s0 = filterState[0], s1 = filterState[1];
    auto x1 = inputHistory[0], x2 = inputHistory[1];
    auto y1 = outputHistory[0], y2 = outputHistory[1];
    size_t i = 0;

    if (gliding)
    {
        // Direct form I while the coefficients move: its output is the present difference
        // equation applied to the true past samples. The transposed form's state holds sums
        // weighted with earlier coefficients, which lag behind fast-moving poles and make
        // the pass band dip by up to a few dB.
        for (; i < numSamples && gliding; ++i)
        {
            advanceGlide();
            const auto& v = currentValues;
            const auto x = samples[i];
            const auto y = v[0] * x + v[1] * x1 + v[2] * x2 - v[3] * y1 - v[4] * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            samples[i] = y;
        }

        // The state the transposed form holds after these samples with the present set.
        const auto& v = currentValues;
        s1 = v[2] * x1 - v[4] * y1;
        s0 = v[1] * x1 - v[3] * y1 + (v[2] * x2 - v[4] * y2);
    }

    const auto v = currentValues;

    for (; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto y = v[0] * x + s0;
        s0 = v[1] * x - v[3] * y + s1;
        s1 = v[2] * x - v[4] * y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples[i] = y;
    }

    inputHistory = { snapped (x1), snapped (x2) };
    outputHistory = { snapped (y1), snapped (y2) };
    filterState = { snapped (s0), snapped (s1) };
}
