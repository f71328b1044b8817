/*
 * Builds input and output bus layouts from channel sets and checks which of them the bus rules
 * accept for each kind of host. rulesFor makes the rules for a host kind and version, and a test
 * either questions them directly through isBusesLayoutSupported or hands them to a processor,
 * which takes its default buses, its highest order and its number of convolution engines from
 * them. Ambisonic order N needs (N + 1) squared channels, and most of the expected results follow
 * from that count set against the engines. The last test also renders audio, to show that an
 * accepted 6th-order bus is played as such.
 */
#include <gtest/gtest.h>

#include "ProcessorTestHelpers.h"

using vqk::platform::HostKind;
using Set = juce::AudioChannelSet;

namespace
{
// An empty vector adds no bus, which is how the "no input" case is made.
juce::AudioProcessor::BusesLayout layoutOf (std::vector<Set> inputs, std::vector<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.addArray (inputs.data(), (int) inputs.size());
    layout.outputBuses.addArray (outputs.data(), (int) outputs.size());
    return layout;
}

std::vector<Set> repeat (const Set& set, int count) { return std::vector<Set> ((size_t) count, set); }

// Orders 7 and 6 are written as plain discrete sets of (7 + 1) * (7 + 1) = 64 and (6 + 1) * (6 +
// 1) = 49 channels.
const Set order7 = Set::discreteChannels (64);
const Set order6 = Set::discreteChannels (49);
} // namespace

TEST (MonitorBusLayouts, DefaultBusesFollowTheHost)
{
    // channels is the sum over all input buses, not the width of one: four 3rd-order buses give 4
    // * 16 = 64, the same as one 7th-order bus.
    struct Case { HostKind kind; int version; int numBuses; const char* name; int channels; int maxOrder; bool reaper; };

    const Case cases[] = {
        { HostKind::other,     0, 4, "7th Order input",    64,  7, false },
        { HostKind::reaper,    6, 4, "7th Order input",    64,  7, true },
        { HostKind::reaper,    0, 4, "7th Order input",    64,  7, true },   // no version resource
        { HostKind::reaper,    7, 5, "10th Order Output", 121, 10, true },
        { HostKind::steinberg, 12, 1, "7th Order input",   64,  7, false },
    };

    for (const auto& c : cases)
    {
        HalvenorAudioProcessor p (rulesFor (c.kind, c.version));
        SCOPED_TRACE (c.name + juce::String (" ") + juce::String (c.version));

        // Stops the test on a wrong count, because the loop below dereferences getBus for every
        // expected index.
        ASSERT_EQ (p.getBusCount (true), c.numBuses);
        EXPECT_EQ (p.getTotalNumInputChannels(), c.channels);
        EXPECT_EQ (p.maxOrder, c.maxOrder);
        // One engine per channel of the highest order: 8 * 8 = 64, or 11 * 11 = 121 for REAPER 7.
        EXPECT_EQ (HalvenorProcessorTestAccess::numChannelEngines (p), (c.maxOrder + 1) * (c.maxOrder + 1));
        EXPECT_EQ (p.busRules.isReaper(), c.reaper);

        for (int b = 0; b < c.numBuses; ++b)
            EXPECT_EQ (p.getBus (true, b)->getName(), c.name);

        ASSERT_EQ (p.getBusCount (false), 1);
        EXPECT_EQ (p.getBus (false, 0)->getName(), "Stereo Output");
        EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    }

    HalvenorAudioProcessor reaper7 (rulesFor (HostKind::reaper, 7));
    // The orders add up to 64 + 16 + 16 + 16 + 9 = 121 channels, exactly the 121 engines of order
    // 10. Bus 0 alone can therefore carry 7th order, and the buses together fill the 10th.
    const int expectedOrders[] = { 7, 3, 3, 3, 2 };

    for (int b = 0; b < 5; ++b)
        EXPECT_EQ (reaper7.getBus (true, b)->getCurrentLayout(), MonitorBusRules::ambisonicBus (expectedOrders[b]));
}

TEST (MonitorBusLayouts, LayoutRules)
{
    const auto other = rulesFor (HostKind::other);
    const auto reaper = rulesFor (HostKind::reaper, 7);
    const auto reaper6 = rulesFor (HostKind::reaper, 6);
    const auto steinberg = rulesFor (HostKind::steinberg, 12);
    const auto stereo = Set::stereo();

    // The rules are held by pointer, so the rules objects above must stay alive as long as the
    // table.
    struct Case { const MonitorBusRules* rules; juce::AudioProcessor::BusesLayout layout; bool supported; const char* what; };

    // Each refusal is meant to have one cause. The mixed orders add up to 16 + 9 + 16 + 16 = 57
    // channels, which would fit 64 engines, so only the mixture can refuse them. 48 and 50
    // channels are no square of a whole number, while 49 is. Two 5th-order buses are a valid pair,
    // but need 2 * 36 = 72 engines. In REAPER 7 the orders 7, 3, 3, 3, 2 use all 121 engines, and
    // raising the last bus to order 3 asks for 128.
    const Case cases[] = {
        { &other, layoutOf (repeat (Set::ambisonic (3), 4), { stereo }), true, "four 3rd-order inputs" },
        { &other, layoutOf ({ Set::ambisonic (3), Set::ambisonic (2), Set::ambisonic (3), Set::ambisonic (3) }, { stereo }), false, "mixed orders" },
        { &other, layoutOf (repeat (Set::ambisonic (3), 4), { Set::create5point1() }), false, "5.1 output" },
        { &other, layoutOf ({ Set::mono() }, { stereo }), false, "mono input" },
        { &other, layoutOf ({ stereo }, { stereo }), false, "stereo input" },
        { &other, layoutOf ({ Set::create5point1() }, { stereo }), false, "5.1 input" },
        { &other, layoutOf ({ Set::ambisonic (1) }, { stereo }), true, "one 1st-order input" },
        { &other, layoutOf ({ Set::ambisonic (5) }, { stereo }), true, "one 5th-order input" },
        { &other, layoutOf ({ order7 }, { stereo }), true, "one 7th-order input" },
        { &other, layoutOf ({ order7 }, { order7 }), false, "7th-order output outside Steinberg hosts" },
        { &other, layoutOf ({ order6 }, { stereo }), true, "one 6th-order input" },
        { &other, layoutOf ({ Set::discreteChannels (48) }, { stereo }), false, "48 discrete channels" },
        { &other, layoutOf ({ Set::discreteChannels (50) }, { stereo }), false, "50 discrete channels" },
        { &other, layoutOf (repeat (order6, 2), { stereo }), false, "98 channels exceed the engines" },
        { &other, layoutOf ({ order6 }, { order6 }), false, "6th-order output outside Steinberg hosts" },
        { &other, layoutOf (repeat (order7, 4), { stereo }), false, "256 channels exceed the engines" },
        { &other, layoutOf (repeat (Set::ambisonic (5), 2), { stereo }), false, "72 channels exceed the engines" },
        { &other, layoutOf ({}, { stereo }), false, "no input" },
        { &reaper, layoutOf ({ order7, Set::ambisonic (3), Set::ambisonic (3), Set::ambisonic (3), Set::ambisonic (2) }, { stereo }), true, "REAPER 7, 3, 3, 3, 2" },
        { &reaper, layoutOf ({ order7, Set::ambisonic (3), Set::ambisonic (3), Set::ambisonic (3), Set::ambisonic (3) }, { stereo }), false, "REAPER 7, 3, 3, 3, 3" },
        { &reaper, layoutOf (repeat (Set::ambisonic (3), 4), { stereo }), true, "REAPER four equal buses" },
        { &reaper6, layoutOf ({ order7, Set::ambisonic (3), Set::ambisonic (3), Set::ambisonic (3), Set::ambisonic (2) }, { stereo }), false, "REAPER 6 has only 64 engines" },
        { &steinberg, layoutOf ({ order7 }, { stereo }), true, "Steinberg 64 discrete with stereo" },
        { &steinberg, layoutOf ({ order7 }, { order7 }), true, "Steinberg output equal to input" },
        { &steinberg, layoutOf ({ order7 }, { Set::create5point1() }), false, "Steinberg 5.1 output" },
        { &steinberg, layoutOf ({ order6 }, { stereo }), true, "Steinberg 49 discrete with stereo" },
        { &steinberg, layoutOf ({ order6 }, { order7 }), false, "Steinberg output of another size" },
        { &steinberg, layoutOf ({ stereo }, { stereo }), false, "Steinberg stereo input" },
    };

    // EXPECT rather than ASSERT, so one wrong case does not hide the others; the text names the
    // case that failed.
    for (const auto& c : cases)
        EXPECT_EQ (c.rules->isBusesLayoutSupported (c.layout), c.supported) << c.what;
}

TEST (MonitorBusLayouts, Vst3BuildRefusesBusesTheFormatCannotCarry)
{
    const auto stereo = Set::stereo();

    for (auto kind : { HostKind::other, HostKind::reaper, HostKind::steinberg })
    {
        // The VST 3 limit has to win over the host's own rules. Without it, version 7 would give
        // REAPER five buses and the Steinberg host a single 64-channel one.
        const auto rules = rulesFor (kind, 7, true);
        EXPECT_TRUE (rules.isBusesLayoutSupported (layoutOf (repeat (Set::ambisonic (3), 4), { stereo })));
        EXPECT_TRUE (rules.isBusesLayoutSupported (layoutOf ({ Set::ambisonic (2) }, { stereo })));
        // The limit lies between order 3 (16 channels, accepted above) and order 4 (25 channels).
        // The discrete 49 and 64 are refused as well, even for the Steinberg host, which takes
        // them without the limit.
        EXPECT_FALSE (rules.isBusesLayoutSupported (layoutOf ({ Set::ambisonic (4) }, { stereo })));
        EXPECT_FALSE (rules.isBusesLayoutSupported (layoutOf ({ order7 }, { stereo })));
        EXPECT_FALSE (rules.isBusesLayoutSupported (layoutOf ({ order6 }, { stereo })));

        // The default layout is always one the format can carry.
        HalvenorAudioProcessor p (rules);
        EXPECT_EQ (p.getBusCount (true), 4);
        EXPECT_TRUE (p.isBusesLayoutSupported (p.getBusesLayout()));
    }
}

TEST (MonitorBusLayouts, ASixthOrderBusRendersSixthOrder)
{
    HalvenorAudioProcessor p (rulesFor (HostKind::steinberg, 12));
    // The single default bus of this host has 64 channels; the layout has to be changed before
    // prepareToPlay, so that the processor is prepared for 49.
    ASSERT_TRUE (p.setBusesLayout (layoutOf ({ order6 }, { Set::stereo() })));
    ASSERT_EQ (p.getTotalNumInputChannels(), 49);

    setParameter (p, "method", 3.0f);
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    // The factor ch % 5 + 1 is never 0, so all 49 channels carry an impulse, including channels 36
    // to 48, which belong to order 6. With those silent a lower order would be detected.
    const auto out = runUntilSettled (p, 256, [] (int ch, int i) { return i == 0 ? 0.1f * (float) (ch % 5 + 1) : 0.0f; });
    EXPECT_EQ (p.currentOrder.load(), 6);
    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.0f);
}
