/*
 * Restores altered copies of a saved state and checks what the processor makes of them. The first
 * test replaces one parameter value at a time in a fresh processor and compares the result with a
 * table. The second sends a long list of damaged or odd blocks through a single processor, playing
 * a block of noise after each, and ends by restoring the untouched state.
 */
#include <gtest/gtest.h>

#include "ProcessorTestHelpers.h"
#include "TemporaryAppData.h"

#include <ProcessorDrive.h>
#include <StateFuzzCases.h>

using vqk::platform::HostKind;

namespace
{
float rawValue (HalvenorAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

/** The valid block with the state property `name` set to `value`. */
juce::MemoryBlock withProperty (const juce::MemoryBlock& valid, const char* name, const juce::String& value)
{
    // Only readable blocks may be passed in, as the parsed XML is used without a null test.
    // Encoding it again gives a matching length, so the block stays well formed around the new
    // text.
    auto xml = juce::AudioProcessor::getXmlFromBinary (valid.getData(), (int) valid.getSize());
    xml->setAttribute (name, value);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}
} // namespace

TEST (HalvenorState, AStoredValueThatIsNotAFiniteNumberKeepsTheCurrentValue)
{
    // The expected value is in plain units, not normalised. Text that overflows to infinity, such
    // as 1e999, keeps the old value, while -1e300 is finite as a double and is limited to 0,
    // although it would not fit a float.
    struct Case { const char* id; const char* stored; float expected; };

    // The processor holds method 1 and a gain of -12.5 dB.
    const Case cases[] {
        { "method", "nan", 1.0f },
        { "method", "inf", 1.0f },
        { "method", "abc", 1.0f },
        { "method", "", 1.0f },
        { "method", "2", 2.0f },
        { "method", "7", 3.0f },          // a finite number: limited to the range
        { "method", "-1e300", 0.0f },
        { "gain_dB", "nan", -12.5f },
        { "gain_dB", "-inf", -12.5f },
        { "gain_dB", "1e999", -12.5f },
        { "gain_dB", "-6dB", -12.5f },
        { "gain_dB", " -6 ", -6.0f },
        { "gain_dB", "30", 24.0f },
    };

    for (const auto& c : cases)
    {
        HalvenorAudioProcessor p (rulesFor (HostKind::other));
        setParameter (p, "method", 1.0f);
        setParameter (p, "gain_dB", -12.5f);

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        const auto block = stateFuzz::withValue (saved, c.id, c.stored);
        // An empty block changes nothing, so the cases that expect the old value would pass
        // without testing anything.
        ASSERT_GT (block.getSize(), 0u) << c.id;

        p.setStateInformation (block.getData(), (int) block.getSize());

        auto* parameter = p.parameters.getParameter (c.id);
        EXPECT_NEAR (rawValue (p, c.id), c.expected, 1e-4f) << c.id << " stored as \"" << c.stored << "\"";
        // The raw value and the parameter's own normalised value are stored separately, and both
        // must have followed.
        EXPECT_NEAR (parameter->getValue(), parameter->convertTo0to1 (c.expected), 1e-6f) << c.id << " \"" << c.stored << "\"";

        // The other parameter comes from the block as saved.
        EXPECT_NEAR (rawValue (p, "method"), std::string (c.id) == "method" ? c.expected : 1.0f, 1e-4f) << c.id;
        EXPECT_NEAR (rawValue (p, "gain_dB"), std::string (c.id) == "gain_dB" ? c.expected : -12.5f, 1e-4f) << c.id;
    }
}

TEST (HalvenorState, BrokenAndHostileBlocksLeaveParametersInRangeAndOutputFinite)
{
    TemporaryAppData appData;
    auto p = makePreparedProcessor (3, 48000.0, 256);
    juce::Random random (43);

    // Moves the parameters off their defaults, so that the final comparison cannot be met by a
    // processor that merely fell back to them.
    for (auto* parameter : p->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    juce::MemoryBlock valid;
    p->getStateInformation (valid);
    auto cases = stateFuzz::makeCases (valid, 7);
    // Guards against a generator that returns next to nothing, which would let the loop below pass
    // trivially.
    ASSERT_GT (cases.size(), 100u);

    // The set name and the path are text a stored project may hold anything in.
    for (const auto& text : stateFuzz::hostileValues())
        cases.push_back ({ "set name \"" + text + "\"", withProperty (valid, "currentHRTF", text) });

    for (const auto* text : { "../../..", "/etc/passwd", "a/b", "..", "~" })
    {
        cases.push_back ({ juce::String ("set name ") + text, withProperty (valid, "currentHRTF", text) });
        cases.push_back ({ juce::String ("path ") + text, withProperty (valid, "customHRTFPath", text) });
    }

    cases.push_back ({ "over-long set name", withProperty (valid, "currentHRTF", juce::String::repeatedString ("x", 100000)) });

    // The processor is not rebuilt between cases, so each block meets whatever the one before left
    // behind.
    for (const auto& c : cases)
    {
        p->setStateInformation (c.data.getData(), (int) c.data.getSize());
        const auto problem = stateFuzz::parametersOutOfRange (p->parameters);
        EXPECT_TRUE (problem.isEmpty()) << c.what << ": " << problem;

        const auto out = runBlock (*p, 256, [&] (int, int) { return 2.0f * random.nextFloat() - 1.0f; });
        EXPECT_TRUE (processorDrive::allFinite (out)) << c.what;
    }

    // A valid block afterwards is taken as it is.
    p->setStateInformation (valid.getData(), (int) valid.getSize());
    // Saving again must give the same bytes, which shows that nothing from the earlier cases, such
    // as the 100000-character name, is left in the state.
    juce::MemoryBlock again;
    p->getStateInformation (again);
    EXPECT_EQ (again, valid);
}
