#include <gtest/gtest.h>

#include "PartitionTransform.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <thread>

TEST (PartitionTransform, PlansWhileTheFrameworksFftPlansOnAnotherThread)
{
    // Both plan on the same FFTW, whose planner keeps global state: without one lock for
    // every planner this corrupts memory within a few rounds.
    std::atomic<bool> done { false };
    std::thread framework ([&]
                           {
                               for (int i = 0; ! done; ++i)
                                   juce::dsp::FFT fft (5 + i % 7);
                           });

    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE (PartitionTransform (8 << (i % 7)).isValid());

    done = true;
    framework.join();
}
