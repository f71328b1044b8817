// The processor's threads at work together: an audio thread plays while the test's thread
// does what the editor's timer and a host do on the message thread (automation, the meters,
// saving and restoring). The ThreadSanitizer run of this test is what watches them meet.

#include "ProcessorHarness.h"

#include <ProcessorDrive.h>

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

TEST (BrimsoltaThreads, MessageThreadCallsWhileTheAudioPlays)
{
    ProcessorHarness harness (Set::discreteChannels (64), 48000.0, 256);
    auto& processor = *harness.processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    processorDrive::AudioThread audio (processor, 64, 256, 0.5f, 13);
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

        audio.waitForBlocks (4);
    }

    audio.stop();
    EXPECT_TRUE (audio.allOutputFinite());
    EXPECT_LT (lowestGain, 1.0f) << "the gain computer acted while the meters were read";
}
