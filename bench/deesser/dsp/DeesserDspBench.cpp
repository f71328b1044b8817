/*
 * Times high-pass filtering of a 64-channel noise block in two ways: one
 * MultiChannelSmoothIirFilter over the whole buffer, and a loop over 64 separate SmoothIirFilter
 * objects. Both start from the same coefficients and the same noise, and count the same number of
 * samples, so their item rates compare directly. Each way runs once with fixed coefficients and
 * once with a set that changes before every block.
 */
#include <benchmark/benchmark.h>

#include "MultiChannelSmoothIirFilter.h"
#include "SmoothIirFilter.h"

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int numChannels = 64;
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

using Coefficients = juce::dsp::IIR::Coefficients<float>;

/** Two band-edge sets an octave apart; alternating between them every block keeps the
    filters gliding all the time. */
const std::array<float, 6>& edgeSet (bool upper)
{
    // The edges are 5000 / sqrt (2) and 5000 * sqrt (2) Hz. Both sets are computed on the first
    // call, which the benchmarks make during setup, so the timed loops only copy six floats and
    // never design a filter.
    static const auto lower = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, 3535.534f);
    static const auto higher = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, 7071.068f);
    return upper ? higher : lower;
}

juce::AudioBuffer<float> noiseBuffer()
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    // The fixed seed gives every benchmark the same samples.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int t = 0; t < blockSize; ++t)
            buffer.setSample (ch, t, noise (random));

    return buffer;
}

void multiChannel (benchmark::State& state, bool glide)
{
    MultiChannelSmoothIirFilter filter;
    *filter.coefficients = edgeSet (false);
    filter.sampleRate = sampleRate;
    filter.blockSize = blockSize;
    // 64 / 4 = 16 groups, all of them active; numChannels has to stay a multiple of 4 for the
    // groups to cover every channel.
    filter.numGroups = numChannels / 4;
    filter.activeGroups = filter.numGroups;
    filter.prepare();

    auto buffer = noiseBuffer();
    bool upper = false;

    for (auto _ : state)
    {
        if (glide)
        {
            // Toggled before use: the first timed block already moves away from the lower set the
            // filter was prepared with.
            upper = ! upper;
            *filter.coefficients = edgeSet (upper);
        }

        filter.process (buffer, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (numChannels - 1));
    }

    state.SetItemsProcessed (state.iterations() * numChannels * blockSize);
}

void singleChannelLoop (benchmark::State& state, bool glide)
{
    std::vector<Coefficients::Ptr> sets;
    std::vector<std::unique_ptr<SmoothIirFilter>> filters;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // One coefficient object per channel, shared by the set list and its filter. The gliding
        // loop assigns into the object instead of replacing the pointer, so the filter keeps
        // referring to the same one.
        sets.push_back (new Coefficients (edgeSet (false)));
        filters.push_back (std::make_unique<SmoothIirFilter> (sets.back()));
    }

    auto buffer = noiseBuffer();
    bool upper = false;

    for (auto _ : state)
    {
        if (glide)
        {
            upper = ! upper;

            for (auto& set : sets)
                *set = edgeSet (upper);
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // AudioBlock keeps a pointer to this array, not a copy, so the array must outlive the
            // block.
            float* channel[] = { buffer.getWritePointer (ch) };
            juce::dsp::AudioBlock<float> block (channel, 1, (size_t) blockSize);
            filters[(size_t) ch]->process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (numChannels - 1));
    }

    state.SetItemsProcessed (state.iterations() * numChannels * blockSize);
}

// The buffer is filtered in place over and over, so the noise sinks towards zero; flushing
// denormals keeps tiny values from distorting the times.
void multiChannelSteady (benchmark::State& state)   { juce::ScopedNoDenormals noDenormals; multiChannel (state, false); }
void multiChannelGliding (benchmark::State& state)  { juce::ScopedNoDenormals noDenormals; multiChannel (state, true); }
void singleChannelSteady (benchmark::State& state)  { juce::ScopedNoDenormals noDenormals; singleChannelLoop (state, false); }
void singleChannelGliding (benchmark::State& state) { juce::ScopedNoDenormals noDenormals; singleChannelLoop (state, true); }
} // namespace

// 64 channels, 512 samples per block.
BENCHMARK (multiChannelSteady);
BENCHMARK (multiChannelGliding);
BENCHMARK (singleChannelSteady);
BENCHMARK (singleChannelGliding);

BENCHMARK_MAIN();
