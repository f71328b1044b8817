/*
 * Runs noise through a filter that handles channels in groups of four lanes and compares each
 * channel with the output of a single-channel filter given the same designs. Two further tests
 * cover recovery from NaN or infinite samples, and repeated preparation at smaller and equal
 * sizes. Designs reach the filters by overwriting their coefficient sets in place between blocks,
 * with no other call to announce the change. State carries over from block to block, so the order
 * of the process calls matters in each test.
 */
#include <gtest/gtest.h>

#include "Lr2Design.h"
#include "MultiChannelSmoothIirFilter.h"
#include "SmoothIirFilter.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;

// Sizes are set before prepare(), which takes no arguments and so can only read them from the
// fields. The group count rounds up: 10 channels give (10 + 3) / 4 = 3 groups, or 12 lanes.
// activeGroups may be smaller than that count.
void prepareFilter (MultiChannelSmoothIirFilter& filter, int numChannels, int blockSize, int activeGroups)
{
    filter.sampleRate = sampleRate;
    filter.blockSize = blockSize;
    filter.numGroups = (numChannels + 3) / 4;
    filter.activeGroups = activeGroups;
    filter.prepare();
}

// The generator is taken by reference, so successive blocks continue one random sequence instead
// of repeating the same noise.
void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random)
{
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int t = 0; t < buffer.getNumSamples(); ++t)
            buffer.setSample (ch, t, noise (random));
}
} // namespace

TEST (MultiChannelSmoothIirFilter, MatchesTheSingleChannelFilterOnEveryLane)
{
    struct Case { int numChannels, activeGroups, blockSize; std::vector<int> blockLengths; const char* what; };
    const Case cases[] = {
        { 64, 16, 256, { 256, 100, 256, 256, 37, 256, 256, 256, 256 }, "all 64 channels, uneven blocks" },
        { 10, 3, 128, { 128, 128, 5, 128, 128, 128, 128, 128, 128, 128 }, "10 channels: two lanes beyond the buffer" },
        { 64, 1, 128, { 128, 128, 128, 128, 128, 128, 128, 128, 128, 128 }, "activeGroups 1 of 16" },
        { 9, 3, 64, { 200, 64, 300, 64, 500 }, "blocks longer than prepared" },
    };

    const auto startSet = lr2::highPass (3535.534f, sampleRate);
    const auto secondSet = lr2::highPass (7071.068f, sampleRate);
    const auto thirdSet = lr2::highPass (1000.0f, sampleRate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::mt19937 random (99);

        MultiChannelSmoothIirFilter filter;
        lr2::assign (*filter.coefficients, startSet);
        prepareFilter (filter, c.numChannels, c.blockSize, c.activeGroups);

        std::vector<juce::dsp::IIR::Coefficients<float>::Ptr> sets;
        std::vector<std::unique_ptr<SmoothIirFilter>> references;

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            sets.push_back (lr2::makeSet (startSet));
            references.push_back (std::make_unique<SmoothIirFilter> (sets.back()));
        }

        // The smaller of the two limits: 10 channels with 3 active groups give min (10, 12) = 10,
        // while 64 channels with 1 active group give min (64, 4) = 4.
        const auto filteredChannels = std::min (c.numChannels, 4 * c.activeGroups);

        for (size_t b = 0; b < c.blockLengths.size(); ++b)
        {
            // A glide starts at the second block and a new one in the middle of it.
            if (b == 1 || b == 4)
            {
                const auto& next = b == 1 ? secondSet : thirdSet;
                lr2::assign (*filter.coefficients, next);

                // The references hold these same sets, so overwriting the values reaches them too.
                // Both sides change between the same two blocks, which keeps their glides aligned
                // sample for sample.
                for (auto& set : sets)
                    lr2::assign (*set, next);
            }

            const auto n = c.blockLengths[b];
            juce::AudioBuffer<float> buffer (c.numChannels, n);
            fillNoise (buffer, random);
            // Filtering overwrites buffer, so the unfiltered samples are kept here for the
            // references.
            juce::AudioBuffer<float> input (buffer);

            filter.process (buffer, n);

            for (int ch = 0; ch < c.numChannels; ++ch)
            {
                juce::AudioBuffer<float> expected (1, n);
                expected.copyFrom (0, 0, input, ch, 0, n);

                // Channels past the active groups skip the reference filter, so they must come out
                // equal to their input.
                if (ch < filteredChannels)
                {
                    juce::dsp::AudioBlock<float> block (expected);
                    references[(size_t) ch]->process (juce::dsp::ProcessContextReplacing<float> (block));
                }

                for (int t = 0; t < n; ++t)
                    ASSERT_NEAR (buffer.getSample (ch, t), expected.getSample (0, t), 1.0e-5f)
                        << "block " << b << " channel " << ch << " sample " << t;
            }
        }

    }
}

TEST (MultiChannelSmoothIirFilter, NonFiniteInputIsClearedWithinOneBlock)
{
    MultiChannelSmoothIirFilter filter;
    lr2::assign (*filter.coefficients, lr2::lowPass (500.0f, sampleRate));
    prepareFilter (filter, 16, 64, 4);

    juce::AudioBuffer<float> buffer (16, 64);
    buffer.clear();
    // Channels 4 to 7 share a group, so the bad sample in channel 5 sits beside the impulse in
    // channel 4 and the silent channel 6.
    buffer.setSample (5, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (9, 3, std::numeric_limits<float>::infinity());
    buffer.setSample (4, 0, 1.0f);
    filter.process (buffer, 64);

    // Only the lanes that saw the bad samples go bad, and only for this block.
    for (int t = 0; t < 64; ++t)
    {
        ASSERT_TRUE (std::isfinite (buffer.getSample (4, t)));
        ASSERT_TRUE (std::isfinite (buffer.getSample (6, t)));
    }

    // With silent input, a non-finite output could only come from state left by the previous
    // block.
    buffer.clear();
    filter.process (buffer, 64);

    for (int ch = 0; ch < 16; ++ch)
        for (int t = 0; t < 64; ++t)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, t))) << ch << " " << t;

    // The good lane keeps its state: its impulse response goes on ringing.
    EXPECT_NE (buffer.getSample (4, 0), 0.0f);
    // Exactly zero, because silence through a cleared state yields nothing.
    EXPECT_EQ (buffer.getSample (5, 0), 0.0f);
}

TEST (MultiChannelSmoothIirFilter, PrepareReusesItsMemoryWhenTheSizeDoesNotGrow)
{
    MultiChannelSmoothIirFilter filter;
    lr2::assign (*filter.coefficients, lr2::lowPass (5000.0f, sampleRate));
    prepareFilter (filter, 64, 512, 16);

    const auto* frames = filter.groupBuffers.data();
    const auto* state = filter.filterState.data();

    juce::AudioBuffer<float> buffer (64, 512);
    buffer.clear();
    // An impulse on the last sample leaves the filter no time to decay, so state is certain to
    // remain when the block ends.
    buffer.setSample (0, 511, 1.0f);
    filter.process (buffer, 512);
    // Without this the later check for zero would pass even if prepare() cleared nothing.
    ASSERT_NE (filter.filterState[0].lanes[0], 0.0f);

    // An order change: fewer groups, same block size.
    prepareFilter (filter, 16, 512, 4);
    EXPECT_EQ (filter.groupBuffers.data(), frames);
    EXPECT_EQ (filter.filterState.data(), state);
    EXPECT_EQ (filter.filterState[0].lanes[0], 0.0f);

    // Growing back to the first size must still fit the memory allocated then, so the address
    // stays the same.
    prepareFilter (filter, 64, 512, 16);
    EXPECT_EQ (filter.groupBuffers.data(), frames);

    // Frames are 16-byte aligned vectors.
    EXPECT_EQ (reinterpret_cast<uintptr_t> (filter.groupBuffers.data()) % 16, 0u);
    EXPECT_EQ (reinterpret_cast<uintptr_t> (filter.filterState.data()) % 16, 0u);
}
