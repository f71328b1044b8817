/*
 * Checks what a host sees of the processor without playing audio: identity, buses, accepted
 * layouts, parameter list and saved state. Most tests build a bare BrimsoltaAudioProcessor and
 * query it directly, so they also pin what holds before any prepare call. The state tests pass
 * binary blocks through getStateInformation and setStateInformation, then read the result back
 * from the parameters, the state tree or the XML. Parameter positions, IDs, ranges and the root
 * tag are spelled out as literals, so changing one in the processor fails here.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;
using Layout = juce::AudioProcessor::BusesLayout;

namespace
{
    // Gives a layout with exactly one bus each way. A default Layout has none at all, which is why
    // the "no buses" case below does not come from here.
    Layout makeLayout (const Set& input, const Set& output)
    {
        Layout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }
}

TEST (BrimsoltaProcessor, FreshInstanceHasItsIdentityAndSeventhOrderBuses)
{
    BrimsoltaAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Brimsolta");
    EXPECT_EQ (processor.maxOrder, 7);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    // The caller owns what createEditor returns. Declared after the processor, the editor is
    // destroyed first, while the processor it refers to still exists.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (editor, nullptr);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "7th Order input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "7th Order output");
    // A full set of order N has (N + 1)² channels, so 7th order needs 8 × 8 = 64.
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::discreteChannels (64));
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::discreteChannels (64));
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());

    EXPECT_EQ (processor.currentOrder.load(), 7);
    // Before any audio the meters rest at no detected level and a linear gain of 1, which is no
    // reduction.
    EXPECT_EQ (processor.detectionLevel.load(), 0.0f);
    EXPECT_EQ (processor.gainLevel.load(), 1.0f);
}

TEST (BrimsoltaProcessor, AcceptsAmbisonicOrdersOneToFiveAndSixtyFourChannelsWithEqualOutput)
{
    // The two flags differ for orders 4 and 5 and for 64 discrete channels: the general check
    // admits them, the VST 3 check does not. No case passes for VST 3 alone.
    struct Case { Layout layout; bool full; bool vst3; const char* what; };

    // Equal channel counts are not enough: ambisonic order 3 and 16 discrete channels both have
    // 16, yet the mixed pair is refused because the sets differ.
    const Case cases[] = {
        { makeLayout (Set::ambisonic (1), Set::ambisonic (1)), true, true, "order 1" },
        { makeLayout (Set::ambisonic (2), Set::ambisonic (2)), true, true, "order 2" },
        { makeLayout (Set::ambisonic (3), Set::ambisonic (3)), true, true, "order 3" },
        { makeLayout (Set::ambisonic (4), Set::ambisonic (4)), true, false, "order 4" },
        { makeLayout (Set::ambisonic (5), Set::ambisonic (5)), true, false, "order 5" },
        { makeLayout (Set::discreteChannels (64), Set::discreteChannels (64)), true, false, "64 discrete" },
        { makeLayout (Set::ambisonic (3), Set::ambisonic (5)), false, false, "order 3 in, order 5 out" },
        { makeLayout (Set::ambisonic (3), Set::discreteChannels (16)), false, false, "order 3 in, 16 discrete out" },
        { makeLayout (Set::discreteChannels (16), Set::discreteChannels (16)), false, false, "16 discrete" },
        { makeLayout (Set::stereo(), Set::stereo()), false, false, "stereo" },
        { makeLayout (Set::ambisonic (0), Set::ambisonic (0)), false, false, "order 0" },
        { makeLayout (Set::disabled(), Set::disabled()), false, false, "disabled" },
        { Layout(), false, false, "no buses" },
    };

    BrimsoltaAudioProcessor processor;

    for (const auto& c : cases)
    {
        EXPECT_EQ (BrimsoltaAudioProcessor::isLayoutAdmissible (c.layout), c.full) << c.what;
        // This goes through JUCE's public entry point, which compares the number of buses before
        // asking the processor. The layout without buses therefore reaches the processor's own
        // rule only through the static call above.
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.full) << c.what;
        EXPECT_EQ (BrimsoltaAudioProcessor::isLayoutAdmissibleForVst3 (c.layout), c.vst3) << c.what;
    }
}

TEST (BrimsoltaProcessor, HasTheTenParametersInOrder)
{
    struct Expected { const char* id; const char* name; float minimum, maximum, step, defaultValue; const char* label; };

    const Expected expected[] = {
        { "virtualMicAzimuth", "Virtual Mic Azimuth", -180.0f, 180.0f, 0.1f, 0.0f, "deg" },
        { "virtualMicElevation", "Virtual Mic Elevation", -90.0f, 90.0f, 0.1f, 0.0f, "deg" },
        { "virtualMicFocus", "Virtual Mic Focus", 0.0f, 100.0f, 1.0f, 0.0f, "%" },
        { "bandCentre", "Band Centre Frequency", 1000.0f, 14000.0f, 1.0f, 5000.0f, "Hz" },
        { "bandWidth", "Band Width", 0.1f, 3.0f, 0.1f, 1.0f, "Octaves" },
        { "threshold", "Threshold", -90.0f, 0.0f, 0.1f, -25.0f, "dB" },
        { "ratio", "Ratio", 1.0f, 20.0f, 0.1f, 4.0f, " : 1" },
        { "attackTime", "Attack Time", 5.0f, 250.0f, 0.1f, 40.0f, "ms" },
        { "releaseTime", "Release Time", 5.0f, 250.0f, 0.1f, 40.0f, "ms" },
    };

    BrimsoltaAudioProcessor processor;
    const auto& all = processor.getParameters();
    // Fatal on purpose, since the code below indexes positions 0 to 9.
    ASSERT_EQ (all.size(), 10);

    for (int i = 0; i < 9; ++i)
    {
        const auto& e = expected[i];
        // The cast gives null for a parameter of another type, and the fatal check that follows
        // stops the test before it is dereferenced.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (all[i]);
        ASSERT_NE (parameter, nullptr) << e.id;
        EXPECT_EQ (parameter->getParameterID(), e.id);
        // The argument is a maximum length; 100 exceeds every expected name, so nothing is cut
        // off.
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getLabel(), e.label);
        EXPECT_FLOAT_EQ (parameter->range.start, e.minimum) << e.id;
        EXPECT_FLOAT_EQ (parameter->range.end, e.maximum) << e.id;
        EXPECT_FLOAT_EQ (parameter->range.interval, e.step) << e.id;
        // A skew of 1 keeps the mapping to 0..1 linear: a threshold of -25 dB in -90..0 sits at 65
        // / 90, about 0.72.
        EXPECT_FLOAT_EQ (parameter->range.skew, 1.0f) << e.id;
        EXPECT_FLOAT_EQ (parameter->get(), e.defaultValue) << e.id;
        EXPECT_EQ (parameter->getVersionHint(), 0);
    }

    auto* monitor = dynamic_cast<juce::AudioParameterBool*> (all[9]);
    ASSERT_NE (monitor, nullptr);
    EXPECT_EQ (monitor->getParameterID(), "monitorBand");
    EXPECT_EQ (monitor->getName (100), "Monitor");
    EXPECT_TRUE (monitor->getLabel().isEmpty());
    EXPECT_FALSE (monitor->get());
}

TEST (BrimsoltaProcessor, StateRoundTripsAndIgnoresForeignRoots)
{
    ProcessorHarness source (Set::discreteChannels (64));
    juce::Random random (7);
    // Moves the values off their defaults, as a restore that did nothing could otherwise pass. The
    // fixed seed makes a failure repeatable.
    source.randomiseParameters (random);

    juce::MemoryBlock saved;
    source.processor->getStateInformation (saved);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "JrqsoltaParams");
    EXPECT_EQ (xml->getNumChildElements(), 10);

    BrimsoltaAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    // getValue is the normalised 0..1 value, so one tolerance suits Hz, dB and ms alike.
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ (restored.getParameters()[i]->getValue(), source.processor->getParameters()[i]->getValue()) << i;

    // A bool parameter counts as on from 0.5 upwards, so the two sides are compared as on or off
    // and not by their stored floats.
    EXPECT_EQ (restored.getParameters()[9]->getValue() >= 0.5f, source.processor->getParameters()[9]->getValue() >= 0.5f);

    // A foreign root changes nothing.
    BrimsoltaAudioProcessor untouched;
    // Apart from the root tag this is well-formed state with a known parameter ID. If it were
    // applied, the threshold would leave its default of -25.
    juce::XmlElement foreign ("JrqveluneParams");
    foreign.createNewChildElement ("PARAM")->setAttribute ("id", "threshold");
    foreign.getChildElement (0)->setAttribute ("value", -80.0);
    juce::MemoryBlock foreignBlock;
    juce::AudioProcessor::copyXmlToBinary (foreign, foreignBlock);
    untouched.setStateInformation (foreignBlock.getData(), (int) foreignBlock.getSize());
    EXPECT_FLOAT_EQ (untouched.parameters.getRawParameterValue ("threshold")->load(), -25.0f);

    // Junk is ignored too.
    const char junk[] = "VC2!garbage";
    // The text begins with the four-byte mark that copyXmlToBinary writes, so it gets past that
    // test and has to be turned down when its remainder fails to parse as XML. sizeof counts the
    // terminating zero, giving 12 bytes.
    untouched.setStateInformation (junk, (int) sizeof (junk));
    untouched.setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (untouched.parameters.getRawParameterValue ("threshold")->load(), -25.0f);
}

// Loading matches the root tag without regard to case, but the live state keeps the canonical
// spelling, so the next save writes that and not the spelling it was given.
TEST (BrimsoltaProcessor, StateWithRootInOtherCaseIsAcceptedAndSavedCanonically)
{
    juce::XmlElement state ("jrqsoltaparams");
    auto* child = state.createNewChildElement ("PARAM");
    child->setAttribute ("id", "threshold");
    child->setAttribute ("value", -60.0);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);

    BrimsoltaAudioProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // The raw value is in the parameter's own unit, here dB, so it compares directly with the
    // number in the XML.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("threshold")->load(), -60.0f);
    EXPECT_EQ (processor.parameters.state.getType().toString(), "JrqsoltaParams");

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "JrqsoltaParams");
}
