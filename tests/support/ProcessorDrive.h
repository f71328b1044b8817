#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

/** Driving a processor as a host would, for the processors' tests. */
namespace processorDrive
{
    /** Noise of the given amplitude on the channels of orders 0 to `order` (ACN), silence
        above; with withNaN a NaN at the middle sample of channel 0. */
    void fillOrderNoise (juce::AudioBuffer<float>& block, juce::Random& random, int order, float amplitude,
                         bool withNaN = false);

    /** Every sample of the buffer is a finite number. */
    bool allFinite (const juce::AudioBuffer<float>& audio);

    /** The largest change from one sample to the next within samples [from, to) of x: what a
        click would show against a signal's own steps. */
    float largestStep (const float* x, int from, int to);

    /** A host's audio thread: calls processBlock of a prepared processor as fast as it can,
        with noise whose order goes 7, 1, 3 and round again, 40 blocks each, until it is
        stopped (at the latest when it is destroyed). */
    class AudioThread
    {
    public:
        AudioThread (juce::AudioProcessor& processor, int numChannels, int blockSize, float amplitude, juce::int64 seed);
        ~AudioThread();

        /** Returns once the thread has processed `count` more blocks. */
        void waitForBlocks (int count) const;

        /** Stops the thread after the block in progress and waits for it. */
        void stop();

        /** Every block processed so far gave finite output. */
        bool allOutputFinite() const noexcept   { return finite.load(); }

    private:
        std::atomic<bool> stopRequested { false };
        std::atomic<int> blocks { 0 };
        std::atomic<bool> finite { true };
        std::thread thread;
    };
}
