#pragma once

#include "BiquadRoots.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

/** The de-esser's second-order Linkwitz-Riley band-edge designs, in single precision as the
    processor computes them. */
namespace lr2
{
    inline BiquadValues design (bool highPass, float edgeHz, float sampleRate)
    {
        const auto k = std::tan (edgeHz * 3.14159274f / sampleRate);
        const auto k2 = k * k;
        const auto d = (k2 + (k + k)) + 1.0f;
        const auto a1 = ((k2 - 1.0f) + (k2 - 1.0f)) / d;
        const auto a2 = ((k2 - (k + k)) + 1.0f) / d;

        if (highPass)
            return { 1.0f / d, (1.0f / d) * -2.0f, 1.0f / d, a1, a2 };

        return { k2 / d, k2 / d + k2 / d, k2 / d, a1, a2 };
    }

    inline BiquadValues lowPass (float edgeHz, float sampleRate)   { return design (false, edgeHz, sampleRate); }
    inline BiquadValues highPass (float edgeHz, float sampleRate)  { return design (true, edgeHz, sampleRate); }

    /** Assigns values in place, as the processor does, through the framework's division by a0. */
    inline void assign (juce::dsp::IIR::Coefficients<float>& set, const BiquadValues& v)
    {
        set = std::array<float, 6> { v[0], v[1], v[2], 1.0f, v[3], v[4] };
    }

    inline juce::dsp::IIR::Coefficients<float>::Ptr makeSet (const BiquadValues& v)
    {
        return new juce::dsp::IIR::Coefficients<float> (v[0], v[1], v[2], 1.0f, v[3], v[4]);
    }
}
