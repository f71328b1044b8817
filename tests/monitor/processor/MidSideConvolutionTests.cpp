/*
 * Compares the partitioned mid/side renderer with a plain convolution in double precision. Each
 * test makes noise or a tone, installs filters through a Fixture, runs the signal through render
 * or process in blocks, and holds the result against directRendering at the same sample index, so
 * any added delay would fail. Further tests cover inputs that stop, the crossfade to a new filter
 * set with the place where old sets are freed, and reset. The renderer keeps its history between
 * calls, so consecutive calls continue one signal.
 */
#include <gtest/gtest.h>

#include "MidSideConvolution.h"

#include <ProcessorDrive.h>

#include <cmath>
#include <vector>

namespace
{
using Output = MidSideConvolution::Output;

// Several lengths and positions below are chosen relative to this value, so changing it may take
// them off the partition edges they are meant to hit or miss.
constexpr int partitionSize = 128;

// Values lie between -amplitude and amplitude. The generator is shared by reference, so the seed
// and the order of calls together fix all test data.
std::vector<float> noise (int length, juce::Random& random, float amplitude = 1.0f)
{
    std::vector<float> x ((size_t) length);

    for (auto& v : x)
        v = amplitude * (random.nextFloat() * 2.0f - 1.0f);

    return x;
}

/** Left and right as the renderer forms them, by direct convolution in double precision:
    an input without filter taps passes unchanged, and inputs from numFilters up are left out. */
std::pair<std::vector<double>, std::vector<double>> directRendering (const std::vector<std::vector<float>>& inputs,
                                                                      const std::vector<std::vector<float>>& filters,
                                                                      const std::vector<Output>& outputs)
{
    // All inputs must have the length of the first, and there must be at least one.
    const auto length = inputs[0].size();
    std::vector<double> mid (length), side (length);

    for (size_t c = 0; c < std::min (inputs.size(), filters.size()); ++c)
    {
        auto& sum = outputs[c] == Output::side ? side : mid;
        const auto& h = filters[c];

        for (size_t t = 0; t < length; ++t)
        {
            if (h.empty())
            {
                sum[t] += inputs[c][t];
                continue;
            }

            double acc = 0.0;

            // Stops at k = t, so that t - k cannot wrap below zero; samples before the start count
            // as silence.
            for (size_t k = 0; k < std::min (h.size(), t + 1); ++k)
                acc += (double) h[k] * inputs[c][t - k];

            sum[t] += acc;
        }
    }

    std::vector<double> left (length), right (length);

    for (size_t t = 0; t < length; ++t)
    {
        // Side enters the right ear with opposite sign: mid 1 and side 0.5 give 1.5 on the left
        // and 0.5 on the right.
        left[t] = mid[t] + side[t];
        right[t] = mid[t] - side[t];
    }

    return { left, right };
}

/** The renderer's view of each filter; an empty one has no taps. */
std::vector<ConvolutionSet::Filter> filterViews (const std::vector<std::vector<float>>& filters)
{
    std::vector<ConvolutionSet::Filter> views;

    // The views point into the given vectors and copy no taps, so those vectors must outlive every
    // use of the views.
    for (const auto& h : filters)
        views.push_back ({ h.empty() ? nullptr : h.data(), (int) h.size() });

    return views;
}

std::unique_ptr<ConvolutionSet> makeSet (const PartitionTransform& transform, const std::vector<std::vector<float>>& filters)
{
    // The temporary vector of views lives until the end of this expression, long enough for the
    // constructor to read it.
    return std::make_unique<ConvolutionSet> (transform, filterViews (filters).data(), (int) filters.size());
}

/** Runs the whole input through the renderer in calls of blockSize samples (the last one shorter). */
std::pair<std::vector<float>, std::vector<float>> render (MidSideConvolution& renderer, const std::vector<std::vector<float>>& inputs,
                                                          int numInputs, int blockSize)
{
    const auto length = (int) inputs[0].size();
    std::vector<float> left ((size_t) length), right ((size_t) length);
    // Holds a pointer for every input, although numInputs may be smaller; the renderer is then
    // told of the first ones only.
    std::vector<const float*> pointers (inputs.size());

    for (int start = 0; start < length; start += blockSize)
    {
        for (size_t c = 0; c < inputs.size(); ++c)
            pointers[c] = inputs[c].data() + start;

        // With 700 samples in blocks of 64, ten full calls are followed by one of 60.
        const auto n = std::min (blockSize, length - start);
        renderer.process (pointers.data(), numInputs, left.data() + start, right.data() + start, n);
    }

    return { left, right };
}

// The loop runs over a, so b must be at least as long.
double largestDifference (const std::vector<float>& a, const std::vector<double>& b)
{
    double largest = 0.0;

    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs ((double) a[i] - b[i]));

    return largest;
}

double largestMagnitude (const std::vector<double>& a)
{
    double largest = 0.0;

    for (auto v : a)
        largest = std::max (largest, std::abs (v));

    return largest;
}

// A renderer prepared at 48 kHz together with the transform it uses. Tests build their filter sets
// with the same transform, so that both agree on the partition size.
struct Fixture
{
    explicit Fixture (std::vector<Output> outputs)
        : transform (std::make_shared<PartitionTransform> (partitionSize)),
          renderer (outputs)
    {
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // failure here is recorded and the test goes on.
        EXPECT_TRUE (renderer.prepare (transform, 48000.0));
    }

    std::shared_ptr<PartitionTransform> transform;
    MidSideConvolution renderer;
};

/** A set that counts its destructions, to see where sets are freed. */
struct CountedSet : ConvolutionSet
{
    CountedSet (const PartitionTransform& t, const std::vector<std::vector<float>>& filters, int& destroyed)
        : ConvolutionSet (t, filterViews (filters).data(), (int) filters.size()), destructions (destroyed) {}

    // Overrides a virtual destructor, so sets deleted through a ConvolutionSet pointer are counted
    // too.
    ~CountedSet() override { ++destructions; }

    // Refers to a variable of the test, which must be declared before the fixture, because the
    // renderer may still free a set when the fixture is destroyed.
    int& destructions;
};
} // namespace

TEST (MidSideConvolution, EqualsDirectConvolutionForEveryFilterAndBlockLength)
{
    // Four inputs: mid, side, mid with filters, and a mid input without filter taps.
    const std::vector<Output> outputs { Output::mid, Output::side, Output::mid, Output::mid };
    juce::Random random (3);
    std::vector<std::vector<float>> inputs;

    for (size_t c = 0; c < outputs.size(); ++c)
        inputs.push_back (noise (6500, random));

    // One tap, then one below, exactly at and one above two partitions of 128, then many
    // partitions with the last only partly filled (2000 = 15 * 128 + 80).
    for (int filterLength : { 1, 255, 256, 257, 2000 })
    {
        std::vector<std::vector<float>> filters;

        // Scaling by one over the root of the length keeps the output level about the same for
        // short and long filters.
        for (int c = 0; c < 3; ++c)
            filters.push_back (noise (filterLength, random, 1.0f / std::sqrt ((float) filterLength)));

        filters.push_back ({});
        const auto [expectedLeft, expectedRight] = directRendering (inputs, filters, outputs);
        // Relative to the loudest expected sample, since rounding errors grow with the signal.
        const auto tolerance = 2.0e-6 * std::max (largestMagnitude (expectedLeft), largestMagnitude (expectedRight));

        // From single samples to calls that span many partitions. None but 64 and 512 fit the
        // partition grid, and 37 leaves a last call of 25 samples.
        for (int blockSize : { 1, 37, 64, 512, 3000 })
        {
            SCOPED_TRACE ("filter length " + std::to_string (filterLength) + ", block " + std::to_string (blockSize));
            // A new renderer for each block size, so no history carries over from the previous
            // run.
            Fixture fixture (outputs);
            fixture.renderer.installNow (makeSet (*fixture.transform, filters));

            const auto [left, right] = render (fixture.renderer, inputs, 4, blockSize);
            EXPECT_LT (largestDifference (left, expectedLeft), tolerance);
            EXPECT_LT (largestDifference (right, expectedRight), tolerance);
        }
    }
}

TEST (MidSideConvolution, InputsWithoutFiltersPassAndInputsBeyondTheSetAreLeftOut)
{
    const std::vector<Output> outputs { Output::mid, Output::side, Output::mid };
    juce::Random random (5);
    const std::vector<std::vector<float>> inputs { noise (700, random), noise (700, random), noise (700, random) };

    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> filters;   // none installed when empty
        // Decides whether a set is installed at all. The filters still shape the expected signal,
        // and three empty ones describe the plain pass-through of the case without a set.
        bool installed;
    };

    // Without a set every input passes; a set covers its channels only.
    for (const auto& c : { Case { "no set", { {}, {}, {} }, false },
                           Case { "two filters", { { 0.5f, 0.25f }, { -1.0f } }, true },
                           Case { "one without taps", { { 0.5f, 0.25f }, {} }, true } })
    {
        SCOPED_TRACE (c.name);
        Fixture fixture (outputs);

        if (c.installed)
            fixture.renderer.installNow (makeSet (*fixture.transform, c.filters));

        // With two filters for three inputs the third is missing from the expected signal; in the
        // last case the side input passes unchanged as well.
        const auto [expectedLeft, expectedRight] = directRendering (inputs, c.filters, outputs);
        const auto [left, right] = render (fixture.renderer, inputs, 3, 64);
        EXPECT_LT (largestDifference (left, expectedLeft), 1.0e-5);
        EXPECT_LT (largestDifference (right, expectedRight), 1.0e-5);
    }
}

TEST (MidSideConvolution, FewerInputsThanBeforeCountAsSilent)
{
    // The third input stops mid-partition: what it gave before keeps ringing through its
    // filter, nothing after.
    const std::vector<Output> outputs { Output::mid, Output::side, Output::mid };
    juce::Random random (7);
    std::vector<std::vector<float>> inputs { noise (1000, random), noise (1000, random), noise (1000, random) };
    const std::vector<std::vector<float>> filters { noise (300, random, 0.1f), noise (300, random, 0.1f), noise (300, random, 0.1f) };

    Fixture fixture (outputs);
    fixture.renderer.installNow (makeSet (*fixture.transform, filters));

    // Run only to fill the renderer's history; 1000 = 7 * 128 + 104, so it ends 104 samples into a
    // partition.
    const auto [first, firstRight] = render (fixture.renderer, { inputs[0], inputs[1], inputs[2] }, 3, 1000);
    juce::ignoreUnused (first, firstRight);

    auto silenced = inputs;
    std::fill (silenced[2].begin(), silenced[2].end(), 0.0f);
    // The renderer is told of two inputs, so the zeros written into the third serve only the
    // expected signal. The first 24 samples complete the partition left open.
    const auto [left, right] = render (fixture.renderer, silenced, 2, 100);

    std::vector<std::vector<float>> whole;

    for (size_t c = 0; c < 3; ++c)
    {
        whole.push_back (inputs[c]);
        whole.back().insert (whole.back().end(), silenced[c].begin(), silenced[c].end());
    }

    // Rendering both parts as one signal gives the expected ringing: with 300 taps the third input
    // is heard for up to 299 samples after it stops.
    const auto [expectedLeft, expectedRight] = directRendering (whole, filters, outputs);
    const std::vector<double> tailLeft (expectedLeft.begin() + 1000, expectedLeft.end());
    const std::vector<double> tailRight (expectedRight.begin() + 1000, expectedRight.end());
    EXPECT_LT (largestDifference (left, tailLeft), 1.0e-5);
    EXPECT_LT (largestDifference (right, tailRight), 1.0e-5);
}

TEST (MidSideConvolution, ANewSetIsCrossfadedInAndOldSetsAreFreedOnlyOffTheAudioThread)
{
    const std::vector<Output> outputs { Output::mid, Output::side };
    juce::Random random (11);
    const std::vector<std::vector<float>> oldFilters { noise (300, random, 0.1f), noise (300, random, 0.1f) };
    const std::vector<std::vector<float>> newFilters { noise (200, random, 0.1f), noise (200, random, 0.1f) };

    // A 100 Hz tone: its own steps are small, a hard switch of filters is not.
    std::vector<std::vector<float>> inputs (2, std::vector<float> (48000));

    // At 100 Hz and 48 kHz the unfiltered tone moves by at most 2 * pi * 100 / 48000, about 0.013,
    // per sample. Sine and cosine make mid and side differ, so the ears do too.
    for (int i = 0; i < 48000; ++i)
    {
        inputs[0][(size_t) i] = std::sin (2.0f * juce::MathConstants<float>::pi * 100.0f * (float) i / 48000.0f);
        inputs[1][(size_t) i] = std::cos (2.0f * juce::MathConstants<float>::pi * 100.0f * (float) i / 48000.0f);
    }

    // Declared before the fixture, whose renderer still owns the new set at the end and counts it
    // here when destroyed.
    int destroyed = 0;
    Fixture fixture (outputs);
    fixture.renderer.installNow (std::make_unique<CountedSet> (*fixture.transform, oldFilters, destroyed));

    std::vector<float> left (48000), right (48000);
    const float* pointers[2];

    // The set arrives between calls, mid-partition; it is installed at the next partition
    // boundary and faded in over 50 ms.
    const auto takeAt = 12000;
    // Rounds up to the next multiple of 128: 12127 / 128 gives 94 in whole numbers, and 94 * 128 =
    // 12032.
    const auto fadeStart = (takeAt + partitionSize - 1) / partitionSize * partitionSize;
    // 50 ms at 48 kHz are 2400 samples, so the crossfade ends at 14432.
    const auto fadeEnd = fadeStart + 2400;
    // Makes sure the set really arrives inside a partition, should the constants change.
    ASSERT_NE (fadeStart, takeAt);

    // The step must divide takeAt, or the branch that hands over the new set would never run.
    for (int start = 0; start < 48000; start += 100)
    {
        if (start == takeAt)
        {
            ASSERT_TRUE (fixture.renderer.canTakeSet());
            // The renderer takes ownership of the raw pointer; the set is not freed by the test.
            fixture.renderer.takeSet (new CountedSet (*fixture.transform, newFilters, destroyed));
            EXPECT_FALSE (fixture.renderer.canTakeSet()) << "one set waits at a time";

            // A set that is not wanted any more goes straight back.
            fixture.renderer.retire (new CountedSet (*fixture.transform, newFilters, destroyed));
        }

        pointers[0] = inputs[0].data() + start;
        pointers[1] = inputs[1].data() + start;
        fixture.renderer.process (pointers, 2, left.data() + start, right.data() + start, 100);
    }

    EXPECT_EQ (destroyed, 0) << "nothing is freed while processing";
    fixture.renderer.releaseRetired();
    // Three sets were made, and the new one is still in use.
    EXPECT_EQ (destroyed, 2) << "the unwanted set and the old one, after the crossfade";

    // The old filters up to the boundary, the new ones from the end of the crossfade.
    const auto oldRendering = directRendering (inputs, oldFilters, outputs);
    // Both references run over the whole input, as if their filters had been installed from the
    // start.
    const auto newRendering = directRendering (inputs, newFilters, outputs);

    for (int i = 0; i < 48000; ++i)
    {
        // Samples inside the crossfade match neither reference and are judged only by their step
        // size below.
        if (i < fadeStart)
        {
            ASSERT_NEAR (left[(size_t) i], oldRendering.first[(size_t) i], 1.0e-5) << i;
            ASSERT_NEAR (right[(size_t) i], oldRendering.second[(size_t) i], 1.0e-5) << i;
        }
        else if (i >= fadeEnd)
        {
            ASSERT_NEAR (left[(size_t) i], newRendering.first[(size_t) i], 1.0e-5) << i;
            ASSERT_NEAR (right[(size_t) i], newRendering.second[(size_t) i], 1.0e-5) << i;
        }
    }

    // No step beyond the tone's own, even where the two sets meet.
    for (const auto* ear : { left.data(), right.data() })
    {
        // Starts at sample 1000 to leave out the onset, where the cosine jumps from silence to 1
        // and the 300 taps are still filling.
        const auto own = std::max (processorDrive::largestStep (ear, 1000, fadeStart), processorDrive::largestStep (ear, fadeEnd, 48000));
        // The range reaches one sample past the crossfade on either side, so the joins themselves
        // are measured. The 5 percent allow for the blend of two filters.
        EXPECT_LE (processorDrive::largestStep (ear, fadeStart - 1, fadeEnd + 1), 1.05f * own);
    }
}

TEST (MidSideConvolution, ResetClearsTheHistory)
{
    const std::vector<Output> outputs { Output::mid };
    juce::Random random (13);
    const std::vector<std::vector<float>> inputs { noise (900, random) };
    const std::vector<std::vector<float>> filters { noise (400, random, 0.1f) };

    Fixture fixture (outputs);
    fixture.renderer.installNow (makeSet (*fixture.transform, filters));
    const auto fresh = render (fixture.renderer, inputs, 1, 50);
    fixture.renderer.reset();
    const auto again = render (fixture.renderer, inputs, 1, 50);

    // Compared for exact equality: the first run ends 4 samples into a partition (900 = 7 * 128 +
    // 4), so reset must restore the position as well as clear the history, while the installed set
    // stays.
    for (size_t i = 0; i < fresh.first.size(); ++i)
        ASSERT_EQ (fresh.first[i], again.first[i]) << i;
}
