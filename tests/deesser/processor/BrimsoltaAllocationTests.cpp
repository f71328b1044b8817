// The audio thread never allocates: every processBlock below runs with the allocation
// counter armed. This executable links the counting allocator and nothing else does.

#include "ProcessorHarness.h"

#include <AllocationCounter.h>
#include <ProcessorDrive.h>

#include <gtest/gtest.h>

#include <thread>

using Set = juce::AudioChannelSet;

namespace
{
    constexpr int maximumBlock = 512;

    // Keeps the compiler from leaving out an allocation whose memory is never used.
    void* volatile keep = nullptr;
}

TEST (AllocationCounter, SeesNewMallocAndTheFrameworksHeapBlocksOnItsOwnThreadOnly)
{
    if (! allocationCounter::isAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    std::vector<float*> channels (64, nullptr);
    std::vector<float> samples (64);

    for (size_t ch = 0; ch < channels.size(); ++ch)
        channels[ch] = &samples[ch];

    const struct { const char* what; std::function<void()> action; bool allocates; } cases[] {
        { "nothing", [] {}, false },
        { "new and delete", [] { auto* p = new int (3); keep = p; delete p; }, true },
        { "malloc and free", [] { auto* p = std::malloc (16); keep = p; std::free (p); }, true },
        { "a buffer referring to 64 channels", [&] { juce::AudioBuffer<float> view (channels.data(), 64, 1); }, true },
        { "a buffer referring to 8 channels", [&] { juce::AudioBuffer<float> view (channels.data(), 8, 1); }, false },
    };

    for (const auto& c : cases)
    {
        const auto counts = allocationCounter::countDuring (c.action);
        EXPECT_EQ (counts.allocations > 0, c.allocates) << c.what;
        EXPECT_EQ (counts.releases > 0, c.allocates) << c.what;
    }

    // What another thread does is its own: counting there starts from zero.
    long onOtherThread = -1;
    std::thread worker;
    allocationCounter::countDuring ([&] { worker = std::thread ([&] { onOtherThread = allocationCounter::countDuring ([] {}).allocations; }); });
    worker.join();
    EXPECT_EQ (onOtherThread, 0);
}

TEST (BrimsoltaAllocations, ProcessBlockNeverAllocatesOrFrees)
{
    if (! allocationCounter::isAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    ProcessorHarness harness (Set::discreteChannels (64), 48000.0, maximumBlock);
    juce::Random random (31);

    // Blocks of the prepared size, of one sample, of an odd size and longer than prepared.
    const int blockSizes[] { maximumBlock, 1, 333, 3 * maximumBlock + 17, 0 };

    struct Phase
    {
        const char* what;
        int order;
        bool withNaN;
        std::function<void()> change;
    };

    const Phase phases[] {
        { "7th order", 7, false, {} },
        { "order falls to 1", 1, false, {} },
        { "parameters change", 1, false, [&] { harness.randomiseParameters (random); } },
        { "order rises to 3", 3, false, [&] { harness.set ("threshold", -60.0f); } },
        { "NaN input", 3, true, {} },
        { "monitor on", 5, false, [&] { harness.set ("monitorBand", 1.0f); } },
        { "band and microphone move", 7, false, [&]
          {
              harness.set ("bandCentre", 12000.0f);
              harness.set ("bandWidth", 0.1f);
              harness.set ("virtualMicFocus", 100.0f);
              harness.set ("virtualMicAzimuth", 120.0f);
          } },
        { "monitor off", 2, false, [&] { harness.set ("monitorBand", 0.0f); } },
    };

    for (const auto& phase : phases)
    {
        if (phase.change != nullptr)
            phase.change();

        // Long enough for the order detector to follow (it looks about every 100 ms).
        for (int repeat = 0; repeat < 4; ++repeat)
        {
            for (const auto size : blockSizes)
            {
                juce::AudioBuffer<float> block (64, size);
                processorDrive::fillOrderNoise (block, random, phase.order, 0.3f, phase.withNaN);

                const auto counts = allocationCounter::countDuring ([&] { harness.processor->processBlock (block, harness.midi); });
                EXPECT_EQ (counts.allocations, 0) << phase.what << ", block of " << size;
                EXPECT_EQ (counts.releases, 0) << phase.what << ", block of " << size;
            }
        }

        EXPECT_EQ (harness.processor->currentOrder.load(), phase.order) << phase.what;
    }
}
