#include <gtest/gtest.h>

#include "GainComputer.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

float fromDb (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

/** A gain computer whose detector already reads the level of a constant input, so that the
    level is steady from the first sample and only the smoothing moves. */
GainComputer settledAt (float levelDb, float threshold, float ratio)
{
    GainComputer computer;
    computer.threshold = threshold;
    computer.ratio = ratio;
    computer.attackTime = 5.0f;
    computer.releaseTime = 40.0f;
    computer.prepare (sampleRate, blockSize);
    computer.rmsLevel = fromDb (levelDb);
    return computer;
}

/** Runs numBlocks blocks of a constant input and returns the last gain. */
float runConstant (GainComputer& computer, float input, int numBlocks, int numSamples = blockSize)
{
    std::vector<float> samples ((size_t) numSamples, input);

    for (int b = 0; b < numBlocks; ++b)
        computer.process (samples.data(), numSamples, nullptr);

    return computer.gains[(size_t) numSamples - 1];
}
} // namespace

TEST (GainComputer, StaticCurveSettlesOnTheRatio)
{
    struct Case { float levelDb, threshold, ratio, expectedChangeDb; const char* what; };
    const Case cases[] = {
        { -5.0f, -25.0f, 4.0f, -15.0f, "20 dB above the threshold at 4:1" },
        { -40.0f, -25.0f, 4.0f, 0.0f, "below the threshold" },
        { -5.0f, -25.0f, 1.0f, 0.0f, "ratio 1" },
        { -10.0f, -60.0f, 20.0f, -47.5f, "50 dB above at 20:1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto computer = settledAt (c.levelDb, c.threshold, c.ratio);
        const auto gain = runConstant (computer, fromDb (c.levelDb), 20);

        EXPECT_NEAR (computer.levelDb, c.levelDb, 1.0e-3f);
        EXPECT_NEAR (computer.gainChangeDb, c.expectedChangeDb, 1.0e-3f);
        EXPECT_NEAR (computer.state, c.expectedChangeDb, 1.0e-3f);
        EXPECT_NEAR (gain, fromDb (c.expectedChangeDb), 1.0e-4f);
    }

    // -15 dB is a gain of about 0.178.
    auto computer = settledAt (-5.0f, -25.0f, 4.0f);
    EXPECT_NEAR (runConstant (computer, fromDb (-5.0f), 20), 0.178f, 0.001f);

    // A gain change of -100 dB or less gives exactly 0.
    auto crushing = settledAt (60.0f, -90.0f, 20.0f);
    EXPECT_EQ (runConstant (crushing, fromDb (60.0f), 20), 0.0f);
}

TEST (GainComputer, LevelExactlyOnTheThresholdGivesNoChange)
{
    // With no knee width the knee formula would divide 0 by 0 here.
    auto computer = settledAt (-5.0f, -25.0f, 4.0f);
    runConstant (computer, fromDb (-5.0f), 20);
    const auto stateBefore = computer.state;

    computer.threshold = computer.levelDb;
    runConstant (computer, fromDb (-5.0f), 1, 1);

    EXPECT_EQ (computer.levelDb, computer.threshold);
    EXPECT_EQ (computer.gainChangeDb, 0.0f);
    EXPECT_TRUE (std::isfinite (computer.state));
    EXPECT_GT (computer.state, stateBefore);
    EXPECT_TRUE (std::isfinite (computer.gains[0]));
}

TEST (GainComputer, AttackAndReleaseFollowTheirTimeConstants)
{
    auto computer = settledAt (-5.0f, -25.0f, 4.0f);
    EXPECT_EQ (computer.attackCoef, std::exp (-1000.0f / 240000.0f));
    EXPECT_EQ (computer.rmsCoef, std::exp (-1000.0f / (48000.0f * 200.0f)));

    // The first sample moves a fraction 1 - attackCoef of the way to the target.
    runConstant (computer, fromDb (-5.0f), 1, 1);
    EXPECT_NEAR (computer.state, -15.0f * (1.0f - computer.attackCoef), 1.0e-5f);

    // One attack time constant (5 ms = 240 samples) covers 1 - 1/e of the way.
    computer.reset();
    computer.rmsLevel = fromDb (-5.0f);
    runConstant (computer, fromDb (-5.0f), 1, 240);
    EXPECT_NEAR (computer.state, -15.0f * (1.0f - std::exp (-1.0f)), 0.01f);

    // Release: silence with an empty detector releases by 1/e per 40 ms (1920 samples).
    computer.state = -15.0f;
    computer.rmsLevel = 0.0f;
    runConstant (computer, 0.0f, 4);
    EXPECT_NEAR (computer.state, -15.0f * std::exp (-1.0f), 0.01f);
}

TEST (GainComputer, SilenceGivesUnityAndOnlyTheBlockIsWritten)
{
    GainComputer computer;
    computer.prepare (sampleRate, blockSize);

    std::vector<float> silence (100, 0.0f);
    std::vector<float> output (100, -1.0f);
    computer.process (silence.data(), 100, output.data());

    for (size_t i = 0; i < computer.gains.size(); ++i)
        ASSERT_EQ (computer.gains[i], i < 100 ? 1.0f : 0.0f) << i;

    for (auto gain : output)
        ASSERT_EQ (gain, 1.0f);

    // Longer than prepared: only the prepared block size is processed.
    std::vector<float> longBlock (blockSize + 10, 0.0f);
    computer.process (longBlock.data(), (int) longBlock.size(), nullptr);
    EXPECT_EQ (computer.gains.size(), (size_t) blockSize);
    EXPECT_EQ (computer.gains.back(), 1.0f);
}

TEST (GainComputer, NonFiniteInputCostsAtMostOneBlock)
{
    const float badSamples[] = { std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity() };

    for (auto bad : badSamples)
    {
        auto computer = settledAt (-5.0f, -25.0f, 4.0f);
        const auto settledGain = runConstant (computer, fromDb (-5.0f), 20);

        std::vector<float> burst (blockSize, fromDb (-5.0f));
        burst[100] = bad;
        computer.process (burst.data(), blockSize, nullptr);

        for (auto gain : computer.gains)
            ASSERT_TRUE (std::isfinite (gain));

        EXPECT_TRUE (std::isfinite (computer.rmsLevel));
        EXPECT_TRUE (std::isfinite (computer.state));

        // The detector works again from the next block: the loud input is reduced again
        // once the 200 ms detector has filled up.
        runConstant (computer, fromDb (-5.0f), 1);
        EXPECT_LT (computer.gains.back(), 0.9f);
        EXPECT_NEAR (runConstant (computer, fromDb (-5.0f), 300), settledGain, 0.001f);
    }
}

TEST (GainComputer, RateOfZeroGivesFiniteCoefficients)
{
    GainComputer computer;
    computer.prepare (0.0, 16);

    EXPECT_TRUE (std::isfinite (computer.rmsCoef));
    EXPECT_TRUE (std::isfinite (computer.attackCoef));
    EXPECT_TRUE (std::isfinite (computer.releaseCoef));

    std::vector<float> loud (16, 1.0f);
    computer.process (loud.data(), 16, nullptr);

    for (auto gain : computer.gains)
        EXPECT_TRUE (std::isfinite (gain));

    // Without smoothing the gain is the static curve at once: 0 dB in, -25 + 25 / 4 out.
    EXPECT_NEAR (computer.gains.back(), fromDb (-18.75f), 1.0e-4f);
}
