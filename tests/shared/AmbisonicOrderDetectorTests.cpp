#include <gtest/gtest.h>

#include "AmbisonicOrderDetector.h"

#include <cmath>
#include <limits>

namespace
{
juce::AudioBuffer<float> bufferWithSignalOn (int numChannels, std::initializer_list<int> loudChannels, int numSamples = 64)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    for (auto ch : loudChannels)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, std::sin (0.1f * (float) (i + ch)));

    return buffer;
}

std::initializer_list<int> noChannels() { return {}; }

juce::AudioBuffer<float> bufferWithOrders (int numChannels, std::initializer_list<int> orders)
{
    juce::AudioBuffer<float> buffer (numChannels, 64);
    buffer.clear();

    for (auto order : orders)
        for (int ch = order * order; ch < (order + 1) * (order + 1) && ch < numChannels; ++ch)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (i * (ch + 1))));

    return buffer;
}
} // namespace

TEST (AmbisonicOrderDetector, FindsTheHighestOrderWithSignal)
{
    struct Case { int channels; std::initializer_list<int> orders; int expected; const char* what; };

    const Case cases[] = {
        { 64, { 0, 1 }, 1, "orders 2 and 3 silent" },
        { 9, { 0, 1 }, 2, "ceiling 2, one silent order bridged" },
        { 64, { 0, 1, 2, 3, 4, 5, 6, 7 }, 7, "every order" },
        { 64, { 0, 1, 2, 3, 6 }, 3, "two silent orders end the search" },
        { 25, { 0, 1, 2, 4 }, 4, "a single silent order is bridged" },
        { 121, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, 10, "tenth order" },
        { 16, { 0, 1, 2 }, 2, "a silent top order" },
    };

    for (const auto& c : cases)
    {
        AmbisonicOrderDetector detector;
        EXPECT_EQ (detector.detectOrder (bufferWithOrders (c.channels, c.orders)), c.expected) << c.what;
    }
}

TEST (AmbisonicOrderDetector, OnlyTheAxialChannelsOfHigherOrdersCount)
{
    // Order 3 carries signal only on channels 10, 11, 13, 14: it counts as silent.
    AmbisonicOrderDetector detector;
    auto buffer = bufferWithOrders (16, { 0, 1, 2 });

    for (int ch : { 10, 11, 13, 14 })
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.5f);

    EXPECT_EQ (detector.detectOrder (buffer), 2);
}

TEST (AmbisonicOrderDetector, SilenceAndSmallBuffersKeepOrClampTheResult)
{
    {
        AmbisonicOrderDetector detector;
        EXPECT_EQ (detector.detectOrder (bufferWithSignalOn (64, noChannels())), 7);
    }
    {
        AmbisonicOrderDetector detector;
        EXPECT_EQ (detector.detectOrder (bufferWithSignalOn (2, { 0, 1 })), 0);
    }
    {
        AmbisonicOrderDetector detector;
        juce::AudioBuffer<float> empty;
        EXPECT_EQ (detector.detectOrder (empty), -1);
    }
    {
        // A clear-flagged buffer is silent.
        AmbisonicOrderDetector detector;
        detector.detectedOrder = 3;
        auto buffer = bufferWithOrders (64, { 0, 1, 2, 3, 4, 5 });
        buffer.clear();
        EXPECT_EQ (detector.detectOrder (buffer), 3);
    }
}

TEST (AmbisonicOrderDetector, NeverAddressesAnOrderAboveTen)
{
    // 256 channels (four 7th-order buses): the ceiling stops at 10.
    AmbisonicOrderDetector detector;
    detector.detectedOrder = 10;
    juce::AudioBuffer<float> buffer (256, 32);

    for (int ch = 0; ch < 256; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 32);

    EXPECT_EQ (detector.detectOrder (buffer), 10);
}

TEST (AmbisonicOrderDetector, NaNCountsAsSignal)
{
    AmbisonicOrderDetector detector;
    auto buffer = bufferWithOrders (16, { 0, 1, 2 });

    for (int ch : { 9, 12, 15 })
        buffer.setSample (ch, 3, std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ (detector.detectOrder (buffer), 3);

    AmbisonicOrderDetector nanOnly;
    nanOnly.detectedOrder = 3;
    auto silent = bufferWithOrders (16, {});
    silent.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (nanOnly.detectOrder (silent), 1) << "a NaN in W is not silence: the search runs";
}

TEST (AmbisonicOrderDetector, HoldEvaluatesEveryHoldBlocksCalls)
{
    const auto loud = bufferWithOrders (64, { 0, 1, 2, 3, 4, 5, 6, 7 });
    const auto low = bufferWithOrders (64, { 0, 1 });

    auto evaluatedCalls = [&] (int hold)
    {
        AmbisonicOrderDetector detector;
        detector.holdBlocks = hold;
        std::vector<int> calls;

        for (int call = 1; call <= 25; ++call)
        {
            // Alternate the signal so that every evaluation changes the result.
            const auto expectedAfterEval = calls.size() % 2 == 0 ? 1 : 7;
            const auto& buffer = expectedAfterEval == 1 ? low : loud;
            const auto before = detector.detectedOrder;
            const auto result = detector.detectOrder (buffer);

            if (result != before)
                calls.push_back (call);
        }

        return calls;
    };

    EXPECT_EQ (evaluatedCalls (10), (std::vector<int> { 1, 11, 21 }));
    EXPECT_EQ (evaluatedCalls (1), (std::vector<int> { 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25 }));
}

TEST (AmbisonicOrderDetector, HoldFromPreparation)
{
    struct Case { double rate; int block; int expected; };

    for (const auto& c : { Case { 48000, 512, 9 }, Case { 48000, 480, 10 }, Case { 44100, 64, 68 },
                           Case { 96000, 4096, 2 }, Case { 48000, 8192, 1 }, Case { 48000, 0, 1 }, Case { 0, 512, 1 } })
        EXPECT_EQ (AmbisonicOrderDetector::holdBlocksFor (c.rate, c.block), c.expected) << c.rate << " Hz, " << c.block;

    AmbisonicOrderDetector detector;
    detector.blockCounter = 5;
    detector.detectedOrder = 4;
    detector.prepare (48000, 512);
    EXPECT_EQ (detector.holdBlocks, 9);
    EXPECT_EQ (detector.blockCounter, 0);
    EXPECT_EQ (detector.detectedOrder, 4);
}
