// The processor's threads at work together: an audio thread plays while the test's thread
// does what the editor's timer and a host do on the message thread (automation, the meters,
// saving and restoring). The ThreadSanitizer run of this test is what watches them meet.

#include "ProcessorHarness.h"

#include <StateFuzzCases.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Set = juce::AudioChannelSet;

TEST (BrimsoltaThreads, MessageThreadCallsWhileTheAudioPlays)
{
    ProcessorHarness harness (Set::discreteChannels (64), 48000.0, 256);
    auto& processor = *harness.processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (64, 256);
        juce::MidiBuffer midi;
        juce::Random random (13);
        const int orders[] { 7, 1, 3 };

        for (int n = 0; ! stop.load(); ++n)
        {
            const auto order = orders[(n / 40) % 3];
            block.clear();

            for (int ch = 0; ch < (order + 1) * (order + 1); ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            processor.processBlock (block, midi);

            if (! stateFuzz::allFinite (block))
                finite = false;

            ++blocks;
        }
    });

    juce::Random random (17);
    float lowestGain = 1.0f;

    for (int round = 0; round < 90; ++round)
    {
        harness.randomiseParameters (random);
        harness.set ("threshold", -50.0f);

        if (round % 9 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
        }

        // The editor's timer.
        lowestGain = std::min (lowestGain, processor.gainLevel.load());
        juce::ignoreUnused (processor.detectionLevel.load(), processor.currentOrder.load());

        for (const auto target = blocks.load() + 4; blocks.load() < target;)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_LT (lowestGain, 1.0f) << "the gain computer acted while the meters were read";
}
