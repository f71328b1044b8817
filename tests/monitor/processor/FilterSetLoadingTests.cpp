#include <gtest/gtest.h>

#include "ProcessorTestHelpers.h"
#include "TemporaryAppData.h"

#include <functional>


using vqk::platform::HostKind;

namespace
{
/** A binaural processor prepared with the named set. Its input is the four 3rd-order buses
    of a plain host (order 7 until the input shows another), or for a lower inputOrder one bus
    of that order, so that prepareToPlay reads the set of that order. */
std::unique_ptr<HalvenorAudioProcessor> binauralProcessor (const juce::String& setName, double rate = 48000.0, int block = 256,
                                                           int inputOrder = 7)
{
    std::unique_ptr<HalvenorAudioProcessor> p;

    if (inputOrder < 7)
    {
        p = std::make_unique<HalvenorAudioProcessor> (rulesFor (HostKind::steinberg, 12));
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (MonitorBusRules::ambisonicBus (inputOrder));
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (p->setBusesLayout (layout));
    }
    else
    {
        p = std::make_unique<HalvenorAudioProcessor> (rulesFor (HostKind::other));
    }

    setParameter (*p, "method", 3.0f);
    p->setRateAndBufferSizeDetails (rate, block);

    // A restored project names the set; prepareToPlay installs it.
    restoreStateNaming (*p, setName);

    p->prepareToPlay (rate, block);
    return p;
}

/** Only the first-order channels carry a unit sample, each with its own weight. */
auto firstOrderImpulses (int ch, int i) { return i == 0 && ch < 4 ? (float) (ch + 1) : 0.0f; }

float filterTap (int c, int i) { return i == c ? 0.1f * (float) (c + 1) : (i == 8 ? -0.05f : 0.0f); }

} // namespace

TEST (FilterSetLoading, StoredSetRendersLeftAndMirroredRightEar)
{
    TemporaryAppData appData;
    appData.writeSet ("MyHead", 1, 48000, 4, 16, filterTap);
    auto p = binauralProcessor ("MyHead");

    // Prepared at 7th order, for which the set has no file; the input is of 1st order.
    EXPECT_FALSE (p->hrtfLoadedFromFile());
    const auto out = runUntilSettled (*p, 256, firstOrderImpulses);
    ASSERT_EQ (p->currentOrder.load(), 1);
    EXPECT_TRUE (p->hrtfLoadedFromFile());

    // left = sum of h_c * x_c; right = h0 * x0 - h1 * x1 + h2 * x2 + h3 * x3, with x_c = (c + 1) delta.
    for (int i = 0; i < 16; ++i)
    {
        float left = 0.0f, right = 0.0f;

        for (int c = 0; c < 4; ++c)
        {
            left += (float) (c + 1) * filterTap (c, i);
            right += (c == 1 ? -1.0f : 1.0f) * (float) (c + 1) * filterTap (c, i);
        }

        EXPECT_NEAR (out.getSample (0, i), left, 2e-5f) << i;
        EXPECT_NEAR (out.getSample (1, i), right, 2e-5f) << i;
    }
}

TEST (FilterSetLoading, BadOrMissingSetsAreSilentAndReported)
{
    TemporaryAppData appData;

    // Not a WAV file at all, and a WAV file cut short in its header.
    const auto garbage = appData.hrtfs().getChildFile ("Garbage/Garbage_1_48000.wav");
    garbage.getParentDirectory().createDirectory();
    garbage.replaceWithText ("this is not audio");

    const auto whole = appData.writeSet ("Cut", 1, 48000, 4, 16, filterTap);
    juce::MemoryBlock bytes;
    whole.loadFileAsData (bytes);
    whole.replaceWithData (bytes.getData(), 30);

    // Longer than a second: refused rather than read.
    appData.writeSet ("Long", 1, 48000, 1, 48001, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; });

    // The same files whole and within their bounds are found: what tells the others apart
    // is what is wrong with them.
    appData.writeSet ("Good", 1, 48000, 4, 16, filterTap);
    appData.writeSet ("LongestAccepted", 1, 48000, 1, 48000, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; });

    struct Case { const char* name; bool found; };

    // The built-in name in other letters is a stored name that does not exist.
    const Case cases[] {
        { "Good", true }, { "LongestAccepted", true },
        { "Missing", false }, { "Garbage", false }, { "Cut", false }, { "Long", false },
        { "google resonance (youtube360)", false }, { "", false }, { ".", false }, { "..", false },
        { "../Other", false }, { "a/b", false }, { "~user", false },
    };

    for (const auto& c : cases)
    {
        // Prepared at the fixtures' order, so prepareToPlay reads them; the loader, which the
        // blocks then wait for, reads them again for the order the input shows.
        auto p = binauralProcessor (c.name, 48000.0, 256, 1);
        EXPECT_EQ (p->hrtfLoadedFromFile(), c.found) << c.name;

        const auto out = runUntilSettled (*p, 256, firstOrderImpulses);
        EXPECT_EQ (p->currentOrder.load(), 1) << c.name;
        EXPECT_TRUE (HalvenorProcessorTestAccess::wantedSetInstalled (*p)) << c.name;
        EXPECT_EQ (p->hrtfLoadedFromFile(), c.found) << c.name;
        EXPECT_EQ (out.getMagnitude (0, 0, 256) > 0.0f, c.found) << c.name;
        EXPECT_EQ (out.getMagnitude (1, 0, 256) > 0.0f, c.found) << c.name;
    }
}

TEST (FilterSetLoading, AFileWithFewerChannelsThanTheOrderRendersThoseAlone)
{
    TemporaryAppData appData;

    // W and Y of a 1st-order set; Z and X have no filter in the file.
    appData.writeSet ("Narrow", 1, 48000, 2, 16, filterTap);
    auto p = binauralProcessor ("Google Resonance (YouTube360)", 48000.0, 256, 1);
    runUntilSettled (*p, 256, firstOrderImpulses);

    // The built-in filters that Z and X had are not carried over into the new set.
    p->loadHrtfSet ("Narrow");
    const auto out = runUntilSettled (*p, 256, firstOrderImpulses);
    EXPECT_TRUE (p->hrtfLoadedFromFile());

    for (int i = 0; i < 256; ++i)
    {
        const auto left = 1.0f * filterTap (0, i) + 2.0f * filterTap (1, i);
        const auto right = 1.0f * filterTap (0, i) - 2.0f * filterTap (1, i);
        EXPECT_NEAR (out.getSample (0, i), i < 16 ? left : 0.0f, 2e-5f) << i;
        EXPECT_NEAR (out.getSample (1, i), i < 16 ? right : 0.0f, 2e-5f) << i;
    }
}

TEST (FilterSetLoading, AStateRestoredAfterPrepareReachesTheRenderer)
{
    TemporaryAppData appData;
    appData.writeSet ("Quiet", 1, 48000, 4, 16, [] (int c, int i) { return c == 0 && i == 0 ? 0.25f : 0.0f; });
    auto p = binauralProcessor ("Google Resonance (YouTube360)", 48000.0, 256, 1);
    auto wAlone = [] (int ch, int i) { return ch == 0 && i == 0 ? 1.0f : 0.0f; };
    const auto before = runUntilSettled (*p, 256, wAlone);
    ASSERT_GT (std::abs (before.getSample (0, 0) - 0.125f), 1e-3f);

    // A project restored while the audio runs, without a new prepareToPlay: its set and its
    // gain of -6 dB are what plays.
    const auto state = stateNaming (*p, "Quiet", "-6.0");
    p->setStateInformation (state.getData(), (int) state.getSize());
    const auto out = runUntilSettled (*p, 256, wAlone);
    EXPECT_TRUE (p->hrtfLoadedFromFile());
    EXPECT_EQ (p->getCurrentHrtfName(), "Quiet");
    EXPECT_NEAR (out.getSample (0, 0), 0.25f * juce::Decibels::decibelsToGain (-6.0f), 1e-4f);
    EXPECT_NEAR (out.getSample (1, 0), 0.25f * juce::Decibels::decibelsToGain (-6.0f), 1e-4f);
    EXPECT_EQ (out.getMagnitude (0, 1, 255), 0.0f);
}

TEST (FilterSetLoading, ExtraChannelsOfAFileAreIgnored)
{
    TemporaryAppData appData;

    // A 1st-order file with 121 channels: only the first four reach the engines.
    appData.writeSet ("Wide", 1, 48000, 121, 16, [] (int c, int i) { return i == 0 ? 0.01f * (float) (c + 1) : 0.0f; });
    auto p = binauralProcessor ("Wide");
    const auto out = runUntilSettled (*p, 256, firstOrderImpulses);
    EXPECT_TRUE (p->hrtfLoadedFromFile());
    EXPECT_NEAR (out.getSample (0, 0), 0.01f * (1 + 4 + 9 + 16), 1e-4f);
}

TEST (FilterSetLoading, BuiltInSetAtEveryRateAndWAloneElsewhere)
{
    for (int rate : { 44100, 48000, 88200, 96000, 192000 })
    {
        auto p = binauralProcessor ("Google Resonance (YouTube360)", rate);
        EXPECT_TRUE (p->hrtfLoadedFromFile()) << rate;
        const auto filters = p->loadBuiltInFilterSet();
        EXPECT_EQ (filters.getNumChannels(), 64) << rate;
        EXPECT_EQ (filters.getNumSamples(), 256) << rate;

        const auto out = runBlock (*p, 256, [] (int ch, int i) { return ch == 0 && i == 0 ? 1.0f : 0.0f; });
        EXPECT_GT (out.getMagnitude (0, 0, 256), 0.01f) << rate;
        EXPECT_EQ (out.getMagnitude (0, 0, 256), out.getMagnitude (1, 0, 256)) << "W is the same on both ears";
    }

    // 32 kHz has no filter sets: W passes alone and the flag keeps the value the set at the
    // rate before gave it, found or not.
    for (const auto* name : { "Google Resonance (YouTube360)", "Missing" })
    {
        auto p = binauralProcessor (name, 48000.0);
        const auto before = p->hrtfLoadedFromFile();
        EXPECT_EQ (before, juce::String (name) != "Missing") << name;

        p->setRateAndBufferSizeDetails (32000.0, 256);
        p->prepareToPlay (32000.0, 256);
        EXPECT_EQ (p->hrtfLoadedFromFile(), before) << name;

        const auto out = runUntilSettled (*p, 256, [] (int ch, int i) { return i == 0 ? (float) (ch + 1) : 0.0f; });
        EXPECT_EQ (p->hrtfLoadedFromFile(), before) << name;
        EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f) << name;
        EXPECT_FLOAT_EQ (out.getSample (1, 0), 1.0f) << name;
        EXPECT_EQ (out.getMagnitude (0, 1, 255), 0.0f) << name;
    }
}

TEST (FilterSetLoading, SelectingASetWhileRunningReachesTheEngines)
{
    TemporaryAppData appData;
    appData.writeSet ("Quiet", 1, 48000, 4, 16, [] (int c, int i) { return c == 0 && i == 0 ? 0.25f : 0.0f; });
    auto p = binauralProcessor ("Google Resonance (YouTube360)");
    runBlock (*p, 256, firstOrderImpulses);

    p->loadHrtfSet ("Quiet");
    EXPECT_EQ (p->getCurrentHrtfName(), "Quiet");

    const auto out = runUntilSettled (*p, 256, [] (int ch, int i) { return ch == 0 && i == 0 ? 1.0f : 0.0f; });
    EXPECT_NEAR (out.getSample (0, 0), 0.25f, 1e-4f);
    EXPECT_TRUE (p->hrtfLoadedFromFile());
}

TEST (FilterSetLoading, ChoosingASetWhileNoAudioRunsReportsWhetherItWasFound)
{
    // A host that suspends idle plug-ins calls no processBlock while the transport stands:
    // the HRTF manager must still learn whether the chosen set has a file for the order.
    TemporaryAppData appData;
    appData.writeSet ("FirstOrder", 1, 48000, 4, 16, filterTap);
    appData.writeSet ("ThirdOrderOnly", 3, 48000, 16, 16, filterTap);
    auto p = binauralProcessor ("FirstOrder", 48000.0, 256, 1);
    ASSERT_TRUE (p->hrtfLoadedFromFile());

    p->loadHrtfSet ("ThirdOrderOnly");
    EXPECT_TRUE (waitUntil ([&] { return ! p->hrtfLoadedFromFile(); }));

    p->loadHrtfSet ("FirstOrder");
    EXPECT_TRUE (waitUntil ([&] { return p->hrtfLoadedFromFile(); }));
}

TEST (FilterSetLoading, OnlyTheNewestChosenSetIsFadedIn)
{
    // Each set has one tap on W, at a sample of its own, so that the output at that sample of
    // each block (an impulse starts every block, one partition long) shows which set plays.
    TemporaryAppData appData;
    const std::pair<const char*, int> taps[] { { "Old", 13 }, { "C", 1 }, { "A", 5 }, { "B", 9 } };

    for (const auto& [name, tap] : taps)
        appData.writeSet (name, 1, 48000, 4, 16, [tap = tap] (int c, int i) { return c == 0 && i == tap ? 0.5f : 0.0f; });

    const auto block = HalvenorAudioProcessor::convolutionPartitionSize;
    auto p = binauralProcessor ("Old", 48000.0, block, 1);
    const auto impulse = [] (int ch, int i) { return ch == 0 && i == 0 ? 1.0f : 0.0f; };

    const auto choose = [&] (const char* name)
    {
        p->loadHrtfSet (name);
        ASSERT_TRUE (waitUntil ([&] { return HalvenorProcessorTestAccess::setWaitsForTheAudioThread (*p); })) << name;
    };

    choose ("C");
    runBlock (*p, block, impulse);     // C starts fading in
    choose ("A");
    runBlock (*p, block, impulse);     // A waits for C's crossfade to end
    choose ("B");                      // before A has played

    auto largestOfA = 0.0f;
    juce::AudioBuffer<float> out;

    for (int n = 0; n < 150; ++n)
    {
        out = runBlock (*p, block, impulse);
        largestOfA = juce::jmax (largestOfA, std::abs (out.getSample (0, 5)));
    }

    EXPECT_LT (largestOfA, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, 9), 0.5f, 1.0e-4f);
    EXPECT_TRUE (HalvenorProcessorTestAccess::wantedSetInstalled (*p));
}

namespace
{
/** A unit sample on W and a small one on every other channel up to the order. */
std::function<float (int, int)> ofOrder (int order)
{
    return [order] (int ch, int i) { return i == 0 && ch < (order + 1) * (order + 1) ? (ch == 0 ? 1.0f : 0.001f) : 0.0f; };
}

/** Runs blocks of the order's input until the detector shows that order; false when it does
    not within the given number of blocks. */
bool runUntilOrder (HalvenorAudioProcessor& p, int order, int blockSize, int maxBlocks)
{
    for (int n = 0; n < maxBlocks && p.currentOrder.load() != order; ++n)
        runBlock (p, blockSize, ofOrder (order));

    return p.currentOrder.load() == order;
}

/** A binaural processor on a 3rd-order input, whose host announced no largest block (the
    detector then looks at every 4th call of 128 samples, about every 11 ms), playing
    "FirstOnly", a set with the file of order 1 alone, at order 1. */
std::unique_ptr<HalvenorAudioProcessor> playingFirstOnly (const TemporaryAppData& appData)
{
    appData.writeSet ("FirstOnly", 1, 48000, 4, 16, filterTap);
    auto p = binauralProcessor ("FirstOnly", 48000.0, 0, 3);
    const auto out = runUntilSettled (*p, 128, ofOrder (1));
    EXPECT_EQ (p->orderDetector.holdBlocks, 4);
    EXPECT_EQ (p->currentOrder.load(), 1);
    EXPECT_TRUE (p->hrtfLoadedFromFile());
    EXPECT_GT (out.getMagnitude (0, 0, 128), 0.0f);
    return p;
}

/** What the editor and the manager are told matches what plays: the set of order 1 is found,
    nothing is reported missing, and the output is not silent. */
void expectTheFirstOrderSetPlaysAndIsReportedFound (HalvenorAudioProcessor& p)
{
    EXPECT_TRUE (p.hrtfLoadedFromFile());
    EXPECT_FALSE (p.isFilterSetMissing());

    const auto out = runUntilSettled (p, 128, ofOrder (1));
    EXPECT_EQ (p.currentOrder.load(), 1);
    EXPECT_GT (out.getMagnitude (0, 0, 128), 0.0f);
    EXPECT_TRUE (p.hrtfLoadedFromFile());
    EXPECT_FALSE (p.isFilterSetMissing());
}
} // namespace

TEST (FilterSetLoading, ASetOfAnOrderGoneAgainBeforeItIsFadedInLeavesTheReportOfTheSetThatPlays)
{
    TemporaryAppData appData;
    auto p = playingFirstOnly (appData);
    using Access = HalvenorProcessorTestAccess;

    // Choosing the set again reads it anew; it fades in over 50 ms, about 19 blocks.
    p->loadHrtfSet ("FirstOnly");
    ASSERT_TRUE (waitUntil ([&] { return Access::setWaitsForTheAudioThread (*p); }));
    runBlock (*p, 128, ofOrder (1));
    ASSERT_TRUE (waitUntil ([&] { return ! Access::setWaitsForTheAudioThread (*p); }));

    // Within that crossfade the order goes to 2, whose set has no file: read and taken, it
    // waits behind the crossfade, and that silent set is what is reported.
    ASSERT_TRUE (runUntilOrder (*p, 2, 128, 4));
    ASSERT_TRUE (waitUntil ([&] { return Access::setWaitsForTheAudioThread (*p); }));
    runBlock (*p, 128, ofOrder (2));
    ASSERT_TRUE (Access::setWaitsBehindACrossfade (*p));
    EXPECT_FALSE (p->hrtfLoadedFromFile());
    EXPECT_TRUE (p->isFilterSetMissing());

    // The order is back to 1 before the crossfade ends: the silent set is let go of unplayed,
    // and the report is that of the 1st-order set again.
    ASSERT_TRUE (runUntilOrder (*p, 1, 128, 4));
    EXPECT_FALSE (Access::setWaitsBehindACrossfade (*p));
    expectTheFirstOrderSetPlaysAndIsReportedFound (*p);
}

TEST (FilterSetLoading, ASetReadForAnOrderGoneAgainBeforeTheAudioThreadTakesItLeavesTheReportOfTheSetThatPlays)
{
    TemporaryAppData appData;
    auto p = playingFirstOnly (appData);
    using Access = HalvenorProcessorTestAccess;
    auto letGoUnplayed = false;

    // The detector looks at one call in four. The order goes to 2 at one look and back to 1
    // at the next, and the set of order 2 is read in between: the loader looks for work every
    // 20 ms, so it is rarely quicker than the three calls between two looks, and then the
    // attempt is made again.
    for (int attempt = 0; attempt < 20 && ! letGoUnplayed; ++attempt)
    {
        while (p->orderDetector.blockCounter != 0)
            runBlock (*p, 128, ofOrder (1));

        runBlock (*p, 128, ofOrder (2));
        ASSERT_EQ (p->currentOrder.load(), 2);

        for (int n = 0; n < 3; ++n)
            runBlock (*p, 128, ofOrder (1));

        ASSERT_TRUE (waitUntil ([&] { return Access::setWaitsForTheAudioThread (*p) || Access::wantedSetTaken (*p); }));

        if (Access::setWaitsForTheAudioThread (*p))
        {
            // Read while the order was 2, and reported until the audio thread lets go of it.
            EXPECT_FALSE (p->hrtfLoadedFromFile());
            runBlock (*p, 128, ofOrder (1));
            ASSERT_EQ (p->currentOrder.load(), 1);
            EXPECT_FALSE (Access::setWaitsForTheAudioThread (*p));
            EXPECT_FALSE (Access::setWaitsBehindACrossfade (*p));
            letGoUnplayed = true;
        }
        else
        {
            runUntilSettled (*p, 128, ofOrder (1));
        }
    }

    ASSERT_TRUE (letGoUnplayed);
    expectTheFirstOrderSetPlaysAndIsReportedFound (*p);
}

TEST (FilterSetLoading, ChoosingTheSetInUseAgainReadsItsFilesAgain)
{
    TemporaryAppData appData;
    auto wOnly = [] (float tap) { return [tap] (int c, int i) { return c == 0 && i == 0 ? tap : 0.0f; }; };
    auto wAlone = [] (int ch, int i) { return ch == 0 && i == 0 ? 1.0f : 0.0f; };

    appData.writeSet ("Mine", 1, 48000, 4, 16, wOnly (0.25f));
    auto p = binauralProcessor ("Mine", 48000.0, 256, 1);
    EXPECT_NEAR (runUntilSettled (*p, 256, wAlone).getSample (0, 0), 0.25f, 1e-4f);

    // The set converted anew under the same name, and chosen again.
    appData.writeSet ("Mine", 1, 48000, 4, 16, wOnly (0.5f));
    p->loadHrtfSet ("Mine");
    EXPECT_NEAR (runUntilSettled (*p, 256, wAlone).getSample (0, 0), 0.5f, 1e-4f);
}

TEST (FilterSetLoading, OrderChangeLoadsTheSetOfTheNewOrder)
{
    TemporaryAppData appData;
    appData.writeSet ("Two", 1, 48000, 4, 8, [] (int c, int i) { return c == 0 && i == 0 ? 0.5f : 0.0f; });
    appData.writeSet ("Two", 2, 48000, 9, 8, [] (int c, int i) { return c == 0 && i == 0 ? 0.125f : 0.0f; });
    auto p = binauralProcessor ("Two");

    const auto out = runUntilSettled (*p, 256, ofOrder (2));
    EXPECT_EQ (p->currentOrder.load(), 2);
    EXPECT_NEAR (out.getSample (0, 0), 0.125f, 1e-3f);
}

TEST (FilterSetLoading, AnOrderChangeUnderAnotherMethodLoadsTheSetOfTheNewOrderForBinaural)
{
    TemporaryAppData appData;
    appData.writeSet ("Two", 1, 48000, 4, 8, [] (int c, int i) { return c == 0 && i == 0 ? 0.5f : 0.0f; });
    appData.writeSet ("Two", 2, 48000, 9, 8, [] (int c, int i) { return c == 0 && i == 0 ? 0.125f : 0.0f; });

    struct Case { int binauralOrder, laterOrder; float expected; };

    // Binaural at one order, the stereo decode while the order changes, then binaural again:
    // the set of the order in use then, not the one binaural rendering had before.
    for (const auto& c : { Case { 2, 1, 0.5f }, Case { 1, 2, 0.125f } })
    {
        SCOPED_TRACE ("order " + std::to_string (c.binauralOrder) + " then " + std::to_string (c.laterOrder));
        auto p = binauralProcessor ("Two");
        runUntilSettled (*p, 256, ofOrder (c.binauralOrder));
        ASSERT_EQ (p->currentOrder.load(), c.binauralOrder);

        setParameter (*p, "method", 0.0f);

        for (int block = 0; block < 60 && p->currentOrder.load() != c.laterOrder; ++block)
            runBlock (*p, 256, ofOrder (c.laterOrder));

        ASSERT_EQ (p->currentOrder.load(), c.laterOrder);

        setParameter (*p, "method", 3.0f);
        const auto out = runUntilSettled (*p, 256, ofOrder (c.laterOrder));
        EXPECT_EQ (p->currentOrder.load(), c.laterOrder);
        EXPECT_NEAR (out.getSample (0, 0), c.expected, 1e-3f);
        EXPECT_NEAR (out.getSample (1, 0), c.expected, 1e-3f);
    }
}

namespace
{
/** A 24-bit PCM WAV file of 100 bytes whose header claims what it is told to; a chunk of
    extraChunkLength bytes (none when 0) may follow the data. */
juce::MemoryBlock craftedWav (int channels, juce::uint32 rate, juce::uint32 claimedDataBytes, juce::uint32 extraChunkLength = 0)
{
    juce::MemoryOutputStream out;
    const int payloadBytes = 56;
    out.write ("RIFF", 4);
    out.writeInt (36 + payloadBytes + (extraChunkLength > 0 ? 8 : 0));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * (juce::uint32) channels * 3));
    out.writeShort ((short) (channels * 3));
    out.writeShort (24);
    out.write ("data", 4);
    out.writeInt ((int) claimedDataBytes);

    for (int i = 0; i < payloadBytes; ++i)
        out.writeByte (i == 2 ? 0x40 : 0);   // the first sample at 0.5

    if (extraChunkLength > 0)
    {
        out.write ("bext", 4);
        out.writeInt ((int) extraChunkLength);
    }

    return out.getMemoryBlock();
}
} // namespace

TEST (FilterSetLoading, CraftedHeadersAreNotFoundAndTheLoaderKeepsServing)
{
    TemporaryAppData appData;
    appData.writeSet ("Good", 1, 48000, 4, 16, filterTap);

    struct Case
    {
        const char* name;
        juce::MemoryBlock file;
    };

    const Case cases[] = {
        { "Channels", craftedWav (65535, 48000, 0x10000000) },
        { "Length", craftedWav (1, 48000, 0xfffffff0u) },
        { "Rate", craftedWav (1, 2000000000u, 56) },
        { "RateAndLength", craftedWav (1, 2000000000u, 0x7ffffff0) },
        { "Chunk", craftedWav (1, 48000, 56, 0xffffff00u) },
    };

    // The sane header reads: the cases differ from it only in what they claim.
    {
        const auto sane = appData.hrtfs().getChildFile ("Sane/Sane_7_48000.wav");
        sane.getParentDirectory().createDirectory();
        sane.replaceWithData (craftedWav (1, 48000, 56).getData(), 100);
        auto p = binauralProcessor ("Sane");
        EXPECT_TRUE (p->hrtfLoadedFromFile());
    }

    for (const auto& c : cases)
    {
        for (int order : { 1, 7 })
        {
            const auto file = appData.hrtfs().getChildFile (juce::String (c.name) + "/" + c.name + "_" + juce::String (order) + "_48000.wav");
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithData (c.file.getData(), c.file.getSize()));
        }
    }

    auto p = binauralProcessor ("Good");
    const auto good = runUntilSettled (*p, 256, firstOrderImpulses);
    ASSERT_TRUE (p->hrtfLoadedFromFile());

    for (const auto& c : cases)
    {
        // Read by prepareToPlay (7th order) and by the loader thread (1st order).
        EXPECT_FALSE (binauralProcessor (c.name)->hrtfLoadedFromFile()) << c.name;

        p->loadHrtfSet (c.name);
        const auto crafted = runUntilSettled (*p, 256, firstOrderImpulses);
        EXPECT_FALSE (p->hrtfLoadedFromFile()) << c.name;
        EXPECT_EQ (crafted.getMagnitude (0, 0, 256), 0.0f) << c.name;

        p->loadHrtfSet ("Good");
        const auto again = runUntilSettled (*p, 256, firstOrderImpulses);
        EXPECT_TRUE (p->hrtfLoadedFromFile()) << c.name << ": the loader still serves";
        EXPECT_NEAR (again.getSample (0, 0), good.getSample (0, 0), 1e-6f) << c.name;
    }
}
