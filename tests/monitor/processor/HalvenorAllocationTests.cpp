// The audio thread never allocates: every processBlock below runs with the allocation
// counter armed. This executable links the counting allocator and nothing else does.

#include <gtest/gtest.h>

#include "ProcessorTestHelpers.h"
#include "TemporaryAppData.h"

#include <AllocationCounter.h>
#include <ProcessorDrive.h>

#include <functional>

namespace
{
constexpr int maximumBlock = 512;
} // namespace

TEST (HalvenorAllocations, ProcessBlockNeverAllocatesOrFrees)
{
    if (! allocationCounter::isAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    TemporaryAppData appData;

    for (int order : { 1, 3, 7 })
        appData.writeSet ("Stored", order, 48000, (order + 1) * (order + 1), 700,
                          [] (int c, int i) { return i == c ? 0.5f : (i == 600 ? 0.1f : 0.0f); });

    auto p = makePreparedProcessor (3, 48000.0, maximumBlock);
    juce::Random random (29);
    juce::MidiBuffer midi;

    // Blocks of the prepared size, of one sample, of an odd size, longer than prepared, none.
    const int blockSizes[] { maximumBlock, 1, 333, 3 * maximumBlock + 17, 0 };

    struct Phase
    {
        const char* what;
        int order;
        bool withNaN;
        std::function<void()> change;
        bool waitForSet;   // the blocks run until the wanted filter set is in the renderer
    };

    const Phase phases[] {
        { "binaural, 7th order", 7, false, {}, true },
        { "order falls to 1", 1, false, {}, true },
        { "a stored set chosen", 1, false, [&] { p->loadHrtfSet ("Stored"); }, true },
        { "order rises to 3", 3, false, {}, true },
        { "gain changes", 3, false, [&] { setParameter (*p, "gain_dB", -20.0f); }, false },
        { "NaN input", 3, true, {}, false },
        { "the built-in set again", 7, false, [&] { p->loadHrtfSet (p->builtInHrtfName); }, true },
        { "stereo decode", 7, false, [&] { setParameter (*p, "method", 0.0f); }, false },
        { "UHJ (IIR)", 2, false, [&] { setParameter (*p, "method", 1.0f); }, false },
        { "UHJ (FIR), its latency reported", 2, true, [&] { setParameter (*p, "method", 2.0f); }, false },
        { "binaural at the order in use", 2, false, [&] { setParameter (*p, "method", 3.0f); setParameter (*p, "gain_dB", 6.0f); }, true },
        { "a set that is not there", 2, false, [&] { p->loadHrtfSet ("Missing"); }, true },
    };

    for (const auto& phase : phases)
    {
        if (phase.change != nullptr)
            phase.change();

        // Long enough for the order detector to follow (it looks about every 100 ms), and for
        // the loader to read a set and the renderer to fade it in.
        for (int repeat = 0; repeat < 8 || (phase.waitForSet && ! HalvenorProcessorTestAccess::wantedSetInstalled (*p) && repeat < 400); ++repeat)
        {
            for (const auto size : blockSizes)
            {
                juce::AudioBuffer<float> block (p->getTotalNumInputChannels(), size);
                processorDrive::fillOrderNoise (block, random, phase.order, 0.3f, phase.withNaN);

                const auto counts = allocationCounter::countDuring ([&] { p->processBlock (block, midi); });
                EXPECT_EQ (counts.allocations, 0) << phase.what << ", block of " << size;
                EXPECT_EQ (counts.releases, 0) << phase.what << ", block of " << size;
            }

            if (phase.waitForSet)
                juce::Thread::sleep (2);
        }

        EXPECT_EQ (p->currentOrder.load(), phase.order) << phase.what;

        if (phase.waitForSet)
        {
            EXPECT_TRUE (HalvenorProcessorTestAccess::wantedSetInstalled (*p)) << phase.what;
        }
    }
}
