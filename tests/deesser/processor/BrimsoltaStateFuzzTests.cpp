/*
 * Saves a processor's state, alters the saved block through the stateFuzz helpers, restores it and
 * checks what the parameters and the output become. The first test changes one stored value per
 * case and expects an exact result. The second sends a long list of altered blocks through one
 * processor, so that lasting damage from one block can still show in a later one.
 */
#include "ProcessorHarness.h"

#include <ProcessorDrive.h>
#include <StateFuzzCases.h>

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

TEST (BrimsoltaState, AStoredValueThatIsNotAFiniteNumberKeepsTheCurrentValue)
{
    // expected is in the parameter's own unit (dB, ms, Hz), not normalised.
    struct Case { const char* id; const char* stored; float expected; };

    // The processor holds threshold -40, ratio 8, attack 100 ms and the defaults otherwise.
    const Case cases[] {
        { "threshold", "nan", -40.0f },
        { "threshold", "-inf", -40.0f },
        { "threshold", "abc", -40.0f },
        { "threshold", "", -40.0f },
        { "threshold", "-12.5abc", -40.0f },
        { "threshold", "-12.5", -12.5f },
        { "threshold", " -12.5 ", -12.5f },
        { "ratio", "inf", 8.0f },
        { "ratio", "1e999", 8.0f },
        { "ratio", "1e300", 20.0f },       // a finite number: limited to the range, like any other
        { "ratio", "-1e300", 1.0f },
        { "attackTime", "NaN", 100.0f },
        { "bandCentre", "nan", 5000.0f },  // its default, the value it has
        { "monitorBand", "nan", 0.0f },
        { "monitorBand", "1", 1.0f },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so that a value restored by one row cannot pass for a
        // value kept in the next.
        ProcessorHarness harness (Set::ambisonic (1));
        harness.set ("threshold", -40.0f);
        harness.set ("ratio", 8.0f);
        harness.set ("attackTime", 100.0f);

        juce::MemoryBlock saved;
        harness.processor->getStateInformation (saved);
        // The block is altered after saving, so the processor still holds the saved settings when
        // it is restored.
        const auto block = stateFuzz::withValue (saved, c.id, c.stored);
        ASSERT_GT (block.getSize(), 0u) << c.id;

        harness.processor->setStateInformation (block.getData(), (int) block.getSize());

        auto* parameter = harness.processor->parameters.getParameter (c.id);
        EXPECT_FLOAT_EQ (harness.get (c.id), c.expected) << c.id << " stored as \"" << c.stored << "\"";
        // The plain value and the normalised one are read by separate routes and must agree: a
        // ratio stored as 1e300 has to read 20 in one and 1.0 in the other.
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->convertTo0to1 (c.expected)) << c.id << " \"" << c.stored << "\"";

        // The other parameters come from the block as saved.
        EXPECT_FLOAT_EQ (harness.get ("releaseTime"), 40.0f) << c.id;
        // In rows that alter the threshold itself, that row's own result is expected instead of
        // -40.
        EXPECT_FLOAT_EQ (harness.get ("threshold"), std::string (c.id) == "threshold" ? c.expected : -40.0f) << c.id;
    }
}

TEST (BrimsoltaState, BrokenAndHostileBlocksLeaveParametersInRangeAndOutputFinite)
{
    ProcessorHarness harness (Set::discreteChannels (64));
    juce::Random random (41);
    harness.randomiseParameters (random);

    juce::MemoryBlock valid;
    harness.processor->getStateInformation (valid);
    const auto cases = stateFuzz::makeCases (valid, 5);
    ASSERT_GT (cases.size(), 100u);

    for (const auto& c : cases)
    {
        // The processor is neither rebuilt nor prepared again between cases; each block is
        // restored over whatever the one before it left.
        harness.processor->setStateInformation (c.data.getData(), (int) c.data.getSize());
        const auto problem = stateFuzz::parametersOutOfRange (harness.processor->parameters);
        EXPECT_TRUE (problem.isEmpty()) << c.what << ": " << problem;

        juce::AudioBuffer<float> audio (64, 256);
        processorDrive::fillOrderNoise (audio, random, 7, 1.0f);
        harness.processor->processBlock (audio, harness.midi);
        EXPECT_TRUE (processorDrive::allFinite (audio)) << c.what;
    }

    // A valid block afterwards is taken as it is.
    harness.processor->setStateInformation (valid.getData(), (int) valid.getSize());
    juce::MemoryBlock again;
    harness.processor->getStateInformation (again);
    // Compares size and bytes, so restoring and saving again has to reproduce the first block
    // exactly.
    EXPECT_EQ (again, valid);
}
