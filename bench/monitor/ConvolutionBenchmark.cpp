// The convolution behind binaural rendering on its own, 64 channels of the built-in set's
// 256-frame 7th-order filters at 48 kHz summed into two ears:
// - the framework's engines, one zero-latency juce::dsp::Convolution per channel, as
//   binaural rendering used to run (the reference for the renderer), by block size and
//   prepared maximum;
// - MidSideConvolution by partition size, which is how the processor's partition size was
//   chosen: 64-sample blocks cost about what 512-sample blocks cost per sample only with
//   partitions not much longer than the block.

#include "BenchmarkSupport.h"

#include "FilterSetReader.h"
#include "HalvenorAudioProcessor.h"
#include "MidSideConvolution.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 64;

juce::AudioBuffer<float> builtInFilters()
{
    return filterSetReader::readBuiltIn (7, (int) sampleRate);
}

/** Arguments: block size, prepared maximum. */
void frameworkEngines (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto filters = builtInFilters();

    juce::dsp::ConvolutionMessageQueue queue;
    juce::OwnedArray<juce::dsp::Convolution> engines;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* engine = engines.add (new juce::dsp::Convolution (queue));
        juce::AudioBuffer<float> filter (1, filters.getNumSamples());
        filter.copyFrom (0, 0, filters, c, 0, filters.getNumSamples());

        // Loaded before prepare, so that prepare installs it at once.
        engine->loadImpulseResponse (std::move (filter), sampleRate, juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        engine->prepare ({ sampleRate, (juce::uint32) state.range (1), 1 });
    }

    juce::AudioBuffer<float> input (numChannels, blockSize), work (numChannels, blockSize), ears (2, blockSize);
    fillWithNoise (input, numChannels);
    const auto outputs = HalvenorAudioProcessor::binauralOutputs (numChannels);

    for (auto _ : state)
    {
        work.makeCopyOf (input, true);
        ears.clear();

        for (int c = 0; c < numChannels; ++c)
        {
            float* channel[] = { work.getWritePointer (c) };
            juce::dsp::AudioBlock<float> block (channel, 1, (size_t) blockSize);
            engines[c]->process (juce::dsp::ProcessContextReplacing<float> (block));

            ears.addFrom (0, 0, work, c, 0, blockSize);
            ears.addFrom (1, 0, work, c, 0, blockSize, outputs[(size_t) c] == MidSideConvolution::Output::side ? -1.0f : 1.0f);
        }

        benchmark::DoNotOptimize (ears.getReadPointer (0));
    }

    reportAudioRate (state, blockSize, sampleRate);
}

/** Arguments: partition size, block size. */
void renderer (benchmark::State& state)
{
    const auto blockSize = (int) state.range (1);
    auto transform = std::make_shared<PartitionTransform> ((int) state.range (0));
    MidSideConvolution convolution (HalvenorAudioProcessor::binauralOutputs (numChannels));
    convolution.prepare (transform, sampleRate);
    convolution.installNow (std::make_unique<ConvolutionSet> (*transform, builtInFilters()));

    juce::AudioBuffer<float> input (numChannels, blockSize), ears (2, blockSize);
    fillWithNoise (input, numChannels);

    for (auto _ : state)
    {
        convolution.process (input.getArrayOfReadPointers(), numChannels, ears.getWritePointer (0), ears.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (ears.getReadPointer (0));
    }

    reportAudioRate (state, blockSize, sampleRate);
}
} // namespace

BENCHMARK (frameworkEngines)->ArgsProduct ({ { 64, 512 }, { 512, 1024, 8192 } })->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", fastest);
BENCHMARK (renderer)->ArgsProduct ({ { 64, 128, 256 }, { 64, 512 } })->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", fastest);

BENCHMARK_MAIN();
