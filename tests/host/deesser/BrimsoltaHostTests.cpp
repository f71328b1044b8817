/*
 * Loads the built plug-in as LV2 and as VST 3 and checks it from the host's side: bus layouts,
 * parameters, audio and saved state. The tests share helpers that take a loaded instance, or a
 * format to load. Parameters are found by their displayed name, and the table of expected ranges
 * serves both the parameter checks and the state round trip. The audio helpers prepare the
 * instance themselves and release it when done, so they can follow one another on the same
 * instance.
 */
#include "BlockRunner.h"
#include "BrimsoltaBundles.h"
#include "SampleCensus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using Set = juce::AudioChannelSet;
using Layout = juce::AudioProcessor::BusesLayout;

namespace
{
    using namespace brimsolta_bundles;

    Layout makeLayout (const Set& input, const Set& output)
    {
        Layout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    /** The parameter of a hosted instance whose name is given, or null. */
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        // The limit of 100 characters is far above the longest name looked for, so no name is cut
        // short before the comparison.
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    // What a host should see of one parameter, in the parameter's own unit; the checks convert to
    // the normalised 0 to 1 scale where they need it.
    struct ExpectedParameter
    {
        const char* name;
        float minimum, maximum, step, defaultValue;
        const char* label;
    };

    // Nine of the ten parameters. "Monitor" is a switch without a range, so the helpers treat it
    // separately.
    const ExpectedParameter expectedParameters[] = {
        { "Virtual Mic Azimuth", -180.0f, 180.0f, 0.1f, 0.0f, "deg" },
        { "Virtual Mic Elevation", -90.0f, 90.0f, 0.1f, 0.0f, "deg" },
        { "Virtual Mic Focus", 0.0f, 100.0f, 1.0f, 0.0f, "%" },
        { "Band Centre Frequency", 1000.0f, 14000.0f, 1.0f, 5000.0f, "Hz" },
        { "Band Width", 0.1f, 3.0f, 0.1f, 1.0f, "Octaves" },
        { "Threshold", -90.0f, 0.0f, 0.1f, -25.0f, "dB" },
        { "Ratio", 1.0f, 20.0f, 0.1f, 4.0f, " : 1" },
        { "Attack Time", 5.0f, 250.0f, 0.1f, 40.0f, "ms" },
        { "Release Time", 5.0f, 250.0f, 0.1f, 40.0f, "ms" },
    };

    // ASSERT_NE returns from this helper alone, so after a missing parameter the rest of the table
    // is skipped but the calling test goes on.
    void expectParameters (juce::AudioPluginInstance& instance, bool viaVst3)
    {
        for (const auto& e : expectedParameters)
        {
            auto* parameter = findParameter (instance, e.name);
            ASSERT_NE (parameter, nullptr) << e.name;

            const auto span = e.maximum - e.minimum;
            // Assumes an even scale from minimum to maximum: the threshold's default of -25 dB in
            // -90 to 0 is 65 / 90, about 0.722.
            EXPECT_NEAR (parameter->getDefaultValue(), (e.defaultValue - e.minimum) / span, 1.0e-6) << e.name;
            // getFloatValue reads the number at the start of the text, so a unit after it does no
            // harm.
            EXPECT_FLOAT_EQ (parameter->getText (0.0f, 100).getFloatValue(), e.minimum) << e.name;
            EXPECT_FLOAT_EQ (parameter->getText (1.0f, 100).getFloatValue(), e.maximum) << e.name;

            // The framework's LV2 export carries neither labels nor steps (its hosting
            // formats values itself), so these are only visible through VST 3.
            if (! viaVst3)
                continue;

            EXPECT_EQ (parameter->getLabel(), e.label) << e.name;

            // The plug-in shows a value between two steps as the nearer step.
            const auto between = e.minimum + 10.4f * e.step;
            // For the threshold, 10.4 steps above -90 is -88.96, which has to be shown as -89.0.
            // The tolerance of a hundredth of a step would not let the unrounded value through.
            EXPECT_NEAR (parameter->getText ((between - e.minimum) / span, 100).getFloatValue(),
                         e.minimum + 10.0f * e.step, e.step * 0.01f) << e.name;
        }

        auto* monitor = findParameter (instance, "Monitor");
        ASSERT_NE (monitor, nullptr);
        EXPECT_EQ (monitor->getDefaultValue(), 0.0f);
        // Either way of reporting a switch will do: the boolean flag or a count of two steps.
        EXPECT_TRUE (monitor->isBoolean() || monitor->getNumSteps() == 2);
    }

    /** Runs noise with a loud sibilant tone through the instance; counts what comes out. */
    SampleCensus runNoise (juce::AudioPluginInstance& instance, int numChannels, double sampleRate, int blockSize,
                           double seconds, juce::Random& random)
    {
        // The phase lives outside the filler and runs on from block to block, so the tone has no
        // jumps at block borders, whatever the block size.
        auto phase = 0.0;
        const auto increment = juce::MathConstants<double>::twoPi * 6000.0 / sampleRate;

        // Whole blocks only, and at least one: 0.3 s at 48000 Hz in blocks of 333 is 43.2, so 43
        // blocks.
        return runBlocks (instance, numChannels, blockSize, juce::jmax (1, (int) (seconds * sampleRate / blockSize)),
                          [&] (juce::AudioBuffer<float>& block, int)
                          {
                              // The noise overwrites the previous output, so it must come before
                              // the tone is added. Together they peak at 0.9 on channel 0.
                              fillWithNoise (block, random, 0.3f);

                              for (int i = 0; i < block.getNumSamples(); ++i, phase += increment)
                                  block.addSample (0, i, 0.6f * (float) std::sin (phase));
                          });
    }

    // Runs the instance through three sample rates, each with noise, bad input, silence and an
    // empty block. numChannels has to match the layout the instance has at the time.
    void expectCleanProcessing (juce::AudioPluginInstance& instance, int numChannels)
    {
        juce::Random random (17);

        for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        {
            const int maximumBlock = 512;
            // Released before each new rate, since the instance is still prepared for the previous
            // one from the second pass on.
            instance.releaseResources();
            instance.setRateAndBufferSizeDetails (sampleRate, maximumBlock);
            instance.prepareToPlay (sampleRate, maximumBlock);

            // Hosts may send fewer samples than the prepared maximum, so blocks of 1 and an uneven
            // 333 are tried too. Single-sample blocks get only 0.02 s, as that already takes about
            // a thousand calls.
            for (const int blockSize : { 1, 333, maximumBlock })
            {
                const auto census = runNoise (instance, numChannels, sampleRate, blockSize, blockSize == 1 ? 0.02 : 0.3, random);
                EXPECT_EQ (census.notANumber, 0) << sampleRate << " Hz, blocks of " << blockSize;
                EXPECT_EQ (census.infinite, 0) << sampleRate << " Hz, blocks of " << blockSize;
                EXPECT_EQ (census.subnormal, 0) << sampleRate << " Hz, blocks of " << blockSize;
            }

            // Bad input: a NaN and an infinity cost at most the block they arrive in.
            juce::AudioBuffer<float> bad (numChannels, maximumBlock);
            juce::MidiBuffer midi;
            fillWithNoise (bad, random, 0.5f);
            bad.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
            // The infinity goes to the last channel and the NaN to the first, so both ends of the
            // bus are hit.
            bad.setSample (numChannels - 1, 9, std::numeric_limits<float>::infinity());
            // The output of this block is not looked at; the check is on the noise that follows,
            // which would show a NaN stuck in a filter's memory.
            instance.processBlock (bad, midi);

            const auto after = runNoise (instance, numChannels, sampleRate, maximumBlock, 0.1, random);
            EXPECT_TRUE (after.isClean()) << sampleRate << " Hz after a NaN burst";

            // Two seconds of silence: the decaying filter tails must not turn subnormal.
            const auto quiet = runBlocks (instance, numChannels, maximumBlock, (int) (2.0 * sampleRate / maximumBlock),
                                          [] (juce::AudioBuffer<float>& block, int) { block.clear(); });
            EXPECT_TRUE (quiet.isClean()) << sampleRate << " Hz, silence";

            // A block without samples has to be accepted; there is no output to check.
            juce::AudioBuffer<float> empty (numChannels, 0);
            instance.processBlock (empty, midi);
        }

        instance.releaseResources();
    }

    /** Output level over input level of a low tone on W, in dB, after the filters settle. */
    double lowToneGainDb (juce::AudioPluginInstance& instance, int numChannels)
    {
        // Prepared anew on each call, so the measurements with the monitor off and on run under
        // the same conditions.
        instance.prepareToPlay (48000.0, 512);
        auto phase = 0.0;
        double inputSquares = 0.0, outputSquares = 0.0;

        for (int index = 0; index < 40; ++index)
        {
            juce::AudioBuffer<float> block (numChannels, 512);
            block.clear();

            for (int i = 0; i < 512; ++i, phase += juce::MathConstants<double>::twoPi * 200.0 / 48000.0)
                block.setSample (0, i, 0.5f * (float) std::sin (phase));

            // Taken before processBlock, which overwrites the input in place.
            const auto inputRms = block.getRMSLevel (0, 0, 512);
            juce::MidiBuffer midi;
            instance.processBlock (block, midi);

            // The first 20 blocks, about 213 ms, are left out of the sums. They also give LV2
            // hosting time to pass on a parameter change made just before the call.
            if (index >= 20)
            {
                inputSquares += inputRms * inputRms;
                outputSquares += juce::square (block.getRMSLevel (0, 0, 512));
            }
        }

        instance.releaseResources();
        // The sums hold squares, hence 10 and not 20: half the amplitude gives a ratio of 0.25,
        // about -6 dB. A fully silent output gives minus infinity, which still counts as below any
        // limit.
        return 10.0 * std::log10 (outputSquares / inputSquares);
    }

    /** The low band passes; with "Monitor" on only the processed band is heard. */
    void expectTheBandSplit (juce::AudioPluginInstance& instance, int numChannels)
    {
        auto* monitor = findParameter (instance, "Monitor");
        ASSERT_NE (monitor, nullptr);

        // The tone at 200 Hz lies far below the default band centre of 5000 Hz, so it should pass
        // almost unchanged here and nearly vanish once the monitor is on. The band parameters must
        // still be at their defaults.
        EXPECT_NEAR (lowToneGainDb (instance, numChannels), 0.0, 0.5);
        monitor->setValueNotifyingHost (1.0f);
        EXPECT_LT (lowToneGainDb (instance, numChannels), -30.0);
        // Switched back because callers go on to use the same instance for further checks.
        monitor->setValueNotifyingHost (0.0f);
    }

    /** Lets the instance take up parameter changes: LV2 hosting passes them to the
        plug-in only with the next processed block. */
    void processOneBlock (juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay (48000.0, 512);
        // One buffer serves as input and output, so it needs the larger of the two channel counts.
        juce::AudioBuffer<float> audio (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), 512);
        audio.clear();
        juce::MidiBuffer midi;
        instance.processBlock (audio, midi);
        instance.releaseResources();
    }

    // Sets known values in one instance, saves its state, restores it into a second one and
    // compares. With two instances, the values can only reach the target through the saved block.
    void expectStateRoundTrip (Format format)
    {
        auto source = load (format);
        auto target = load (format);
        ASSERT_TRUE (source != nullptr && target != nullptr);

        juce::Random random (23);
        std::map<juce::String, float> values;

        for (auto* parameter : source->getParameters())
        {
            const auto name = parameter->getName (100);
            const auto* expected = std::find_if (std::begin (expectedParameters), std::end (expectedParameters),
                                                 [&] (const ExpectedParameter& e) { return name == e.name; });

            // Random values on the parameters' steps, which the plug-in keeps exactly.
            if (expected != std::end (expectedParameters))
            {
                // The ratio has (20 - 1) / 0.1 = 190 steps, so nextInt (191) draws 0 to 190 and
                // both ends of the range can come up. The rounding removes the small error of
                // dividing by a step such as 0.1f.
                const auto steps = std::round ((expected->maximum - expected->minimum) / expected->step);
                parameter->setValueNotifyingHost ((float) random.nextInt ((int) steps + 1) / steps);
            }
            else if (name == "Monitor")
            {
                // On, because off is the default and would look the same if the state were never
                // restored.
                parameter->setValueNotifyingHost (1.0f);
            }
            else
            {
                // Any other parameter that the instance lists is neither set nor compared.
                continue;
            }

            // Read back from the instance, so the comparison is with what the source holds, not
            // with what was asked for.
            values[name] = parameter->getValue();
        }

        // Nine from the table and "Monitor". A missing name, or two parameters sharing one, would
        // make the count smaller.
        ASSERT_EQ (values.size(), 10u);
        // Has to come before saving, or the state could be taken without the new values.
        processOneBlock (*source);

        juce::MemoryBlock state;
        source->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        target->setStateInformation (state.getData(), (int) state.getSize());
        processOneBlock (*target);

        // The tolerance of 1e-5 is smaller than the finest step in the table, the band centre's 1
        // / 13000 or about 7.7e-5, so a value that is off by one step fails.
        for (const auto& [name, value] : values)
        {
            auto* parameter = findParameter (*target, name);
            ASSERT_NE (parameter, nullptr) << name;

            // Only the side of 0.5 matters for a switch, not the exact number.
            if (name == "Monitor")
                EXPECT_EQ (parameter->getValue() >= 0.5f, value >= 0.5f);
            else
                EXPECT_NEAR (parameter->getValue(), value, 1.0e-5f) << name;
        }
    }
}

TEST (BrimsoltaLv2Host, CarriesTheFullSeventhOrderBus)
{
    auto instance = load (Format::lv2);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Brimsolta");
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    // Seventh order needs (7 + 1) squared, so 64 channels.
    EXPECT_EQ (instance->getTotalNumInputChannels(), 64);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 64);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    EXPECT_TRUE (instance->checkBusesLayoutSupported (makeLayout (Set::discreteChannels (64), Set::discreteChannels (64))));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (makeLayout (Set::stereo(), Set::stereo())));
    // Input and output must have the same size, even though 16 channels would be a full
    // third-order set.
    EXPECT_FALSE (instance->checkBusesLayoutSupported (makeLayout (Set::discreteChannels (64), Set::discreteChannels (16))));
}

TEST (BrimsoltaLv2Host, PublishesTheTenParameters)
{
    auto instance = load (Format::lv2);
    ASSERT_NE (instance, nullptr);
    // false leaves out the label and step checks.
    expectParameters (*instance, false);
}

TEST (BrimsoltaLv2Host, ProcessesCleanlyAtSeveralRatesAndBlockSizes)
{
    auto instance = load (Format::lv2);
    ASSERT_NE (instance, nullptr);
    // Runs first, while the parameters are still at the defaults it relies on.
    expectTheBandSplit (*instance, 64);
    expectCleanProcessing (*instance, 64);
}

TEST (BrimsoltaLv2Host, StateSurvivesARoundTrip)
{
    expectStateRoundTrip (Format::lv2);
}

TEST (BrimsoltaVst3Host, AcceptsOrdersOneToThreeAndRefusesTheRest)
{
    auto instance = load (Format::vst3);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Brimsolta");
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_FALSE (instance->acceptsMidi());

    // The 64-channel default of the other builds is beyond this wrapper; it starts at 3rd order.
    EXPECT_EQ (instance->getTotalNumInputChannels(), 16);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 16);

    for (int order = 1; order <= 3; ++order)
    {
        const auto set = Set::ambisonic (order);
        EXPECT_TRUE (instance->checkBusesLayoutSupported (makeLayout (set, set))) << order;
        // Applies the layout, unlike the check above it; the channel counts below, 4, 9 and 16,
        // are read from the changed instance.
        ASSERT_TRUE (instance->setBusesLayout (makeLayout (set, set))) << order;
        EXPECT_EQ (instance->getTotalNumInputChannels(), (order + 1) * (order + 1));
        EXPECT_EQ (instance->getTotalNumOutputChannels(), (order + 1) * (order + 1));
    }

    EXPECT_FALSE (instance->checkBusesLayoutSupported (makeLayout (Set::ambisonic (1), Set::ambisonic (3))));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (makeLayout (Set::stereo(), Set::stereo())));
    // Sixteen channels are the right number for third order, but here the set has to be ambisonic
    // and not discrete.
    EXPECT_FALSE (instance->checkBusesLayoutSupported (makeLayout (Set::discreteChannels (16), Set::discreteChannels (16))));
}

TEST (BrimsoltaVst3Host, PublishesTheTenParameters)
{
    auto instance = load (Format::vst3);
    ASSERT_NE (instance, nullptr);
    expectParameters (*instance, true);
}

TEST (BrimsoltaVst3Host, ProcessesCleanlyAtOrdersOneToThree)
{
    auto instance = load (Format::vst3);
    ASSERT_NE (instance, nullptr);

    // One instance goes through the three orders. The processing helpers leave it released, so the
    // next layout is set while it is not prepared.
    for (int order = 1; order <= 3; ++order)
    {
        const auto set = Set::ambisonic (order);
        ASSERT_TRUE (instance->setBusesLayout (makeLayout (set, set))) << order;
        expectTheBandSplit (*instance, set.size());
        expectCleanProcessing (*instance, set.size());
    }
}

TEST (BrimsoltaVst3Host, StateSurvivesARoundTrip)
{
    expectStateRoundTrip (Format::vst3);
}

// Builds by hand the state a host would have saved, with unusable numbers in it, and restores it
// into a running plug-in.
TEST (BrimsoltaVst3Host, AStoredValueThatIsNotAFiniteNumberLeavesNoParameterNaN)
{
    auto instance = load (Format::vst3);
    ASSERT_NE (instance, nullptr);

    auto* threshold = findParameter (*instance, "Threshold");
    ASSERT_NE (threshold, nullptr);
    // 0.25 is -67.5 dB, well away from the default at about 0.722, so keeping the value can be
    // told from falling back to the default.
    threshold->setValueNotifyingHost (0.25f);
    processOneBlock (*instance);

    // The plug-in's own state block inside the host's record of the component's state.
    juce::XmlElement pluginState ("JrqsoltaParams");
    // One kind of unusable text per parameter; the other parameters are absent from the block.
    const std::pair<const char*, const char*> stored[] { { "threshold", "nan" }, { "ratio", "inf" },
                                                         { "attackTime", "-nan" }, { "bandCentre", "abc" } };

    for (const auto& [id, value] : stored)
    {
        auto* parameter = pluginState.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", id);
        parameter->setAttribute ("value", value);
    }

    juce::MemoryBlock pluginBlock, hostBlock;
    juce::AudioProcessor::copyXmlToBinary (pluginState, pluginBlock);
    // Two layers: the plug-in's XML becomes a binary block, that block goes as Base64 text into
    // the IComponent element, and the outer XML is made binary in turn.
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (pluginBlock.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (hostState, hostBlock);

    instance->setStateInformation (hostBlock.getData(), (int) hostBlock.getSize());
    // Restored values are read only after a block has been processed, so a bad one has had its
    // chance to come back from the plug-in.
    processOneBlock (*instance);

    for (auto* parameter : instance->getParameters())
    {
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (100);
        // A NaN fails both comparisons, so it cannot slip through this check either.
        EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << parameter->getName (100);
    }

    // The stored NaN keeps the value the parameter had.
    EXPECT_NEAR (threshold->getValue(), 0.25f, 1.0e-4f);
}
