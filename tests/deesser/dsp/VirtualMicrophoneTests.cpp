/*
 * Steers a beam over ambisonic test input of order 7 and checks its gain. Input comes from
 * planeWave, which encodes a direction with the microphone's own harmonics, so the first test pins
 * those to closed formulas and the rest build on them. steerBeam sets a starting beam with no
 * ramp, and beam runs one block; the microphone remembers the gains of that block, and the next
 * one ramps from them when direction or focus changes. Tests that expect a constant gain therefore
 * steer first with the same values they then process.
 */
#include <gtest/gtest.h>

#include "VirtualMicrophone.h"

#include <cmath>
#include <vector>

namespace
{
// Order 7 means (7 + 1)^2 = 64 channels. That numSamples is 64 as well is no link between the two.
constexpr int maxOrder = 7;
constexpr int numSamples = 64;

float radians (float degrees)
{
    return degrees * juce::MathConstants<float>::pi / 180.0f;
}

/** A plane wave from a direction, SN3D-encoded, with a constant or a sine signal. */
juce::AudioBuffer<float> planeWave (float azimuth, float elevation, bool constant = false)
{
    std::vector<float> harmonics;
    VirtualMicrophone::evaluateRealSphericalHarmonics (azimuth, elevation, maxOrder, harmonics);

    juce::AudioBuffer<float> buffer ((int) harmonics.size(), numSamples);

    // The harmonic of channel 0 is 1, so that channel carries the bare signal and serves as the
    // reference for unity gain. The sine is 0 at t = 0, so tests that look at the first sample ask
    // for the constant.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int t = 0; t < numSamples; ++t)
            buffer.setSample (ch, t, harmonics[(size_t) ch] * (constant ? 1.0f : std::sin (0.3f * (float) t)));

    return buffer;
}

// The microphone is passed by reference because a call changes it: the next call ramps from the
// gains this one ended on.
juce::AudioBuffer<float> beam (VirtualMicrophone& microphone, const juce::AudioBuffer<float>& input,
                               float azimuth, float elevation, float focus)
{
    juce::AudioBuffer<float> output (1, input.getNumSamples());
    output.clear();
    microphone.processBeam (input, azimuth, elevation, focus, output);
    return output;
}
} // namespace

TEST (VirtualMicrophone, HarmonicsFollowTheAmbisonicConventionWithoutCondonShortleyPhase)
{
    struct Direction { float azimuth, elevation; };
    const Direction directions[] = { { 0.0f, 0.0f }, { 90.0f, 0.0f }, { 30.0f, 20.0f }, { -135.0f, 50.0f }, { 170.0f, -75.0f } };

    for (const auto& d : directions)
    {
        SCOPED_TRACE (testing::Message() << "az " << d.azimuth << " el " << d.elevation);
        std::vector<float> y;
        VirtualMicrophone::evaluateRealSphericalHarmonics (d.azimuth, d.elevation, maxOrder, y);
        ASSERT_EQ (y.size(), 64u);

        const auto az = radians (d.azimuth);
        const auto el = radians (d.elevation);
        const auto s3 = std::sqrt (3.0f) / 2.0f;
        // Channels run order by order, degree -n to n within order n. At azimuth 90, elevation 0,
        // channel 1 is cos (0) * sin (90 degrees) = +1; with the Condon-Shortley phase it would
        // come out as -1.
        const float expected[] = {
            1.0f,
            std::cos (el) * std::sin (az), std::sin (el), std::cos (el) * std::cos (az),
            s3 * std::cos (el) * std::cos (el) * std::sin (2.0f * az),
            s3 * std::sin (2.0f * el) * std::sin (az),
            0.5f * (3.0f * std::sin (el) * std::sin (el) - 1.0f),
            s3 * std::sin (2.0f * el) * std::cos (az),
            s3 * std::cos (el) * std::cos (el) * std::cos (2.0f * az),
        };

        // Only orders 0 to 2, nine channels, are compared with formulas; the higher ones are
        // covered by the sum below.
        for (size_t i = 0; i < std::size (expected); ++i)
            EXPECT_NEAR (y[i], expected[i], 2.0e-6f) << "channel " << i;

        // SN3D: the squares of each order's harmonics sum to 1 in every direction.
        for (int n = 0; n <= maxOrder; ++n)
        {
            // Order n fills the channels from n * n up to (n + 1) * (n + 1) - 1, so order 2 sums
            // channels 4 to 8.
            auto sum = 0.0f;

            for (int i = n * n; i < (n + 1) * (n + 1); ++i)
                sum += y[(size_t) i] * y[(size_t) i];

            EXPECT_NEAR (sum, 1.0f, 1.0e-5f) << "order " << n;
        }
    }
}

TEST (VirtualMicrophone, PlaneWaveFromTheLookDirectionHasUnityGainAtEveryFocus)
{
    struct Direction { float azimuth, elevation; };
    const Direction directions[] = { { 0.0f, 0.0f }, { 90.0f, 0.0f }, { -135.0f, 30.0f }, { 45.0f, -60.0f }, { 180.0f, 89.0f } };
    const float focusOrders[] = { 0.0f, 0.5f, 1.0f, 2.5f, 3.0f, 6.3f, 7.0f };

    for (const auto& d : directions)
    {
        const auto input = planeWave (d.azimuth, d.elevation);

        for (auto focus : focusOrders)
        {
            SCOPED_TRACE (testing::Message() << "az " << d.azimuth << " el " << d.elevation << " focus " << focus);
            // A fresh microphone per focus, steered before its block, so no ramp from another beam
            // mixes into the result.
            VirtualMicrophone microphone (maxOrder);
            microphone.steerBeam (focus, d.azimuth, d.elevation);
            const auto output = beam (microphone, input, d.azimuth, d.elevation, focus);

            for (int t = 0; t < numSamples; ++t)
                ASSERT_NEAR (output.getSample (0, t), input.getSample (0, t), 2.0e-5f) << t;
        }
    }

    // A sharper beam picks up less from the side.
    const auto side = planeWave (90.0f, 0.0f, true);
    VirtualMicrophone wide (maxOrder), sharp (maxOrder);
    wide.steerBeam (1.0f, 0.0f, 0.0f);
    sharp.steerBeam (7.0f, 0.0f, 0.0f);
    EXPECT_LT (std::abs (beam (sharp, side, 0.0f, 0.0f, 7.0f).getSample (0, 0)),
               std::abs (beam (wide, side, 0.0f, 0.0f, 1.0f).getSample (0, 0)));
}

TEST (VirtualMicrophone, FocusBlendsTheInPhaseWeightsOfTheNeighbouringOrders)
{
    VirtualMicrophone microphone (maxOrder);
    std::vector<float> order2, order3, order7;
    VirtualMicrophone::computeInPhaseWeights (2, order2);
    VirtualMicrophone::computeInPhaseWeights (3, order3);
    VirtualMicrophone::computeInPhaseWeights (7, order7);

    // In-phase weights of order 1: 1 and 1/3.
    std::vector<float> order1;
    VirtualMicrophone::computeInPhaseWeights (1, order1);
    EXPECT_FLOAT_EQ (order1[1], 1.0f / 3.0f);

    // 2.5 lies halfway between orders 2 and 3, which gives each half the weight. Order 2 has only
    // three entries, so weights[3] is half of order3[3].
    microphone.setFocusOrder (2.5f);
    ASSERT_EQ (microphone.weights.size(), 4u);

    for (size_t k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (microphone.weights[k], 0.5f * (k < 3 ? order2[k] : 0.0f) + 0.5f * order3[k]) << k;

    microphone.setFocusOrder (7.0f);
    ASSERT_EQ (microphone.weights.size(), 8u);

    for (size_t k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ (microphone.weights[k], order7[k]) << k;

    // Focus 0 is the W channel alone, unscaled.
    VirtualMicrophone omni (maxOrder);
    omni.steerBeam (0.0f, 30.0f, 10.0f);
    const auto input = planeWave (-100.0f, 40.0f);
    const auto output = beam (omni, input, 30.0f, 10.0f, 0.0f);

    for (int t = 0; t < numSamples; ++t)
        ASSERT_EQ (output.getSample (0, t), input.getSample (0, t));
}

TEST (VirtualMicrophone, GainsRampAcrossOneBlockOnlyWhenTheBeamChanges)
{
    // A constant plane wave from the side: the output is the beam's gain in that direction.
    const auto input = planeWave (60.0f, 10.0f, true);
    VirtualMicrophone microphone (maxOrder);
    microphone.steerBeam (2.0f, 0.0f, 0.0f);

    auto isConstant = [] (const juce::AudioBuffer<float>& b)
    {
        for (int t = 1; t < b.getNumSamples(); ++t)
            if (b.getSample (0, t) != b.getSample (0, 0))
                return false;

        return true;
    };

    const auto steady = beam (microphone, input, 0.0f, 0.0f, 2.0f);
    EXPECT_TRUE (isConstant (steady));
    const auto oldGain = steady.getSample (0, 0);

    // A changed azimuth: a linear ramp over exactly one block, then the new gain.
    const auto ramp = beam (microphone, input, 45.0f, 0.0f, 2.0f);
    const auto after = beam (microphone, input, 45.0f, 0.0f, 2.0f);
    EXPECT_TRUE (isConstant (after));
    const auto newGain = after.getSample (0, 0);
    // Without a clear difference between the two gains the ramp checks would pass on a flat
    // output.
    ASSERT_GT (newGain - oldGain, 0.1f);

    EXPECT_NEAR (ramp.getSample (0, 0), oldGain, 1.0e-6f);

    // The ramp starts on the old gain and stops one step short: t = 32 is halfway, t = 63 is at
    // 63/64, and the next block opens on the new gain.
    for (int t = 0; t < numSamples; ++t)
        EXPECT_NEAR (ramp.getSample (0, t), oldGain + (newGain - oldGain) * (float) t / numSamples, 1.0e-5f) << t;

    // Focus rising from order 2 to 3: the channels of order 3 enter from a gain of 0.
    juce::AudioBuffer<float> order3Only (input.getNumChannels(), numSamples);
    order3Only.clear();

    // Order 3 sits in channels 9 to 15. With the others silent, the output shows nothing but what
    // these channels add.
    for (int ch = 9; ch < 16; ++ch)
        order3Only.copyFrom (ch, 0, input, ch, 0, numSamples);

    const auto entering = beam (microphone, order3Only, 45.0f, 0.0f, 3.0f);
    EXPECT_EQ (entering.getSample (0, 0), 0.0f);
    EXPECT_NE (entering.getSample (0, numSamples - 1), 0.0f);

    // Focus falling back: they leave at once.
    const auto leaving = beam (microphone, order3Only, 45.0f, 0.0f, 2.0f);
    EXPECT_TRUE (isConstant (leaving));
    EXPECT_EQ (leaving.getSample (0, 0), 0.0f);
}

TEST (VirtualMicrophone, NeverAllocatesAfterConstructionAndLimitsItsInputs)
{
    VirtualMicrophone microphone (maxOrder);
    // Addresses taken before any call; a vector that grew past its capacity would have moved its
    // storage and changed its data () pointer.
    const auto* weights = microphone.weights.data();
    const auto* coefficients = microphone.coefficients.data();
    const auto* previous = microphone.previousCoefficients.data();
    const auto* previousWeights = microphone.previousWeights.data();
    const auto* high = microphone.inPhaseHigh.data();
    const auto* low = microphone.inPhaseLow.data();

    const auto input = planeWave (10.0f, 10.0f);
    // The list goes past both ends of the range and to NaN; for these the output only has to be
    // finite.
    const float focusOrders[] = { 0.0f, 7.0f, 3.5f, 1.0f, 6.99f, -2.0f, 12.0f, std::nanf ("") };

    for (auto focus : focusOrders)
    {
        // The block asks for another direction than the steered one, so a change of beam is
        // covered too.
        microphone.steerBeam (focus, 20.0f, -5.0f);
        const auto output = beam (microphone, input, 25.0f, 5.0f, focus);

        for (int t = 0; t < numSamples; ++t)
            ASSERT_TRUE (std::isfinite (output.getSample (0, t))) << focus;
    }

    EXPECT_EQ (microphone.weights.data(), weights);
    EXPECT_EQ (microphone.coefficients.data(), coefficients);
    EXPECT_EQ (microphone.previousCoefficients.data(), previous);
    EXPECT_EQ (microphone.previousWeights.data(), previousWeights);
    EXPECT_EQ (microphone.inPhaseHigh.data(), high);
    EXPECT_EQ (microphone.inPhaseLow.data(), low);

    // An input with fewer channels than the focus needs: the missing ones are left out.
    juce::AudioBuffer<float> firstOrder (4, numSamples);
    // Focus 7 would need 64 channels and only 4 exist; the silent input must then give exact
    // silence.
    firstOrder.clear();
    const auto output = beam (microphone, firstOrder, 0.0f, 0.0f, 7.0f);
    EXPECT_EQ (output.getMagnitude (0, 0, numSamples), 0.0f);
}
