#include "UhjPhaseNetworks.h"

#include "UhjPhaseFirs.h"

namespace uhj
{

juce::IIRCoefficients allpassSection (float a) noexcept
{
    const auto a2 = a * a;
    return juce::IIRCoefficients (a2, 0.0f, -1.0f, 1.0f, 0.0f, -a2);
}

juce::IIRCoefficients oneSampleDelay() noexcept
{
    return juce::IIRCoefficients (0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

FirFileView firFileView (int sampleRate, bool quadrature) noexcept
{
    const auto name = juce::String (quadrature ? "uhj_quadrature_" : "uhj_reference_") + juce::String (sampleRate) + ".wav";

    if (const auto* file = uhjPhaseFirs::find (name.toRawUTF8()))
        return { file->data, file->size };

    return {};
}

} // namespace uhj
