#include "BandSplitDesign.h"
#include "HostBlockSize.h"
#include "ProcessorHarness.h"

#include <ProcessorDrive.h>

#include <gtest/gtest.h>

#include <vector>

using Set = juce::AudioChannelSet;

namespace
{
    constexpr double rate = 48000.0;

    std::vector<float> filtered (std::vector<float> x, const std::array<float, 6>& c)
    {
        float s0 = 0.0f, s1 = 0.0f;

        for (auto& v : x)
        {
            const auto y = c[0] * v + s0;
            s0 = c[1] * v - c[4] * y + s1;
            s1 = c[2] * v - c[5] * y;
            v = y;
        }

        return x;
    }

    /** The three-band output of one channel with a gain of 1, from plain biquads. */
    std::vector<float> referenceOutput (const std::vector<float>& x, bool monitor, double sampleRate)
    {
        const auto edges = computeBandEdges (5000.0f, 1.0f, (float) sampleRate);
        const auto low = designLinkwitzRiley2 (edges.lowHz, (float) sampleRate);
        const auto high = designLinkwitzRiley2 (edges.highHz, (float) sampleRate);

        const auto lowBand = filtered (filtered (x, low.lowPass), high.lowPass);
        const auto lowBandHigh = filtered (filtered (x, low.lowPass), high.highPass);
        const auto midBand = filtered (filtered (x, low.highPass), high.lowPass);
        const auto highBand = filtered (x, high.highPass);

        std::vector<float> y (x.size());

        for (size_t i = 0; i < x.size(); ++i)
            y[i] = monitor ? -midBand[i] : (lowBand[i] - lowBandHigh[i]) - midBand[i] + highBand[i];

        return y;
    }

    juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, int seed)
    {
        juce::AudioBuffer<float> audio (channels, samples);
        juce::Random random (seed);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                audio.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

        return audio;
    }

    bool allFinite (const juce::AudioBuffer<float>& audio, int start, int length)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = start; i < start + length; ++i)
                if (! std::isfinite (audio.getSample (ch, i)))
                    return false;

        return true;
    }
}

TEST (BrimsoltaSignalPath, BelowThresholdTheBandsSumToTheirCrossoverAndAreNearlyFlat)
{
    // The second case is prepared at another rate first: preparing again must design every
    // filter anew for the new rate.
    for (const bool monitor : { false, true })
    {
        ProcessorHarness harness (Set::ambisonic (1), monitor ? 96000.0 : rate);
        harness.set ("threshold", 0.0f);
        harness.prepare (rate, 512);
        harness.set ("monitorBand", monitor ? 1.0f : 0.0f);

        const int length = 8192;
        auto audio = noise (4, length, 0.05f, 3);
        std::vector<std::vector<float>> inputs;

        for (int ch = 0; ch < 4; ++ch)
            inputs.emplace_back (audio.getReadPointer (ch), audio.getReadPointer (ch) + length);

        harness.run (audio);

        for (int ch = 0; ch < 4; ++ch)
        {
            const auto expected = referenceOutput (inputs[(size_t) ch], monitor, rate);
            auto worst = 0.0f;

            for (int i = 0; i < length; ++i)
                worst = juce::jmax (worst, std::abs (audio.getSample (ch, i) - expected[(size_t) i]));

            EXPECT_LT (worst, 1.0e-5f) << "channel " << ch << (monitor ? " monitor" : "");
        }
    }

    // The sum's magnitude response, from its impulse response.
    ProcessorHarness harness (Set::ambisonic (1));
    harness.set ("threshold", 0.0f);
    juce::AudioBuffer<float> impulse (4, 16384);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    harness.run (impulse);

    for (double f = 20.0; f <= 20000.0; f *= 1.1)
    {
        std::complex<double> h;

        for (int i = 0; i < impulse.getNumSamples(); ++i)
            h += (double) impulse.getSample (0, i) * std::polar (1.0, -juce::MathConstants<double>::twoPi * f * i / rate);

        EXPECT_NEAR (toDecibels (std::abs (h) / 0.5), 0.0, 1.0) << f << " Hz";
    }
}

TEST (BrimsoltaSignalPath, ReducesALoudSibilantBandAndPassesTheBandsAroundIt)
{
    // A 5 kHz tone at the band centre, with quiet tones well below and above the band.
    const double low = 200.0, centre = 5000.0, high = 17000.0;
    const float loud = 0.5f, quiet = 0.05f;
    const int length = (int) rate * 2;
    const int window = 4800;
    const int start = length - window;

    auto measure = [&] (float threshold, bool monitor)
    {
        ProcessorHarness harness (Set::ambisonic (1));
        harness.set ("threshold", threshold);
        harness.set ("monitorBand", monitor ? 1.0f : 0.0f);

        juce::AudioBuffer<float> audio (4, length);
        audio.clear();
        addSine (audio, 0, low, rate, quiet);
        addSine (audio, 0, centre, rate, loud);
        addSine (audio, 0, high, rate, quiet);
        harness.run (audio);

        const auto* out = audio.getReadPointer (0);
        return std::array<std::complex<double>, 3> { toneAmplitude (out, start, window, low, rate),
                                                     toneAmplitude (out, start, window, centre, rate),
                                                     toneAmplitude (out, start, window, high, rate) };
    };

    const auto open = measure (0.0f, false);
    const auto reduced = measure (-40.0f, false);

    EXPECT_NEAR (toDecibels (std::abs (open[0]) / quiet), 0.0, 0.2);
    EXPECT_NEAR (toDecibels (std::abs (open[1]) / loud), 0.0, 1.0);
    EXPECT_NEAR (toDecibels (std::abs (open[2]) / quiet), 0.0, 0.2);

    // The bands below and above pass as before; at 17 kHz the 12 dB/octave slope of the
    // middle band still leaves it at about -17 dB, so its reduction shows a little there.
    EXPECT_NEAR (toDecibels (std::abs (reduced[0]) / std::abs (open[0])), 0.0, 0.1);
    EXPECT_NEAR (toDecibels (std::abs (reduced[2]) / std::abs (open[2])), 0.0, 0.6);

    // The middle band alone (monitor) is scaled by the gain of the static curve at the
    // level of the detection band: (1/ratio - 1) × (level - threshold).
    const auto edges = computeBandEdges (5000.0f, 1.0f, (float) rate);
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto lowSet = designLinkwitzRiley2 (edges.lowHz, (float) rate);
    const auto highSet = designLinkwitzRiley2 (edges.highHz, (float) rate);
    const auto bandGain = Coefficients (lowSet.highPass).getMagnitudeForFrequency (centre, rate)
                        * Coefficients (highSet.lowPass).getMagnitudeForFrequency (centre, rate);
    const auto levelDb = toDecibels (loud * bandGain / std::sqrt (2.0));
    const auto expectedDb = (1.0 / 4.0 - 1.0) * (levelDb - -40.0);

    const auto monitorOpen = measure (0.0f, true);
    const auto monitorReduced = measure (-40.0f, true);
    EXPECT_NEAR (toDecibels (std::abs (monitorOpen[1]) / loud), toDecibels (bandGain), 0.1);
    EXPECT_NEAR (toDecibels (std::abs (monitorReduced[1]) / std::abs (monitorOpen[1])), expectedDb, 0.5);
    EXPECT_LT (expectedDb, -15.0);

    // Monitor carries only the band: the tones far outside it are strongly attenuated.
    EXPECT_LT (toDecibels (std::abs (monitorOpen[0]) / quiet), -40.0);
    EXPECT_LT (toDecibels (std::abs (monitorOpen[2]) / quiet), -15.0);
}

TEST (BrimsoltaSignalPath, ChannelsAboveTheDetectedOrderAreExactlyZero)
{
    ProcessorHarness harness (Set::discreteChannels (64));

    // Orders 0 and 1 and order 6 carry noise; orders 2 and 3 are silent, which ends the
    // order search at 1.
    auto audio = noise (64, 4096, 0.3f, 11);

    for (int ch = 4; ch < 36; ++ch)
        audio.clear (ch, 0, audio.getNumSamples());

    harness.run (audio);

    EXPECT_EQ (harness.processor->currentOrder.load(), 1);

    for (int ch = 4; ch < 64; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (ch, i), 0.0f) << "channel " << ch << " sample " << i;

    EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.01f);
}

TEST (BrimsoltaSignalPath, SteeringTheMicrophoneAwayFromASourceLowersTheDetectionLevel)
{
    // A plane wave from the front (azimuth 0, elevation 0) in first-order SN3D: W = s, X = s.
    auto levelFor = [] (float azimuth)
    {
        ProcessorHarness harness (Set::ambisonic (1));
        harness.set ("virtualMicFocus", 100.0f);
        harness.set ("virtualMicAzimuth", azimuth);
        harness.processor->reset();

        juce::AudioBuffer<float> audio (4, (int) rate);
        audio.clear();
        addSine (audio, 0, 5000.0, rate, 0.3f);
        audio.copyFrom (3, 0, audio, 0, 0, audio.getNumSamples());
        harness.run (audio);
        return harness.processor->detectionLevel.load();
    };

    const auto towards = levelFor (0.0f);
    const auto side = levelFor (90.0f);
    const auto away = levelFor (180.0f);

    EXPECT_GT (towards, 0.0f);
    EXPECT_LT (side, towards * 0.7f);
    EXPECT_LT (away, towards * 0.1f);
}

TEST (BrimsoltaSignalPath, MetersFollowTheDetectionBandAndTheGainOncePerBlock)
{
    ProcessorHarness harness (Set::ambisonic (1));
    harness.set ("threshold", -40.0f);

    juce::AudioBuffer<float> audio (4, (int) rate);
    audio.clear();
    addSine (audio, 0, 5000.0, rate, 0.5f);

    float previousDetection = 0.0f, previousGain = 1.0f;

    for (int start = 0; start + 512 <= audio.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 4, start, 512);
        harness.processor->processBlock (block, harness.midi);

        EXPECT_GE (harness.processor->detectionLevel.load(), previousDetection);
        EXPECT_LE (harness.processor->gainLevel.load(), previousGain + 1.0e-6f);
        previousDetection = harness.processor->detectionLevel.load();
        previousGain = harness.processor->gainLevel.load();
    }

    EXPECT_GT (previousDetection, 0.05f);
    EXPECT_LT (previousGain, 0.5f);

    // A block of no samples (a host flushing parameter changes) leaves both meters where
    // they are: the gain meter must not show a reduction that nothing made.
    juce::AudioBuffer<float> empty (4, 0);
    harness.processor->processBlock (empty, harness.midi);
    EXPECT_EQ (harness.processor->detectionLevel.load(), previousDetection);
    EXPECT_EQ (harness.processor->gainLevel.load(), previousGain);

    // Silence lets the detection meter decay and the gain meter recover.
    juce::AudioBuffer<float> silence (4, (int) rate * 3);
    silence.clear();
    harness.run (silence);
    EXPECT_LT (harness.processor->detectionLevel.load(), previousDetection * 0.1f);
    EXPECT_GT (harness.processor->gainLevel.load(), 0.9f);
}

TEST (BrimsoltaSignalPath, BadInputKeepsTheOutputFiniteAndANaNBurstCostsOnlyItsBlock)
{
    ProcessorHarness harness (Set::discreteChannels (64));
    harness.set ("threshold", -60.0f);

    auto runBlock = [&] (juce::AudioBuffer<float>& block) { harness.processor->processBlock (block, harness.midi); };

    struct Case { const char* what; float value; };
    const Case poisons[] = { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                             { "+inf", std::numeric_limits<float>::infinity() },
                             { "-inf", -std::numeric_limits<float>::infinity() } };

    for (const auto& poison : poisons)
    {
        auto loud = noise (64, 512, 1.0f, 5);
        runBlock (loud);
        ASSERT_TRUE (allFinite (loud, 0, 512)) << poison.what;

        auto bad = noise (64, 512, 1.0f, 6);
        bad.setSample (0, 100, poison.value);
        bad.setSample (20, 300, poison.value);
        runBlock (bad);

        for (int block = 0; block < 8; ++block)
        {
            auto after = noise (64, 512, 1.0f, 100 + block);
            runBlock (after);
            EXPECT_TRUE (allFinite (after, 0, 512)) << poison.what << " block " << block;
        }

        EXPECT_TRUE (std::isfinite (harness.processor->detectionLevel.load())) << poison.what;
        EXPECT_TRUE (std::isfinite (harness.processor->gainLevel.load())) << poison.what;
        EXPECT_LT (harness.processor->gainLevel.load(), 0.9f) << "reduction resumes after " << poison.what;
    }

    // reset also clears a burst.
    auto bad = noise (64, 512, 1.0f, 7);
    bad.setSample (3, 10, std::numeric_limits<float>::quiet_NaN());
    runBlock (bad);
    harness.processor->reset();
    auto after = noise (64, 512, 1.0f, 8);
    runBlock (after);
    EXPECT_TRUE (allFinite (after, 0, 512));

    // Silence after a reset stays silent; DC, full-scale noise and empty blocks.
    harness.processor->reset();
    juce::AudioBuffer<float> silence (64, 512);
    silence.clear();
    runBlock (silence);
    EXPECT_TRUE (allFinite (silence, 0, 512));
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);

    juce::AudioBuffer<float> dc (64, 512 * 20);

    for (int ch = 0; ch < 64; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 1.0f, dc.getNumSamples());

    harness.run (dc);
    EXPECT_TRUE (allFinite (dc, 0, dc.getNumSamples()));
    EXPECT_NEAR (dc.getSample (0, dc.getNumSamples() - 1), 1.0f, 0.05f) << "DC passes in the low band";

    auto full = noise (64, 512 * 20, 1.0f, 9);
    harness.run (full);
    EXPECT_TRUE (allFinite (full, 0, full.getNumSamples()));
    EXPECT_LT (full.getMagnitude (0, full.getNumSamples()), 4.0f);

    juce::AudioBuffer<float> empty (64, 0);
    runBlock (empty);
}

TEST (BrimsoltaSignalPath, EveryRateFromEightToOneHundredNinetyTwoKilohertzStaysStable)
{
    for (const double sampleRate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        ProcessorHarness harness (Set::ambisonic (1), sampleRate, 256);
        harness.set ("bandCentre", 14000.0f);
        harness.set ("bandWidth", 3.0f);
        harness.set ("threshold", 0.0f);

        auto audio = noise (4, 256 * 40, 1.0f, 21);
        harness.run (audio);

        EXPECT_TRUE (allFinite (audio, 0, audio.getNumSamples())) << sampleRate;
        EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 8.0f) << sampleRate;
    }
}

TEST (BrimsoltaSignalPath, ToleratesResetBeforePrepareAndUnannouncedBlockSizes)
{
    {
        // The VST 3 wrapper may reset an instance that was never prepared, at a rate of 0;
        // until it is prepared it gives silence, whatever comes in.
        BrimsoltaAudioProcessor processor;
        processor.reset();
        auto audio = noise (64, 64, 0.5f, 2);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        EXPECT_EQ (audio.getMagnitude (0, 64), 0.0f);
    }

    {
        // A maximum block size of 0, then real blocks.
        ProcessorHarness harness (Set::ambisonic (1), rate, 0);
        auto audio = noise (4, 300, 0.5f, 4);
        harness.processor->processBlock (audio, harness.midi);
        EXPECT_TRUE (allFinite (audio, 0, 300));
        EXPECT_GT (audio.getMagnitude (0, 300), 0.0f);
    }

    // A block longer than prepared gives what the same samples in prepared-size blocks give,
    // on a first-order bus and on the full 64 channels.
    for (const auto& layout : { Set::ambisonic (1), Set::discreteChannels (64) })
    {
        const auto channels = layout.size();
        ProcessorHarness longBlocks (layout, rate, 64);
        ProcessorHarness shortBlocks (layout, rate, 64);
        auto one = noise (channels, 1000, 0.5f, 12);
        auto two = one;
        longBlocks.processor->processBlock (one, longBlocks.midi);
        shortBlocks.run (two);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (one.getSample (ch, i), two.getSample (ch, i)) << channels << " channels: " << ch << " " << i;
    }
}

namespace
{
    /** What a 3rd-order processor gives for 60 blocks of 512 samples: first-order noise, then
        3rd-order noise (the order detector follows), loud enough for the gain computer to act,
        with the threshold moved halfway; its output, meters and detected order after each
        block. With emptyCalls each block follows a call of 0 samples, as VST 3 hosts make to
        flush parameter changes. */
    struct Played
    {
        std::vector<float> audio, meters;
        std::vector<int> orders;
    };

    Played playOrdersAndThreshold (int announcedMaximum, bool emptyCalls)
    {
        ProcessorHarness harness (Set::ambisonic (3), rate, announcedMaximum);
        auto& processor = *harness.processor;
        Played played;
        juce::Random random (23);
        juce::AudioBuffer<float> block (16, 512), empty (16, 0);

        for (int n = 0; n < 60; ++n)
        {
            if (n == 30)
                harness.set ("threshold", -50.0f);

            processorDrive::fillOrderNoise (block, random, n < 20 ? 1 : 3, 0.5f);

            if (emptyCalls)
                processor.processBlock (empty, harness.midi);

            processor.processBlock (block, harness.midi);

            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                played.audio.insert (played.audio.end(), block.getReadPointer (ch), block.getReadPointer (ch) + block.getNumSamples());

            played.meters.push_back (processor.detectionLevel.load());
            played.meters.push_back (processor.gainLevel.load());
            played.orders.push_back (processor.currentOrder.load());
        }

        return played;
    }
}

TEST (BrimsoltaSignalPath, AnUnannouncedMaximumWorksAsTheNominalBlockAndEmptyCallsChangeNothing)
{
    const auto nominal = playOrdersAndThreshold (vqk::nominalBlockSize, false);
    ASSERT_EQ (nominal.orders[10], 1);
    ASSERT_EQ (nominal.orders.back(), 3);
    ASSERT_LT (nominal.meters.back(), 0.9f) << "the gain computer acts";

    for (int announced : { 0, -5 })
    {
        const auto played = playOrdersAndThreshold (announced, false);
        EXPECT_EQ (played.orders, nominal.orders) << announced;
        EXPECT_EQ (played.meters, nominal.meters) << announced;
        EXPECT_TRUE (played.audio == nominal.audio) << announced;
    }

    // An empty call spends neither a step of the glides and meters nor the detector's count.
    const auto plain = playOrdersAndThreshold (512, false);
    const auto withEmptyCalls = playOrdersAndThreshold (512, true);
    EXPECT_EQ (withEmptyCalls.orders, plain.orders);
    EXPECT_EQ (withEmptyCalls.meters, plain.meters);
    EXPECT_TRUE (withEmptyCalls.audio == plain.audio);
}

TEST (BrimsoltaSignalPath, PreparingAgainAtAnotherRateDesignsTheDetectionForThatRate)
{
    // A processor that ran at one rate and is prepared for another de-esses as one that was
    // only ever prepared for the second, with the gain computer at work.
    const std::pair<double, double> rates[] { { 96000.0, 48000.0 }, { 44100.0, 192000.0 } };

    for (const auto& [first, second] : rates)
    {
        ProcessorHarness moved (Set::ambisonic (1), first);
        ProcessorHarness fresh (Set::ambisonic (1), second);

        for (auto* harness : { &moved, &fresh })
            harness->set ("threshold", -40.0f);

        auto before = noise (4, (int) first / 2, 0.2f, 13);
        addSine (before, 0, 6000.0, first, 0.5f);
        moved.run (before);
        moved.prepare (second, 512);

        auto one = noise (4, (int) second, 0.05f, 14);
        addSine (one, 0, 6000.0, second, 0.5f);
        auto two = one;
        moved.run (one);
        fresh.run (two);

        EXPECT_LT (fresh.processor->gainLevel.load(), 0.5f) << second;

        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < one.getNumSamples(); ++i)
                ASSERT_NEAR (one.getSample (ch, i), two.getSample (ch, i), 1.0e-6f) << first << " to " << second << ": " << ch << " " << i;
    }
}

TEST (BrimsoltaSignalPath, AnAutomatedBandMovesTheDetectionWithIt)
{
    // A loud 10 kHz tone outside the band at first: hardly any reduction. Once the band has
    // moved over it, the detection sees it and the gain computer reduces it.
    struct Case { const char* id; float from, to; float centre, width; };
    const Case cases[] { { "bandCentre", 2000.0f, 10000.0f, 2000.0f, 0.5f }, { "bandWidth", 0.1f, 3.0f, 3000.0f, 0.1f } };
    const int second = (int) rate;

    for (const auto& c : cases)
    {
        ProcessorHarness harness (Set::ambisonic (1));
        harness.set ("threshold", -25.0f);
        harness.set ("ratio", 20.0f);
        harness.set ("bandCentre", c.centre);
        harness.set ("bandWidth", c.width);
        harness.set (c.id, c.from);

        juce::AudioBuffer<float> audio (4, 2 * second);
        audio.clear();
        addSine (audio, 0, 10000.0, rate, 0.5f);
        float gainBefore = 0.0f;

        harness.runWithChange (audio, second, [&]
        {
            gainBefore = harness.processor->gainLevel.load();
            harness.set (c.id, c.to);
        });

        EXPECT_GT (gainBefore, 0.9f) << c.id;
        const auto levelBefore = std::abs (toneAmplitude (audio.getReadPointer (0), second - 4800, 4800, 10000.0, rate));
        EXPECT_LT (harness.processor->gainLevel.load(), 0.5f) << c.id;
        const auto levelAfter = std::abs (toneAmplitude (audio.getReadPointer (0), 2 * second - 4800, 4800, 10000.0, rate));
        EXPECT_LT (toDecibels (levelAfter / levelBefore), -2.0) << c.id;
    }
}

TEST (BrimsoltaSignalPath, AnAutomatedBandGlidesWithoutAStepInTheOutput)
{
    // The processed band alone (monitor) of a 6 kHz tone that lies inside the band before and
    // after the move. The filters glide, so no sample changes faster than the tone does in
    // its steady states on either side of the move.
    struct Case { const char* id; float from, to; };
    const Case cases[] { { "bandCentre", 5000.0f, 7000.0f }, { "bandCentre", 7000.0f, 4000.0f },
                         { "bandWidth", 2.0f, 3.0f }, { "bandWidth", 3.0f, 1.2f } };
    const int length = (int) rate / 2;

    for (const auto& c : cases)
    {
        ProcessorHarness harness (Set::ambisonic (1));
        harness.set ("threshold", 0.0f);
        harness.set ("monitorBand", 1.0f);
        harness.set ("bandWidth", 2.0f);
        harness.set (c.id, c.from);

        juce::AudioBuffer<float> audio (4, 2 * length);
        audio.clear();
        addSine (audio, 0, 6000.0, rate, 0.5f);
        harness.runWithChange (audio, length, [&] { harness.set (c.id, c.to); });

        const auto* out = audio.getReadPointer (0);
        const auto steady = juce::jmax (processorDrive::largestStep (out, length - 4800, length),
                                        processorDrive::largestStep (out, 2 * length - 4800, 2 * length));
        EXPECT_GT (steady, 0.1f) << c.id;
        EXPECT_LE (processorDrive::largestStep (out, length - 4800, 2 * length), 1.05f * steady) << c.id << " " << c.from << " to " << c.to;
    }
}

TEST (BrimsoltaSignalPath, WhenTheOrderRisesTheHigherChannelsCarryProcessedSignalAgain)
{
    // Third-order bus; first only orders 0 and 1 carry signal (the detected order falls to
    // 1 and channels 4 to 15 are silent), then all of them. Once the order has risen, every
    // channel comes out as from a processor that saw third order all along.
    const int length = (int) rate;
    auto signal = noise (16, 2 * length, 0.1f, 15);

    for (int ch = 0; ch < 16; ++ch)
        addSine (signal, ch, 6000.0, rate, 0.4f);

    auto rising = signal;

    for (int ch = 4; ch < 16; ++ch)
        rising.clear (ch, 0, length);

    ProcessorHarness harness (Set::ambisonic (3));
    ProcessorHarness reference (Set::ambisonic (3));

    for (auto* h : { &harness, &reference })
        h->set ("threshold", -40.0f);

    int orderBefore = -1;
    harness.runWithChange (rising, length, [&] { orderBefore = harness.processor->currentOrder.load(); });
    reference.run (signal);
    EXPECT_EQ (orderBefore, 1);

    for (int ch = 4; ch < 16; ++ch)
        ASSERT_EQ (rising.getMagnitude (ch, 0, length), 0.0f) << ch;

    EXPECT_EQ (harness.processor->currentOrder.load(), 3);
    EXPECT_LT (harness.processor->gainLevel.load(), 0.5f);

    const int settled = 2 * length - 9600;

    for (int ch = 0; ch < 16; ++ch)
    {
        EXPECT_GT (rising.getRMSLevel (ch, settled, 9600), 0.05f) << ch;

        auto worst = 0.0f;

        for (int i = settled; i < 2 * length; ++i)
            worst = juce::jmax (worst, std::abs (rising.getSample (ch, i) - signal.getSample (ch, i)));

        EXPECT_LT (worst, 1.0e-4f) << "channel " << ch;
    }
}

TEST (BandSplitDesign, EdgesAndFiltersStayBelowHalfTheRateAndStable)
{
    struct Setting { float centre, width; };
    const Setting settings[] = { { 1000.0f, 0.1f }, { 5000.0f, 1.0f }, { 14000.0f, 3.0f }, { 14000.0f, 0.1f }, { 1000.0f, 3.0f } };

    for (const float fs : { 8000.0f, 11025.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        for (const auto& s : settings)
        {
            const auto edges = computeBandEdges (s.centre, s.width, fs);
            EXPECT_LT (edges.highHz, 0.5f * fs);
            EXPECT_LT (edges.lowHz, edges.highHz);
            EXPECT_LE (edges.highHz, 20000.0f);

            for (const auto edge : { edges.lowHz, edges.highHz })
            {
                const auto pair = designLinkwitzRiley2 (edge, fs);

                for (const auto& set : { pair.lowPass, pair.highPass })
                {
                    for (const auto v : set)
                        EXPECT_TRUE (std::isfinite (v));

                    // The stability triangle of a second-order denominator.
                    EXPECT_LT (std::abs (set[5]), 1.0f) << fs << " " << edge;
                    EXPECT_LT (std::abs (set[4]), 1.0f + set[5]) << fs << " " << edge;
                }
            }
        }
    }

    // From 44.1 kHz up only the 20 kHz limit applies.
    const auto widest = computeBandEdges (14000.0f, 3.0f, 44100.0f);
    EXPECT_FLOAT_EQ (widest.highHz, 20000.0f);
    EXPECT_NEAR (widest.lowHz, 4949.748f, 0.01f);

    const auto defaults = designLinkwitzRiley2 (computeBandEdges (5000.0f, 1.0f, 44100.0f).lowHz, 44100.0f);
    EXPECT_NEAR (defaults.highPass[0], 0.6325611f, 1.0e-6f);
    EXPECT_NEAR (defaults.highPass[4], -1.181348f, 1.0e-6f);
    EXPECT_NEAR (defaults.highPass[5], 0.3488959f, 1.0e-6f);
    EXPECT_NEAR (defaults.lowPass[1], 0.08377382f, 1.0e-7f);
}
