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
    auto s0 = filterState[0];
    auto s1 = filterState[1];

    auto tick = [&s0, &s1] (const BiquadValues& v, float x) noexcept
    {
        const auto y = v[0] * x + s0;
        s0 = v[1] * x - v[3] * y + s1;
        s1 = v[2] * x - v[4] * y;
        return y;
    };

    size_t i = 0;

    for (; i < numSamples && gliding; ++i)
    {
        advanceGlide();
        samples[i] = tick (currentValues, samples[i]);
    }

    const auto steadyValues = currentValues;

    for (; i < numSamples; ++i)
        samples[i] = tick (steadyValues, samples[i]);

    filterState = { snapped (s0), snapped (s1) };
}
