// The processor's threads at work together: an audio thread plays while the test's thread
// does what the HRTF manager, the editor's timer and a host do on the message thread. The
// checks here are few; the ThreadSanitizer run of these tests is what watches the meeting
// points (the filter-set loader, the hand-over to the audio thread, the worker and its
// request protocol, the fields the editor reads).

#include <gtest/gtest.h>

#include "ProcessorTestHelpers.h"
#include "TemporaryAppData.h"

#include "ConversionResult.h"

#include <ProcessorDrive.h>

#include <atomic>
#include <thread>

TEST (HalvenorThreads, MessageThreadCallsWhileTheAudioPlays)
{
    TemporaryAppData appData;

    for (int order : { 1, 3, 7 })
        appData.writeSet ("Stored", order, 48000, (order + 1) * (order + 1), 300,
                          [] (int c, int i) { return i == c % 50 ? 0.25f : 0.0f; });

    auto p = makePreparedProcessor (3, 48000.0, 256);
    juce::MemoryBlock saved;
    p->getStateInformation (saved);

    processorDrive::AudioThread audio (*p, p->getTotalNumInputChannels(), 256, 0.2f, 11);

    const juce::String sets[] { "Stored", p->builtInHrtfName, "Missing" };
    const auto missingSofa = appData.root.getChildFile ("missing.sofa").getFullPathName();
    int seenOrders = 0, conversions = 0;

    for (int round = 0; round < 90; ++round)
    {
        // The HRTF manager: choosing sets, converting, collecting.
        p->loadHrtfSet (sets[round % 3]);

        if (round % 15 == 0)
            conversions += p->requestConversion (missingSofa) ? 1 : 0;

        if (p->loaderDone())
        {
            EXPECT_EQ (p->collectConversionResult(), vqk::hrtf::sofaLoadFailed);
        }

        // The host: automation, saving and restoring the project.
        setParameter (*p, "gain_dB", (float) (round % 7) - 6.0f);
        setParameter (*p, "method", round % 10 < 7 ? 3.0f : (float) (round % 3));

        if (round % 9 == 0)
        {
            juce::MemoryBlock state;
            p->getStateInformation (state);
            p->setStateInformation (saved.getData(), (int) saved.getSize());
        }

        // The editor's timer.
        seenOrders |= 1 << p->currentOrder.load();
        juce::ignoreUnused (p->method.load(), p->hrtfLoadedFromFile(), p->filtersAvailable.load(),
                            p->preparedSampleRate.load(), p->getCurrentHrtfName(), p->loaderBusy(), p->getSofaPath());

        // A few blocks between two rounds, so that the loader's sets meet the audio thread.
        audio.waitForBlocks (4);
    }

    audio.stop();
    EXPECT_TRUE (audio.allOutputFinite());
    EXPECT_GT (conversions, 0);
    EXPECT_NE (seenOrders & (1 << 1), 0);
    EXPECT_NE (seenOrders & (1 << 7), 0);

    // A host preparing again while no audio runs, and the loader still reads what the last
    // choices asked for.
    for (int round = 0; round < 12; ++round)
    {
        const auto rate = round % 3 == 2 ? 32000.0 : (round % 2 == 0 ? 96000.0 : 48000.0);
        p->loadHrtfSet (sets[round % 3]);
        p->setRateAndBufferSizeDetails (rate, 128 << (round % 3));
        p->prepareToPlay (rate, 128 << (round % 3));
        const auto out = runBlock (*p, 300, [] (int ch, int i) { return i == 0 && ch < 16 ? 0.5f : 0.0f; });
        EXPECT_TRUE (processorDrive::allFinite (out)) << round;
    }
}

TEST (HalvenorThreads, AHostThreadSavesAndRestoresWhileSetsAreChosenAndConversionsFinish)
{
    // Hosts save sessions, undo points and autosaves from threads of their own. Saving and
    // restoring there must not meet the message thread choosing sets, the worker finishing a
    // conversion or the editor reading the set's name.
    TemporaryAppData appData;
    auto p = makePreparedProcessor (3, 48000.0, 256);
    processorDrive::AudioThread audio (*p, p->getTotalNumInputChannels(), 256, 0.2f, 5);

    juce::MemoryBlock saved;
    p->getStateInformation (saved);

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };
    juce::StringArray savedNames;

    std::thread host ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
        {
            juce::MemoryBlock block;
            p->getStateInformation (block);

            if (n % 4 == 3)
                p->setStateInformation (saved.getData(), (int) saved.getSize());

            if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
                savedNames.addIfNotAlreadyThere (xml->getStringAttribute ("currentHRTF"));

            ++saves;
        }
    });

    const auto missingSofa = appData.root.getChildFile ("missing.sofa").getFullPathName();
    int conversions = 0;

    for (int round = 0; round < 200; ++round)
    {
        p->loadHrtfSet ("Set " + juce::String (round % 5));

        if (round % 20 == 0)
            conversions += p->requestConversion (missingSofa) ? 1 : 0;

        if (p->loaderDone())
            p->collectConversionResult();

        juce::ignoreUnused (p->getCurrentHrtfName(), p->getSofaPath());

        for (const auto target = saves.load() + 2; saves.load() < target;)
            std::this_thread::yield();
    }

    stop = true;
    host.join();
    audio.stop();

    EXPECT_GT (conversions, 0);
    EXPECT_TRUE (savedNames.contains ("Set 3")) << savedNames.joinIntoString (", ");

    // What the host saved last is what it restores: the name and path travel in the state.
    p->loadHrtfSet ("Chosen");
    juce::MemoryBlock block;
    p->getStateInformation (block);
    p->loadHrtfSet ("Other");
    p->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (p->getCurrentHrtfName(), "Chosen");
}
