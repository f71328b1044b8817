/*
 * Builds the filter coefficients of the UHJ phase networks and reads the taps of their FIR
 * counterparts from WAV files embedded in the program.
 */
#include "UhjPhaseNetworks.h"

#include "UhjPhaseFirs.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace uhj
{

juce::IIRCoefficients allpassSection (float a) noexcept
{
    const auto a2 = a * a;
    // JUCE takes a0 as the fourth argument and divides the others by it, so 1 keeps them as given.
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

juce::AudioBuffer<float> firTaps (int sampleRate, bool quadrature)
{
    const auto file = firFileView (sampleRate, quadrature);

    if (file.data == nullptr)
        return {};

    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes in place. The reader owns the stream, and the last
    // argument has it deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (file.data, file.size, false), true));

    // A file of another shape counts as absent, so callers get either exactly firLength taps or
    // none.
    if (reader == nullptr || reader->numChannels != 1 || reader->lengthInSamples != firLength)
        return {};

    juce::AudioBuffer<float> taps (1, firLength);

    if (! reader->read (taps.getArrayOfWritePointers(), 1, 0, firLength))
        return {};

    return taps;
}

} // namespace uhj
