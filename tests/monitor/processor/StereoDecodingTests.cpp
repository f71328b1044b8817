/*
 * Feeds known signals to the four decoding methods (0 stereo, 1 UHJ with recursive filters, 2 UHJ
 * with FIR filters, 3 binaural) and compares the two output channels with values worked out by
 * hand or by slow direct convolution. Most tests get a processor from makePreparedProcessor and
 * push blocks through runBlock, which processes in place on a buffer as wide as the input.
 * Filters, gain and detected order carry over from block to block, so a test that needs a fresh
 * state makes a new processor. Later tests replay one fixed sequence under different block sizes
 * and announced maximums and expect the same result.
 */
#include <gtest/gtest.h>

#include "HostBlockSize.h"
#include "ProcessorTestHelpers.h"
#include "UhjPhaseNetworks.h"

#include <ProcessorDrive.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
// The channel is captured by value, so the returned function stays valid after this call.
auto unitSampleOn (int channel)
{
    return [channel] (int ch, int i) { return ch == channel && i == 0 ? 1.0f : 0.0f; };
}

/** Phase in degrees of a signal at a frequency, over whole periods of it. */
double phaseAt (const float* x, int n, double frequency, double rate)
{
    // One bin of a Fourier transform. Over whole periods the mirrored frequency cancels out and
    // leaves the phase relative to the start of the window. That start is arbitrary, so only
    // differences between two such phases mean something.
    std::complex<double> sum;

    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * std::exp (std::complex<double> (0.0, -2.0 * juce::MathConstants<double>::pi * frequency * i / rate));

    return std::arg (sum) * 180.0 / juce::MathConstants<double>::pi;
}

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, and -180
// becomes 180.
double wrapDegrees (double d)
{
    while (d > 180.0) d -= 360.0;
    while (d <= -180.0) d += 360.0;
    return d;
}
} // namespace

TEST (StereoDecoding, StereoDecodeUsesWAndYOnly)
{
    auto p = makePreparedProcessor (0);

    struct Case { int channel; float left, right; };

    // Left is half of W + Y and right half of W - Y. Channels 2 and 3 are the other first-order
    // channels, and 20 stands for the higher orders.
    for (const auto& c : { Case { 0, 0.5f, 0.5f }, Case { 1, 0.5f, -0.5f }, Case { 2, 0.0f, 0.0f }, Case { 3, 0.0f, 0.0f }, Case { 20, 0.0f, 0.0f } })
    {
        const auto out = runBlock (*p, 16, unitSampleOn (c.channel));
        EXPECT_FLOAT_EQ (out.getSample (0, 0), c.left) << c.channel;
        EXPECT_FLOAT_EQ (out.getSample (1, 0), c.right) << c.channel;

        // Input and output share the buffer, so with the sample on channel 20 the input itself
        // would still be there if the processor did not clear it.
        for (int ch = 2; ch < out.getNumChannels(); ++ch)
            EXPECT_EQ (out.getMagnitude (ch, 0, 16), 0.0f) << "output channel " << ch << " stays silent";
    }
}

TEST (StereoDecoding, UhjMethodsIgnoreZ)
{
    for (int method : { 1, 2 })
    {
        auto p = makePreparedProcessor (method);
        // The expected output is exactly zero, not merely small: Z must not enter the sum at all.
        const auto out = runBlock (*p, 512, [] (int ch, int i) { return ch == 2 ? std::sin (0.1f * (float) i) : 0.0f; });
        EXPECT_EQ (out.getMagnitude (0, 0, 512), 0.0f) << method;
        EXPECT_EQ (out.getMagnitude (1, 0, 512), 0.0f) << method;
    }
}

TEST (StereoDecoding, UhjIirImpulseOnW)
{
    auto p = makePreparedProcessor (1);
    const auto out = runBlock (*p, 64, unitSampleOn (0));

    // Sample 0 carries only the quadrature path (the reference path starts with its delay);
    // sample 1 only the reference path, whose sections have no odd-delay terms.
    const auto quadrature0 = 0.4021921f * 0.4021921f * 0.8561711f * 0.8561711f * 0.9722909f * 0.9722909f * 0.9952885f * 0.9952885f;
    // The first value out of a chain of sections is the product of their leading coefficients,
    // here four squares. The reference path gives the same kind of product one sample later
    // because of its delay.
    const auto reference1 = 0.6923878f * 0.6923878f * 0.9360654f * 0.9360654f * 0.9882295f * 0.9882295f * 0.9987488f * 0.9987488f;
    // Checks the products computed in this test, so that a mistyped coefficient shows up here and
    // not as a fault of the decoder.
    EXPECT_NEAR (quadrature0, 0.1110398f, 1e-6f);
    EXPECT_NEAR (reference1, 0.4092036f, 1e-6f);
    // The quadrature part has opposite signs in the two ears, about -0.01899 left and +0.01899
    // right, and the reference part below has the same sign, about 0.1923 in both.
    EXPECT_NEAR (out.getSample (0, 0), 0.5f * -0.342f * quadrature0, 1e-6f);
    EXPECT_NEAR (out.getSample (1, 0), 0.5f * 0.342f * quadrature0, 1e-6f);
    EXPECT_NEAR (out.getSample (0, 1), 0.5f * 0.9397f * reference1, 1e-6f);
    EXPECT_NEAR (out.getSample (1, 1), 0.5f * 0.9397f * reference1, 1e-6f);
}

TEST (StereoDecoding, UhjFirPeaksAtItsLatency)
{
    auto p = makePreparedProcessor (2);
    const auto out = runBlock (*p, 512, unitSampleOn (0));

    const auto* left = out.getReadPointer (0);
    // Compares magnitudes, since the response has negative values too; subtracting left turns the
    // pointer into a sample index.
    const auto peak = std::max_element (left, left + 512, [] (float a, float b) { return std::abs (a) < std::abs (b); }) - left;
    EXPECT_EQ (peak, 128);
    // At the centre only the reference path contributes, as a pure delay. The quadrature filter is
    // antisymmetric around it, so samples 127 and 129 have equal size, about 0.1089, and opposite
    // signs.
    EXPECT_NEAR (left[128], 0.5f * 0.9397f, 1e-5f);
    EXPECT_NEAR (left[129], -0.5f * 0.342f * 0.6366118f, 1e-5f);
    EXPECT_NEAR (left[127], 0.5f * 0.342f * 0.6366118f, 1e-5f);
    EXPECT_NEAR (out.getSample (1, 129), 0.5f * 0.342f * 0.6366118f, 1e-5f);
    EXPECT_EQ (p->getLatencySamples(), 128);
}

TEST (StereoDecoding, UhjQuadratureIsNinetyDegreesFromTheReference)
{
    // With W alone, left + right = 0.9397 W' and right - left = 0.342 W''.
    struct Case { int method; double expectedLead; };

    // The two methods turn the quadrature path in opposite directions, hence the two signs.
    for (const auto& c : { Case { 1, 90.0 }, Case { 2, -90.0 } })
    {
        // 4410 samples at 44100 Hz hold exactly 100 periods of 1000 Hz, the whole number that
        // phaseAt needs.
        const double rate = 44100.0, frequency = 1000.0;
        auto p = makePreparedProcessor (c.method, rate, 4410);

        juce::AudioBuffer<float> out;

        // The phase of the sine runs on through the three blocks. Only the last output is kept,
        // when the filters have settled.
        for (int block = 0; block < 3; ++block)
            out = runBlock (*p, 4410, [&] (int ch, int i) { return ch == 0 ? (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (i + 4410 * block) / rate) : 0.0f; });

        std::vector<float> sum (4410), difference (4410);

        for (int i = 0; i < 4410; ++i)
        {
            // The sum cancels the quadrature part and the difference cancels the reference part,
            // which isolates the two paths.
            sum[(size_t) i] = out.getSample (0, i) + out.getSample (1, i);
            difference[(size_t) i] = out.getSample (1, i) - out.getSample (0, i);
        }

        // Both phases refer to the same window start, which drops out of the subtraction.
        const auto lead = wrapDegrees (phaseAt (difference.data(), 4410, frequency, rate) - phaseAt (sum.data(), 4410, frequency, rate));
        EXPECT_NEAR (lead, c.expectedLead, 1.0) << "method " << c.method;
    }
}

TEST (StereoDecoding, BinauralRendersOnlyTheDetectedOrder)
{
    // Orders 0 and 1 carry signal and orders 2 and 3 are silent, so the order is 1 whatever
    // orders 4 to 7 carry: their channels are not rendered.
    auto p = makePreparedProcessor (3, 48000.0, 512);
    // Channels 0 to 3 make up orders 0 and 1.
    auto lowOrders = [] (int ch, int i) { return i == 0 && ch < 4 ? (float) (ch + 1) * 0.25f : 0.0f; };
    // Order 4 starts at channel 4 * 4 = 16. Channels 4 to 15 stay silent and form the gap of two
    // orders.
    auto withHighOrders = [&] (int ch, int i) { return ch >= 16 && i == 0 ? 0.5f : lowOrders (ch, i); };

    // The reference must come from a settled renderer; a filter set still fading in would make the
    // two blocks differ for a reason that has nothing to do with the high orders.
    const auto plain = runUntilSettled (*p, 512, lowOrders);
    EXPECT_EQ (p->currentOrder.load(), 1);
    EXPECT_GT (plain.getMagnitude (0, 0, 512), 0.01f);

    const auto loud = runBlock (*p, 512, withHighOrders);
    EXPECT_EQ (p->currentOrder.load(), 1);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (plain.getSample (ch, i), loud.getSample (ch, i)) << ch << ", " << i;
}

TEST (StereoDecoding, BinauralAtAnUnsupportedRateCarriesWAlone)
{
    auto p = makePreparedProcessor (3, 32000.0, 256);
    // Each channel gets a different value, from 1 on W upwards, so an output of exactly 1 shows
    // that no other channel leaks in. The silence from sample 1 on shows that no filter is
    // running.
    const auto out = runBlock (*p, 256, [] (int ch, int i) { return i == 0 ? (float) (ch + 1) : 0.0f; });
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 0), 1.0f);
    EXPECT_EQ (out.getMagnitude (0, 1, 255), 0.0f);
}

TEST (StereoDecoding, GainRampsAcrossOneBlock)
{
    auto p = makePreparedProcessor (0, 48000.0, 4);
    auto ones = [] (int ch, int) { return ch == 0 ? 2.0f : 0.0f; };   // left = right = 1

    setParameter (*p, "gain_dB", -6.0f);
    const auto ramp = runBlock (*p, 4, ones);
    // -6 dB is a gain of 0.501187, so each of the 4 samples goes down by (1 - 0.501187) / 4 =
    // 0.1247. The ramp starts at the old gain and reaches the new one at the first sample of the
    // next block, not at the last of this one.
    const float expected[] = { 1.0f, 0.8753f, 0.7506f, 0.6259f };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (ramp.getSample (0, i), expected[i], 1e-4f) << i;
        EXPECT_NEAR (ramp.getSample (1, i), expected[i], 1e-4f) << i;
    }

    const auto steady = runBlock (*p, 4, ones);
    EXPECT_NEAR (steady.getSample (0, 0), 0.501187f, 1e-5f);
    EXPECT_NEAR (steady.getSample (0, 3), 0.501187f, 1e-5f);

    // 24 dB is a factor of 15.849 and -60 dB a factor of 0.001. After one block the stored gain
    // must be the target itself, or the next ramp would start from a wrong value.
    setParameter (*p, "gain_dB", 24.0f);
    runBlock (*p, 4, ones);
    EXPECT_NEAR (HalvenorProcessorTestAccess::lastGain (*p), 15.849f, 1e-3f);
    setParameter (*p, "gain_dB", -60.0f);
    runBlock (*p, 4, ones);
    EXPECT_NEAR (HalvenorProcessorTestAccess::lastGain (*p), 0.001f, 1e-6f);
}

TEST (StereoDecoding, BlocksLongerThanPreparedAreProcessedInPieces)
{
    // A host that sends more than it announced must not overrun the work buffers.
    for (int method = 0; method < 4; ++method)
    {
        auto p = makePreparedProcessor (method, 48000.0, 64);
        // 1000 samples are 15 times the prepared 64 plus 40, so a shorter remainder has to be
        // handled as well.
        const auto out = runBlock (*p, 1000, [] (int ch, int i) { return ch == 0 ? std::sin (0.01f * (float) i) : 0.0f; });

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));

        // The stereo method has no delay, so the last sample can be calculated directly: the input
        // at index 999 is sin (9.99). It proves that the final piece was decoded too.
        if (method == 0)
        {
            EXPECT_FLOAT_EQ (out.getSample (0, 999), 0.5f * std::sin (9.99f));
        }
    }

    // A maximum block size of 0 must not break anything.
    auto p = makePreparedProcessor (0, 48000.0, 0);
    const auto out = runBlock (*p, 16, [] (int, int) { return 1.0f; });
    EXPECT_EQ (out.getNumSamples(), 16);
}

TEST (StereoDecoding, AnnouncedMaximumOfNothingStillDecodesEveryBlock)
{
    // A host that announces no (or a negative) maximum still gets every block decoded, not
    // silence.
    for (int announced : { 0, -5 })
    {
        for (int method = 0; method < 4; ++method)
        {
            auto p = makePreparedProcessor (method, 48000.0, announced);
            // The block must be longer than the 128 samples of latency of method 2, or that method
            // could rightly give almost nothing.
            const auto out = runBlock (*p, 300, [] (int ch, int i) { return ch == 0 ? std::sin (0.05f * (float) i) : 0.0f; });
            EXPECT_GT (out.getMagnitude (0, 0, 300), 0.01f) << "method " << method << ", announced " << announced;
            EXPECT_GT (out.getMagnitude (1, 0, 300), 0.01f) << "method " << method << ", announced " << announced;

            if (method == 0)
            {
                EXPECT_FLOAT_EQ (out.getSample (0, 299), 0.5f * std::sin (0.05f * 299.0f));
            }
        }
    }
}

namespace
{
/** What 90 blocks of 512 samples give: silence, then first-order noise, then 3rd-order noise
    (the order detector follows), with the gain moved twice (the gain ramps). With emptyCalls
    each block follows a call of 0 samples, as VST 3 hosts make to flush parameter changes. */
struct Played
{
    // All blocks joined end to end, 90 * 512 = 46080 samples in total, while orders gets one entry
    // per block, read after its call.
    std::vector<float> left;
    std::vector<int> orders;
};

Played playOrdersAndGain (HalvenorAudioProcessor& p, bool emptyCalls)
{
    Played played;
    // The fixed seed gives every run the same noise, which is what allows callers to compare two
    // runs for exact equality.
    juce::Random random (17);
    juce::AudioBuffer<float> block (juce::jmax (2, p.getTotalNumInputChannels()), 512), empty (block.getNumChannels(), 0);
    juce::MidiBuffer midi;

    for (int n = 0; n < 90; ++n)
    {
        // The gain is set before the empty call, so that call is the first to see the new value.
        // If it used up the ramp, the block after it would start at the new gain and the samples
        // would differ.
        if (n == 10 || n == 50)
            setParameter (p, "gain_dB", n == 10 ? -60.0f : 6.0f);

        // The block has to be refilled in every pass, because processBlock has overwritten it with
        // output. Blocks 0 to 4 are silent, 5 to 39 carry order 1 and 40 to 89 order 3.
        processorDrive::fillOrderNoise (block, random, n < 5 ? -1 : (n < 40 ? 1 : 3), 0.25f);

        if (emptyCalls)
            p.processBlock (empty, midi);

        p.processBlock (block, midi);
        played.left.insert (played.left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
        played.orders.push_back (p.currentOrder.load());
    }

    return played;
}
} // namespace

TEST (StereoDecoding, AnUnannouncedMaximumWorksAsTheNominalBlock)
{
    // Sized for a nominal block, the work takes ordinary blocks whole, and the order
    // detector's hold stays about 100 ms.
    const auto nominal = playOrdersAndGain (*makePreparedProcessor (0, 48000.0, vqk::nominalBlockSize), false);
    // Makes sure the detector really moved within the sequence; otherwise the comparisons below
    // could pass on a constant order. By block 20, 16 blocks or about 170 ms of first-order noise
    // have passed, longer than the hold.
    ASSERT_EQ (nominal.orders[20], 1);
    ASSERT_EQ (nominal.orders.back(), 3);

    for (int announced : { 0, -5 })
    {
        const auto played = playOrdersAndGain (*makePreparedProcessor (0, 48000.0, announced), false);
        // A hold of another length would change the order at another block and show up here, even
        // where the sound is the same.
        EXPECT_EQ (played.orders, nominal.orders) << announced;
        EXPECT_EQ (played.left, nominal.left) << announced;
    }
}

TEST (StereoDecoding, AnEmptyCallChangesOnlyTheMethodAndTheLatency)
{
    // Neither the gain ramp nor the order detector's count is spent on it.
    const auto plain = playOrdersAndGain (*makePreparedProcessor (0), false);
    auto p = makePreparedProcessor (0);
    const auto withEmptyCalls = playOrdersAndGain (*p, true);
    EXPECT_EQ (withEmptyCalls.orders, plain.orders);
    EXPECT_EQ (withEmptyCalls.left, plain.left);

    // The new method has to be taken over, and its latency reported, by a call that brings no
    // samples.
    setParameter (*p, "method", 2.0f);
    juce::AudioBuffer<float> empty (p->getTotalNumInputChannels(), 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    EXPECT_EQ (p->method.load(), 2);
    EXPECT_EQ (p->getLatencySamples(), HalvenorAudioProcessor::firLatencySamples);
}

namespace
{
/** The processor's output for a 64-channel input, in calls of blockSize samples. */
juce::AudioBuffer<float> processInCalls (HalvenorAudioProcessor& p, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> out (2, input.getNumSamples()), block (p.getTotalNumInputChannels(), blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last call may be shorter: 3500 samples in calls of 37 make 94 full ones and one of
        // 22.
        const auto n = juce::jmin (blockSize, input.getNumSamples() - start);
        // Shrinks the block without a new allocation and without keeping its contents, so every
        // channel must be filled again before the call.
        block.setSize (block.getNumChannels(), n, false, false, true);

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);

        p.processBlock (block, midi);
        out.copyFrom (0, start, block, 0, 0, n);
        out.copyFrom (1, start, block, 1, 0, n);
    }

    return out;
}

std::vector<double> directConvolution (const float* x, const float* h, int length, int taps)
{
    std::vector<double> y ((size_t) length);

    // The limit t + 1 keeps t - k from going below 0, so the input before the first sample counts
    // as silence. At t = 2 only the taps 0 to 2 are used. What would ring on after the last input
    // sample is dropped.
    for (int t = 0; t < length; ++t)
        for (int k = 0; k < juce::jmin (taps, t + 1); ++k)
            y[(size_t) t] += (double) h[k] * x[t - k];

    return y;
}

/** Left and right of the binaural method by direct convolution: every channel convolved with
    its filter, the right ear with the channels of negative degree reversed. */
std::array<std::vector<double>, 2> directBinaural (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& filters)
{
    std::array<std::vector<double>, 2> ears { std::vector<double> ((size_t) input.getNumSamples()), std::vector<double> ((size_t) input.getNumSamples()) };

    for (int c = 0; c < filters.getNumChannels(); ++c)
    {
        const auto y = directConvolution (input.getReadPointer (c), filters.getReadPointer (c), input.getNumSamples(), filters.getNumSamples());
        // The order is the whole part of the square root of the channel number, and degree 0 sits
        // at n * n + n. Channel 1 has n = 1 and 1 < 2, so it is reversed; channel 2 is not below 2
        // and keeps its sign; channel 5 has n = 2 and 5 < 6, so it is reversed.
        const auto n = (int) std::sqrt ((double) c);
        const auto sign = c < n * n + n ? -1.0 : 1.0;

        for (size_t t = 0; t < y.size(); ++t)
        {
            ears[0][t] += y[t];
            ears[1][t] += sign * y[t];
        }
    }

    return ears;
}

/** The UHJ encoding of W, Y and X through the reference and quadrature filters, directly. */
std::array<std::vector<double>, 2> directUhj (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& reference,
                                              const juce::AudioBuffer<float>& quadrature)
{
    const auto length = input.getNumSamples();
    auto through = [&] (int channel, const juce::AudioBuffer<float>& filter)
    {
        return directConvolution (input.getReadPointer (channel), filter.getReadPointer (0), length, filter.getNumSamples());
    };

    // W and X go through both filters, Y only through the reference one, and Z and the higher
    // orders are left out.
    const auto r0 = through (0, reference), r1 = through (1, reference), r3 = through (3, reference);
    const auto q0 = through (0, quadrature), q3 = through (3, quadrature);
    // Scales the first-order channels against W, which is used without it.
    const auto s = std::sqrt (2.0);
    std::array<std::vector<double>, 2> ears { std::vector<double> ((size_t) length), std::vector<double> ((size_t) length) };

    for (size_t t = 0; t < (size_t) length; ++t)
    {
        const auto sum = 0.9397 * r0[t] + 0.1856 * s * r3[t];
        const auto difference = -0.342 * q0[t] + 0.5099 * s * q3[t] + 0.6555 * s * r1[t];
        // sum is left + right and difference is left - right, so halving their sum and difference
        // gives the two ears back.
        ears[0][t] = 0.5 * (sum + difference);
        ears[1][t] = 0.5 * (sum - difference);
    }

    return ears;
}
} // namespace

TEST (StereoDecoding, ConvolutionMethodsEqualDirectConvolutionWhateverTheBlockAndPreparedMaximum)
{
    // 7th-order noise, so that the detected order stays at the prepared one.
    juce::AudioBuffer<float> input (64, 3500);
    juce::Random random (17);
    processorDrive::fillOrderNoise (input, random, 7, 0.25f);

    const auto builtIn = makePreparedProcessor (3)->loadBuiltInFilterSet();
    ASSERT_EQ (builtIn.getNumChannels(), 64);

    // Index 0 belongs to method 2 and index 1 to method 3; the loop over m below relies on this
    // order.
    const std::array<std::vector<double>, 2> expected[] = { directUhj (input, uhj::firTaps (48000, false), uhj::firTaps (48000, true)),
                                                            directBinaural (input, builtIn) };

    // The pairs cover both extremes: calls of 3000 samples into a processor prepared for 64, and
    // single samples into one prepared for 8192.
    for (int preparedMaximum : { 64, 512, 8192 })
    {
        for (int blockSize : { 1, 37, 64, 512, 3000 })
        {
            for (int m : { 0, 1 })
            {
                const auto method = m == 0 ? 2 : 3;
                SCOPED_TRACE ("method " + std::to_string (method) + ", prepared " + std::to_string (preparedMaximum) + ", block " + std::to_string (blockSize));
                auto p = makePreparedProcessor (method, 48000.0, preparedMaximum);
                const auto out = processInCalls (*p, input, blockSize);
                // A lower order would bring in another filter set, and the expected values, made
                // with all 64 filters, would no longer apply.
                EXPECT_EQ (p->currentOrder.load(), 7);

                for (int ear = 0; ear < 2; ++ear)
                {
                    double largestError = 0.0, largest = 0.0;

                    for (int i = 0; i < input.getNumSamples(); ++i)
                    {
                        // Samples are compared at the same index with no shift, so a delay added
                        // by the block handling would count as an error. The latency of the FIR
                        // method is already contained in its taps.
                        largestError = std::max (largestError, std::abs (out.getSample (ear, i) - expected[m][(size_t) ear][(size_t) i]));
                        largest = std::max (largest, std::abs (expected[m][(size_t) ear][(size_t) i]));
                    }

                    // The bound is relative to the loudest expected sample, which leaves room for
                    // single-precision rounding but not for a missing or misplaced piece of the
                    // filter.
                    EXPECT_LT (largestError, 2.0e-6 * largest) << "ear " << ear;
                }
            }
        }
    }
}
