#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <utility>
#include <vector>

/** The binaural rendering of a plane wave through a decoder filter set, as the processor
    does it, the measures the tests take of the ear signals, and the reading of the sets that
    a conversion stored.
*/
namespace binauralRendering
{
    /** A reader of a stored filter-set file (a WAV file); null when it cannot be read. */
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file);

    /** Every channel and frame of a stored filter-set file; empty when it cannot be read. */
    juce::AudioBuffer<float> readAll (const juce::File& file);

    /** A unit impulse from (azimuth, elevation) in degrees, encoded in SN3D ACN and rendered
        through filters of the given order: the left ear sums every channel convolved with its
        filter; the right ear does the same with the channels of negative degree reversed. */
    std::vector<float> renderPlaneWave (const juce::AudioBuffer<float>& filters, int order,
                                        float azimuthDegrees, float elevationDegrees, bool rightEar);

    /** Energy of a response between two frequencies (Hz), from its spectrum zero-padded to
        4096 points; multiply by the rate to compare responses of different rates. */
    double bandEnergy (const std::vector<float>& response, double lowHz, double highHz, double sampleRateHz);

    /** Which ear a sound reaches first: the first sample of each ear that reaches a quarter
        of the larger of the two peaks (the length when an ear never does). */
    std::pair<int, int> arrivals (const std::vector<float>& left, const std::vector<float>& right);
}
