/*
 * Reads stored filter sets and measures what they do to a sound. A buffer with one filter per
 * ambisonic channel goes through renderPlaneWave once per ear, and the two responses then go to
 * bandEnergy for level and to arrivals for timing. The functions share no state.
 */
#include "BinauralRendering.h"

#include <SphericalHarmonics.h>

#include <juce_dsp/juce_dsp.h>

namespace binauralRendering
{
namespace
{
    constexpr int spectrumOrder = 12;
    constexpr int spectrumSize = 1 << spectrumOrder;
}

std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    juce::WavAudioFormat format;
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return {};

    // The stream is handed over here: the reader owns it, or the format deletes it when the data
    // is no WAV file.
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream.release(), true));
}

juce::AudioBuffer<float> readAll (const juce::File& file)
{
    auto reader = openReader (file);
    juce::AudioBuffer<float> buffer;

    if (reader != nullptr)
    {
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    }

    return buffer;
}

std::vector<float> renderPlaneWave (const juce::AudioBuffer<float>& filters, int order,
                                    float azimuthDegrees, float elevationDegrees, bool rightEar)
{
    std::vector<double> y ((size_t) vqk::hrtf::numAmbisonicChannels (order));
    vqk::hrtf::sn3dHarmonics (order, azimuthDegrees, elevationDegrees, y.data());
    std::vector<float> out ((size_t) filters.getNumSamples(), 0.0f);

    for (int n = 0, c = 0; n <= order; ++n)
    {
        for (int m = -n; m <= n; ++m, ++c)
        {
            // For an impulse each convolution is just the filter scaled by its harmonic. c follows
            // ACN, n * n + n + m: at order 1, m = -1 is channel 1, the one reversed for the right
            // ear. filters must have (order + 1)^2 channels.
            const auto gain = (float) y[(size_t) c] * (rightEar && m < 0 ? -1.0f : 1.0f);

            for (int j = 0; j < filters.getNumSamples(); ++j)
                out[(size_t) j] += gain * filters.getSample (c, j);
        }
    }

    return out;
}

double bandEnergy (const std::vector<float>& response, double lowHz, double highHz, double sampleRateHz)
{
    juce::dsp::FFT fft (spectrumOrder);
    // The transform works in place and needs twice its size; response samples past 4096 are left
    // out.
    std::vector<float> data (2 * spectrumSize, 0.0f);
    std::copy_n (response.begin(), std::min ((int) response.size(), spectrumSize), data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());

    double energy = 0.0;

    for (int k = 0; k <= spectrumSize / 2; ++k)
    {
        // At 48 kHz the bins lie 11.72 Hz apart, so a band from 2000 Hz starts at bin 171.
        const auto f = (double) k * sampleRateHz / spectrumSize;

        if (f >= lowHz && f <= highHz)
            energy += (double) data[(size_t) k] * data[(size_t) k];
    }

    return energy;
}

std::pair<int, int> arrivals (const std::vector<float>& left, const std::vector<float>& right)
{
    float peak = 0.0f;

    for (const auto* ear : { &left, &right })
        for (auto v : *ear)
            peak = std::max (peak, std::abs (v));

    // One threshold serves both ears: with peaks of 0.8 and 0.1 it is 0.2, which the quieter ear
    // never reaches.
    auto firstReaching = [threshold = 0.25f * peak] (const std::vector<float>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs (x[i]) >= threshold)
                return (int) i;

        return (int) x.size();
    };

    return { firstReaching (left), firstReaching (right) };
}
}
