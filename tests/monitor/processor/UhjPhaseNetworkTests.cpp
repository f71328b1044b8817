#include <gtest/gtest.h>

#include "UhjPhaseNetworks.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
std::vector<float> readTaps (int rate, bool quadrature, int& channels, double& fileRate, int& bitsPerSample)
{
    const auto view = uhj::firFileView (rate, quadrature);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (view.data, view.size, false), true));

    if (reader == nullptr)
        return {};

    channels = (int) reader->numChannels;
    fileRate = reader->sampleRate;
    bitsPerSample = (int) reader->bitsPerSample;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}
} // namespace

TEST (UhjPhaseNetworks, FirFilesParseAndCarryTheSameTaps)
{
    std::vector<float> firstReference, firstQuadrature;

    for (int rate : { 44100, 48000, 88200, 96000, 192000 })
    {
        for (bool quadrature : { false, true })
        {
            const auto view = uhj::firFileView (rate, quadrature);
            ASSERT_NE (view.data, nullptr);
            EXPECT_EQ (view.size, 1108u);
            EXPECT_EQ (std::memcmp (view.data, "RIFF", 4), 0);
            EXPECT_EQ (std::memcmp (static_cast<const char*> (view.data) + 36, "fact", 4), 0);
            EXPECT_EQ (std::memcmp (static_cast<const char*> (view.data) + 48, "PEAK", 4), 0);

            int channels = 0, bits = 0;
            double fileRate = 0;
            const auto taps = readTaps (rate, quadrature, channels, fileRate, bits);
            ASSERT_EQ (taps.size(), 257u);
            EXPECT_EQ (channels, 1);
            EXPECT_EQ (bits, 32);
            EXPECT_EQ (fileRate, (double) rate);

            auto& first = quadrature ? firstQuadrature : firstReference;

            if (first.empty())
                first = taps;
            else
                EXPECT_EQ (taps, first) << rate;
        }
    }

    ASSERT_EQ (firstReference.size(), 257u);

    for (size_t n = 0; n < 257; ++n)
        EXPECT_EQ (firstReference[n], n == 128 ? 1.0f : 0.0f);

    struct Tap { size_t n; float value; };

    for (const auto& t : { Tap { 129, 0.6366118f }, Tap { 127, -0.6366118f }, Tap { 130, -0.00004756694f }, Tap { 131, 0.2121828f },
                           Tap { 223, 0.005930665f }, Tap { 232, -0.002450425f }, Tap { 253, 0.00008743679f }, Tap { 0, 0.0f }, Tap { 256, 0.0f } })
        EXPECT_NEAR (firstQuadrature[t.n], t.value, 2e-7f + std::abs (t.value) * 1e-5f) << "tap " << t.n;

    EXPECT_EQ (uhj::firFileView (32000, false).data, nullptr);
}
