/*
 * Checks the filter sets held in memory: each rate and order has a file of the expected format,
 * the data differs from rate to rate, and a source at the left is louder and earlier in the left
 * ear. The tests find a file by its generated name and decode it as WAV; the last one also renders
 * it through binauralRendering and compares the two ears.
 */
#include "BinauralRendering.h"

#include <BuiltInFilterSets.h>
#include <FilterSetNaming.h>
#include <SphericalHarmonics.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace vqk::hrtf;

namespace
{
    std::unique_ptr<juce::AudioFormatReader> readerFor (int order, int rate)
    {
        const auto* file = builtInFilterSets::find (builtInFilterSetFileName (order, rate).toRawUTF8());

        if (file == nullptr)
            return {};

        juce::WavAudioFormat format;
        // The stream reads the built-in bytes in place instead of copying them, and the reader
        // takes ownership of the stream.
        return std::unique_ptr<juce::AudioFormatReader> (
            format.createReaderFor (new juce::MemoryInputStream (file->data, file->size, false), true));
    }
}

TEST (BuiltInFilterSet, FiftyFilesInTheirFormats)
{
    // File sizes by order, the same at every rate because each file has 256 frames. Order 1 has 4
    // channels of 3-byte samples: 4 * 256 * 3 = 3072, plus a 44-byte header gives 3116. From order
    // 8 on a sample takes 4 bytes.
    const size_t bytes[] { 3116, 6956, 12332, 19244, 27692, 37676, 49196, 83664, 103272, 124944 };
    EXPECT_EQ (builtInFilterSets::numFiles, 50);

    for (const auto rate : supportedSampleRates)
    {
        for (int order = 1; order <= 10; ++order)
        {
            const auto* file = builtInFilterSets::find (builtInFilterSetFileName (order, rate).toRawUTF8());
            ASSERT_NE (file, nullptr) << order << " " << rate;
            EXPECT_EQ (file->size, bytes[order - 1]) << order << " " << rate;

            const auto reader = readerFor (order, rate);
            ASSERT_NE (reader, nullptr) << order << " " << rate;
            EXPECT_EQ ((int) reader->numChannels, numAmbisonicChannels (order));
            EXPECT_EQ (reader->lengthInSamples, 256);
            EXPECT_EQ ((int) reader->sampleRate, rate);
            EXPECT_EQ (reader->bitsPerSample, order < 8 ? 24u : 32u);
            EXPECT_EQ (reader->usesFloatingPointData, order >= 8);
        }
    }
}

TEST (BuiltInFilterSet, EveryRateHasItsOwnDataWithTheResponseAtTheStart)
{
    // The lowest and highest orders, and both sides of the change from 24-bit to float samples at
    // order 8.
    for (int order : { 1, 7, 8, 10 })
    {
        juce::AudioBuffer<float> previous;

        for (const auto rate : supportedSampleRates)
        {
            const auto reader = readerFor (order, rate);
            ASSERT_NE (reader, nullptr);
            juce::AudioBuffer<float> filters ((int) reader->numChannels, 256);
            reader->read (&filters, 0, 256, 0, true, false);

            // The response starts within 0.5 ms (no leading silence) and fades out at the end.
            float peak = 0.0f;

            for (int c = 0; c < filters.getNumChannels(); ++c)
                peak = std::max (peak, filters.getMagnitude (c, 0, 256));

            int start = 256;

            // start also bounds the inner loop, so it can only fall and ends as the earliest
            // sample of any channel that reaches 1 % of the peak.
            for (int c = 0; c < filters.getNumChannels(); ++c)
                for (int i = 0; i < start; ++i)
                    if (std::abs (filters.getSample (c, i)) >= 0.01f * peak)
                        start = i;

            EXPECT_GT (peak, 0.02f) << order << " " << rate;
            // At 44100 Hz the limit is 22.05, cut to 22, so sample 21 is the latest start that
            // passes.
            EXPECT_LT (start, (int) (0.0005 * rate)) << order << " " << rate;

            for (int c = 0; c < filters.getNumChannels(); ++c)
                EXPECT_LT (std::abs (filters.getSample (c, 255)), 1e-3f * peak) << order << " " << rate << " " << c;

            // At the first rate previous is still empty and there is nothing to compare. After
            // that, a file that merely repeats the data of the rate before it fails here.
            if (previous.getNumChannels() > 0)
            {
                float difference = 0.0f;

                for (int c = 0; c < filters.getNumChannels(); ++c)
                    for (int i = 0; i < 256; ++i)
                        difference = std::max (difference, std::abs (filters.getSample (c, i) - previous.getSample (c, i)));

                EXPECT_GT (difference, 1e-3f) << order << " " << rate;
            }

            previous.makeCopyOf (filters);
        }
    }
}

TEST (BuiltInFilterSet, SourceAtTheLeftIsLouderAndEarlierAtTheLeftEarAtEveryRateAndOrder)
{
    for (const auto rate : supportedSampleRates)
    {
        for (int order = 1; order <= 10; ++order)
        {
            const auto reader = readerFor (order, rate);
            ASSERT_NE (reader, nullptr);
            juce::AudioBuffer<float> filters ((int) reader->numChannels, 256);
            reader->read (&filters, 0, 256, 0, true, false);

            const auto left = binauralRendering::renderPlaneWave (filters, order, 90.0f, 0.0f, false);
            const auto right = binauralRendering::renderPlaneWave (filters, order, 90.0f, 0.0f, true);
            const auto ratioDb = 10.0 * std::log10 (binauralRendering::bandEnergy (left, 2000.0, 16000.0, rate)
                                                    / binauralRendering::bandEnergy (right, 2000.0, 16000.0, rate));

            // 6 dB is about four times the energy. Both responses have the same rate, so the ratio
            // needs no scaling by it.
            EXPECT_GT (ratioDb, 6.0) << order << " " << rate;
            const auto [leftArrival, rightArrival] = binauralRendering::arrivals (left, right);
            EXPECT_LT (leftArrival, rightArrival) << order << " " << rate;
        }
    }
}
