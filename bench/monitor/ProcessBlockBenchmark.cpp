// Cost of Tarvelune's processBlock per decode method: 48 kHz, 512-sample blocks, 64 input
// channels carrying signal.

#include <benchmark/benchmark.h>

#include "HalvenorAudioProcessor.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void processBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto method = (int) state.range (0);

    MonitorBusRules rules;
    HalvenorAudioProcessor processor (rules);
    auto* parameter = processor.parameters.getParameter ("method");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) method));
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> input (64, blockSize), buffer (64, blockSize);
    juce::Random random (1);

    for (int ch = 0; ch < 64; ++ch)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto blockSeconds = blockSize / sampleRate;
    state.counters["realTimeFactor"] = benchmark::Counter ((double) state.iterations() * blockSeconds,
                                                           benchmark::Counter::kIsRate);
    state.SetLabel (HalvenorAudioProcessor::methodToText ((float) method, 0).toStdString());
}
} // namespace

BENCHMARK (processBlock)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
