#pragma once

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

/** The fastest of the repetitions, an aggregate beside the mean and median: on a shared
    machine it is the least disturbed one. Compare cases of one run with repetitions in random
    order, e.g. --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
    --benchmark_report_aggregates_only=true; the real-time factor of the fastest repetition is
    the block's duration over its time. */
inline double fastest (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element (values.begin(), values.end());
}

/** What every audio benchmark here reports besides the time per call: the real-time factor
    (seconds of audio per second of processing) and the cost per sample. */
inline void reportAudioRate (benchmark::State& state, int blockSize, double sampleRate)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["realTimeFactor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    state.counters["perSample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Uniform noise in [-0.25, 0.25] on the first numChannels channels, silence on the others. */
inline void fillWithNoise (juce::AudioBuffer<float>& buffer, int numChannels)
{
    juce::Random random (1);
    buffer.clear();

    for (int ch = 0; ch < juce::jmin (numChannels, buffer.getNumChannels()); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);
}
