/*
 * Feeds noise to a processor from a second thread and measures what comes out. The thread fills a
 * block, has the processor overwrite it in place, checks it and then counts it, while the test's
 * thread reads the atomics or asks for a stop.
 */
#include "ProcessorDrive.h"

#include <cmath>
#include <limits>

namespace processorDrive
{
void fillOrderNoise (juce::AudioBuffer<float>& block, juce::Random& random, int order, float amplitude, bool withNaN)
{
    // The block still holds the last output when the thread reuses it, so channels above the order
    // must be silenced here.
    block.clear();

    // Order 3 wants 16 channels, but a block of 4 gets noise on just those 4.
    for (int ch = 0; ch < juce::jmin (block.getNumChannels(), (order + 1) * (order + 1)); ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    if (withNaN && block.getNumChannels() > 0 && block.getNumSamples() > 0)
        block.setSample (0, block.getNumSamples() / 2, std::numeric_limits<float>::quiet_NaN());
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (ch, i)))
                return false;

    return true;
}

float largestStep (const float* x, int from, int to)
{
    auto largest = 0.0f;

    for (int i = from + 1; i < to; ++i)
        largest = juce::jmax (largest, std::abs (x[i] - x[i - 1]));

    return largest;
}

AudioThread::AudioThread (juce::AudioProcessor& processor, int numChannels, int blockSize, float amplitude, juce::int64 seed)
{
    // Starts after the atomics are initialised; the processor is held by reference and must
    // outlive the thread.
    thread = std::thread ([this, &processor, numChannels, blockSize, amplitude, seed]
    {
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (seed);
        const int orders[] { 7, 1, 3 };

        for (int n = 0; ! stopRequested.load(); ++n)
        {
            // Blocks 0 to 39 use order 7, 40 to 79 order 1, 80 to 119 order 3.
            fillOrderNoise (block, random, orders[(n / 40) % 3], amplitude);
            processor.processBlock (block, midi);

            if (! allFinite (block))
                finite = false;

            ++blocks;
        }
    });
}

AudioThread::~AudioThread()
{
    stop();
}

void AudioThread::waitForBlocks (int count) const
{
    for (const auto target = blocks.load() + count; blocks.load() < target && thread.joinable();)
        std::this_thread::yield();
}

void AudioThread::stop()
{
    stopRequested = true;

    // False on a second call, so the destructor may follow an explicit stop().
    if (thread.joinable())
        thread.join();
}
}
