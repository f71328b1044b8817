/*
 * Exercises a smoothed second-order filter that shares its coefficient set with its owner. A test
 * keeps the set it passed to the filter, overwrites it with lr2::assign, and the next processBlock
 * call notices the change and glides to it over numSteps samples. The glide runs on the roots of
 * the set, so the factoring is checked by itself first. Blocks are overwritten in place and the
 * filter state carries over between calls, so the order and the lengths of the processBlock calls
 * are part of what is tested.
 */
#include <gtest/gtest.h>

#include "Lr2Design.h"
#include "SmoothIirFilter.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// The block only refers to the local pointer array, and processing replaces the samples, so
// callers that need the input afterwards must copy it first.
void processBlock (SmoothIirFilter& filter, float* samples, size_t numSamples)
{
    float* channels[] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, numSamples);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Compares the bytes, which is stricter than ==: 0.0 and -0.0 differ here, and a value that is
// merely close to its target fails.
bool bitEqual (const BiquadValues& a, const BiquadValues& b)
{
    return std::memcmp (a.data(), b.data(), sizeof (a)) == 0;
}

/** Runs a fresh filter over a sine so that its state is settled. */
std::vector<float> sine (float frequencyHz, float sampleRate, int numSamples, int startSample = 0)
{
    std::vector<float> samples ((size_t) numSamples);

    // startSample keeps the phase running across blocks: a call with startSample 8192 continues a
    // sine whose first 8192 samples came from an earlier call.
    for (int t = 0; t < numSamples; ++t)
        samples[(size_t) t] = std::sin (juce::MathConstants<float>::twoPi * frequencyHz * (float) (startSample + t) / sampleRate);

    return samples;
}

struct Move
{
    bool highPass;
    float fromHz, toHz, sampleRate;
    const char* what;
};

// Both ends start at 0 dB, so the range contains unity gain whatever is measured, and it widens
// only by departures from it.
struct GainRange
{
    float lowestDb = 0.0f, highestDb = 0.0f;
};

/** The range of the pass-band gain while the filter glides from one edge to the other, fed
    with its pass-band end: DC for a low-pass, the Nyquist tone for a high-pass. */
GainRange passBandGainDuringGlide (const Move& move)
{
    auto set = lr2::makeSet (lr2::design (move.highPass, move.fromHz, move.sampleRate));
    SmoothIirFilter filter (set);

    // One block of 2048 samples outlasts the default glide of 1024 steps, so the single measured
    // block holds the whole glide plus its tail.
    std::vector<float> block (2048);
    // Lives outside the lambda so that the Nyquist tone keeps alternating 1, -1, 1, -1 over block
    // seams; the low-pass case never advances it, since its input is constant.
    int t = 0;
    GainRange range;

    auto runBlock = [&] (bool measure)
    {
        for (auto& x : block)
            x = move.highPass && (t++ % 2 != 0) ? -1.0f : 1.0f;

        processBlock (filter, block.data(), block.size());

        if (measure)
        {
            for (auto y : block)
            {
                const auto db = juce::Decibels::gainToDecibels (std::abs (y), -200.0f);
                range.lowestDb = std::min (range.lowestDb, db);
                range.highestDb = std::max (range.highestDb, db);
            }
        }
    };

    // Eight unmeasured blocks, 16384 samples, let the start-up transient die out; otherwise it
    // would be taken for a dip of the glide.
    for (int i = 0; i < 8; ++i)
        runBlock (false);

    lr2::assign (*set, lr2::design (move.highPass, move.toHz, move.sampleRate));

    runBlock (true);
    EXPECT_FALSE (filter.gliding);
    return range;
}
} // namespace

TEST (BiquadRoots, RebuildTheSetTheyWereFactoredFrom)
{
    struct Case { BiquadValues values; const char* what; };
    const Case cases[] = {
        { lr2::lowPass (3535.534f, 44100.0f), "low-pass at the default low edge" },
        { lr2::highPass (3535.534f, 44100.0f), "high-pass at the default low edge" },
        { lr2::lowPass (353.553f, 48000.0f), "low-pass at the lowest edge" },
        { lr2::highPass (20000.0f, 44100.0f), "high-pass at 20 kHz" },
        { lr2::lowPass (12000.0f, 48000.0f), "low-pass at a quarter of the rate: both poles at 0" },
        { { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }, "identity" },
        { { 0.5f, 0.3f, 0.2f, -0.9f, 0.4f }, "complex zeros and poles" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto roots = coefficientsToRoots (c.values.data(), c.values.size());
        ASSERT_TRUE (roots.canGlide());

        const auto rebuilt = rootsToCoefficients (roots);

        // The tolerance is absolute up to a magnitude of 1 and relative above it: a coefficient of
        // -1.8 may be off by 3.6e-6, one of 0.01 by 2e-6.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR (rebuilt[i], c.values[i], 2.0e-6f * std::max (1.0f, std::abs (c.values[i]))) << i;
    }

    const BiquadValues identity { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const auto identityRoots = coefficientsToRoots (identity.data(), identity.size());
    // Element 0 holds the gain and the other four the zeros and poles, which for the identity all
    // sit exactly at 0.
    EXPECT_EQ (identityRoots[0], std::complex<double> (1.0));

    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ (identityRoots[i], std::complex<double> (0.0)) << i;

    // A shorter array reads as zeros; a zero gain cannot be interpolated.
    const float gainOnly[] = { 0.5f };
    EXPECT_EQ (coefficientsToRoots (gainOnly, 1)[0], std::complex<double> (0.5));
    const float silence[] = { 0.0f, 0.0f, 0.0f, 0.5f, 0.1f };
    EXPECT_FALSE (coefficientsToRoots (silence, 5).canGlide());
}

TEST (SmoothIirFilter, SteadySetRunsAPlainTransposedDirectFormII)
{
    const auto values = lr2::highPass (3535.534f, 44100.0f);
    SmoothIirFilter filter (lr2::makeSet (values));

    auto input = sine (5000.0f, 44100.0f, 1000);
    // The sine starts at 0, so the first sample becomes a unit impulse, which excites the filter
    // over the whole spectrum as well as at 5 kHz.
    input[0] += 1.0f;
    auto output = input;

    // Uneven blocks: the state carries over.
    processBlock (filter, output.data(), 100);
    processBlock (filter, output.data() + 100, 900);
    EXPECT_FALSE (filter.gliding);

    // Reference recursion with the values in the order b0, b1, b2, a1, a2 and a0 taken as 1. s0
    // must be updated before s1 because it needs the s1 of the previous sample. For the first
    // input of 1, y is values[0] and s0 becomes values[1] - values[3] * values[0].
    float s0 = 0.0f, s1 = 0.0f;

    for (size_t t = 0; t < input.size(); ++t)
    {
        const auto x = input[t];
        const auto y = values[0] * x + s0;
        s0 = values[1] * x - values[3] * y + s1;
        s1 = values[2] * x - values[4] * y;
        EXPECT_NEAR (output[t], y, 1.0e-6f) << t;
    }

    // A decayed state snaps to 0 after the block.
    std::vector<float> silence (20000, 0.0f);
    processBlock (filter, silence.data(), silence.size());
    EXPECT_EQ (filter.filterState[0], 0.0f);
    EXPECT_EQ (filter.filterState[1], 0.0f);
}

TEST (SmoothIirFilter, GlideEndsBitExactOnTheNewSetAndRestartsFromWhereItStands)
{
    auto set = lr2::makeSet (lr2::highPass (3535.534f, 44100.0f));
    SmoothIirFilter filter (set);
    ASSERT_EQ (filter.numSteps, 1024);

    const auto first = lr2::highPass (7071.068f, 44100.0f);
    lr2::assign (*set, first);

    std::vector<float> block (1024, 0.25f);
    processBlock (filter, block.data(), 1);
    EXPECT_TRUE (filter.gliding);
    EXPECT_FALSE (bitEqual (filter.currentValues, first));

    // That makes 1024 samples in all and the glide still counts as running; the 1025th sample
    // lands on the target and clears the flag.
    processBlock (filter, block.data(), 1023);
    EXPECT_TRUE (filter.gliding);

    processBlock (filter, block.data(), 1);
    EXPECT_FALSE (filter.gliding);
    EXPECT_TRUE (bitEqual (filter.currentValues, first));

    // A second change in the middle of a glide: a new count from the roots reached so far,
    // so the coefficients move on without a jump.
    const auto second = lr2::highPass (1000.0f, 44100.0f);
    const auto third = lr2::highPass (12000.0f, 44100.0f);
    lr2::assign (*set, second);
    processBlock (filter, block.data(), 500);
    const auto reached = filter.currentValues;

    lr2::assign (*set, third);
    processBlock (filter, block.data(), 1);
    // Had the old count gone on, this would read 501.
    EXPECT_EQ (filter.stepCounter, 1);

    // One step out of 1024 moves a coefficient only slightly, while a jump straight to the third
    // set would be far larger.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (filter.currentValues[i], reached[i], 0.01f) << i;

    processBlock (filter, block.data(), 1023);
    EXPECT_TRUE (filter.gliding);
    processBlock (filter, block.data(), 1);
    EXPECT_TRUE (bitEqual (filter.currentValues, third));

    // reset () makes the present set current at once.
    lr2::assign (*set, first);
    // No block is processed between the assignment and the checks, so reset () itself has to read
    // the set.
    filter.reset (0.0f);
    EXPECT_FALSE (filter.gliding);
    EXPECT_TRUE (bitEqual (filter.currentValues, first));
}

TEST (SmoothIirFilter, GlideHoldsThePassBandGain)
{
    // With the gain moving linearly these moves bulge by 0.1 .. 15 dB, and the transposed
    // form alone dips by up to 2.5 dB while its state lags behind fast-moving poles.
    const Move moves[] = {
        { false, 3535.534f, 7071.068f, 44100.0f, "low-pass, default low edge up one octave" },
        { true,  3535.534f, 7071.068f, 44100.0f, "high-pass, default low edge up one octave" },
        { false, 7071.068f, 3535.534f, 44100.0f, "low-pass, default low edge down one octave" },
        { true,  7071.068f, 3535.534f, 44100.0f, "high-pass, default low edge down one octave" },
        { false, 353.553f, 13523.108f, 44100.0f, "low-pass, whole low-edge range" },
        { true,  13523.108f, 353.553f, 44100.0f, "high-pass, whole low-edge range down" },
        { false, 1035.265f, 20000.0f, 44100.0f, "low-pass, whole high-edge range" },
        { true,  20000.0f, 1035.265f, 44100.0f, "high-pass, whole high-edge range down" },
        { false, 965.936f, 12000.0f, 48000.0f, "low-pass onto a quarter of the rate" },
    };

    for (const auto& move : moves)
    {
        SCOPED_TRACE (move.what);
        const auto range = passBandGainDuringGlide (move);
        // 0.01 dB is about 0.12 % in amplitude, a tenth of the smallest bulge named above.
        EXPECT_LT (range.highestDb, 0.01f);
        EXPECT_GT (range.lowestDb, -0.01f);
    }
}

TEST (SmoothIirFilter, EdgeMoveDuringASteadyToneGivesNoClick)
{
    constexpr float sampleRate = 44100.0f;
    constexpr float toneHz = 1000.0f;

    struct Case { bool highPass; float fromHz, toHz; float toneHz; const char* what; };
    const Case cases[] = {
        { false, 7071.068f, 14142.136f, toneHz, "low-pass edge up one octave" },
        { false, 20000.0f, 1035.265f, 500.0f, "low-pass edge over the whole high range" },
        { true, 353.553f, 3535.534f, 10000.0f, "high-pass edge up" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto set = lr2::makeSet (lr2::design (c.highPass, c.fromHz, sampleRate));
        SmoothIirFilter filter (set);

        auto settle = sine (c.toneHz, sampleRate, 8192);
        processBlock (filter, settle.data(), settle.size());
        lr2::assign (*set, lr2::design (c.highPass, c.toHz, sampleRate));

        // Starting at sample 8192 keeps the input continuous with the settling block, so a jump at
        // the seam can only come from the filter.
        auto glide = sine (c.toneHz, sampleRate, 2048, 8192);
        processBlock (filter, glide.data(), glide.size());

        // A unit sine changes by at most 2 sin (π f / fs) per sample; the filter stays in its
        // pass band, so its output may change little more than that.
        const auto steadyStep = 2.0f * std::sin (juce::MathConstants<float>::pi * c.toneHz / sampleRate);
        auto largestStep = std::abs (glide[0] - settle.back());

        for (size_t t = 1; t < glide.size(); ++t)
            largestStep = std::max (largestStep, std::abs (glide[t] - glide[t - 1]));

        // For 1000 Hz at 44100 Hz the steady step is about 0.142, so steps up to about 0.157 pass.
        EXPECT_LT (largestStep, steadyStep * 1.1f);
    }
}

TEST (SmoothIirFilter, RandomGlidesStayFinite)
{
    // A fixed seed repeats the same run, so a failure can be reproduced.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float rates[] = { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f };

    // Low-pass and high-pass are drawn with equal chance, so a glide may also cross from one type
    // to the other.
    auto randomSet = [&] (float sampleRate)
    {
        // Edges from 20 Hz up to just below Nyquist, spread over octaves.
        const auto edge = 20.0f * std::pow (2.0f, unit (random) * std::log2 (0.499f * sampleRate / 20.0f));
        return lr2::design (unit (random) < 0.5f, edge, sampleRate);
    };

    std::vector<float> block (256);
    int nonFinite = 0;

    for (int run = 0; run < 40; ++run)
    {
        const auto sampleRate = rates[run % 5];
        auto set = lr2::makeSet (randomSet (sampleRate));
        SmoothIirFilter filter (set);
        filter.numSteps = 64 + (int) (unit (random) * 2048.0f);

        for (int change = 0; change < 30; ++change)
        {
            lr2::assign (*set, randomSet (sampleRate));

            // Some changes land in the middle of a glide, some after its end.
            const auto numBlocks = 1 + (int) (unit (random) * 12.0f);

            for (int b = 0; b < numBlocks; ++b)
            {
                for (auto& x : block)
                    x = unit (random) * 2.0f - 1.0f;

                processBlock (filter, block.data(), block.size());

                for (auto y : block)
                    nonFinite += std::isfinite (y) ? 0 : 1;

                ASSERT_TRUE (isFinite (filter.currentValues));
            }
        }
    }

    EXPECT_EQ (nonFinite, 0);
}

TEST (SmoothIirFilter, BadSetsAndNonFiniteInputCostAtMostOneBlock)
{
    const auto values = lr2::lowPass (5000.0f, 48000.0f);
    auto set = lr2::makeSet (values);
    SmoothIirFilter filter (set);

    // Built by a separate filter with a zero state, and called at once, so the tone it returns is
    // what a cleared filter must reproduce.
    const auto reference = [&values]
    {
        SmoothIirFilter fresh (lr2::makeSet (values));
        auto tone = sine (440.0f, 48000.0f, 256);
        processBlock (fresh, tone.data(), tone.size());
        return tone;
    }();

    struct Case { float badSample; const char* what; };
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), "NaN" },
        { std::numeric_limits<float>::infinity(), "infinity" },
        { -std::numeric_limits<float>::infinity(), "minus infinity" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> burst (256, 0.1f);
        burst[17] = c.badSample;
        processBlock (filter, burst.data(), burst.size());

        // The next block starts from a cleared state: the response of a fresh filter.
        auto tone = sine (440.0f, 48000.0f, 256);
        processBlock (filter, tone.data(), tone.size());

        for (size_t t = 0; t < tone.size(); ++t)
            ASSERT_NEAR (tone[t], reference[t], 1.0e-6f) << t;

        // The tone has left a non-zero state; the comparisons after the loop need a cleared one.
        filter.reset (0.0f);
    }

    // A set with a non-finite value is never used; a set with a zero gain is taken at once.
    *set = std::array<float, 6> { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    auto tone = sine (440.0f, 48000.0f, 256);
    processBlock (filter, tone.data(), tone.size());
    EXPECT_TRUE (bitEqual (filter.currentValues, values));

    for (size_t t = 0; t < tone.size(); ++t)
        ASSERT_NEAR (tone[t], reference[t], 1.0e-6f) << t;

    const BiquadValues silence { 0.0f, 0.0f, 0.0f, -0.5f, 0.0f };
    lr2::assign (*set, silence);
    // tone now holds filtered output, which a zero numerator ignores. What remains in the state is
    // halved from sample to sample by the pole at 0.5, and 255 halvings take a float to exactly 0.
    processBlock (filter, tone.data(), tone.size());
    EXPECT_FALSE (filter.gliding);
    EXPECT_TRUE (bitEqual (filter.currentValues, silence));
    EXPECT_EQ (tone.back(), 0.0f);
}
