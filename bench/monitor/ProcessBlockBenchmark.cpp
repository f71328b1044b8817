// Cost of Tarvelune's processBlock: each decode method at 48 kHz with 512-sample blocks and
// 64 input channels carrying signal, and binaural rendering of the built-in set at orders 1,
// 3, 5 and 7 (and 10 with REAPER 7's 121-channel layout).

#include <benchmark/benchmark.h>

#include "HalvenorAudioProcessor.h"

#include <chrono>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Fixture
{
    Fixture (int method, int order, const MonitorBusRules& rules)
        : processor (rules),
          buffer (processor.getTotalNumInputChannels(), blockSize),
          input (processor.getTotalNumInputChannels(), blockSize)
    {
        auto* parameter = processor.parameters.getParameter ("method");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) method));
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        // Signal on every channel up to the order, so that the detector finds that order.
        juce::Random random (1);
        input.clear();

        for (int ch = 0; ch < juce::jmin (input.getNumChannels(), (order + 1) * (order + 1)); ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

        // Let the set of the detected order arrive and fade in before measuring.
        for (int i = 0; i < 60; ++i)
        {
            process();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    void process()
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    HalvenorAudioProcessor processor;
    juce::AudioBuffer<float> buffer, input;
    juce::MidiBuffer midi;
};

void run (benchmark::State& state, Fixture& fixture)
{
    for (auto _ : state)
    {
        fixture.process();
        benchmark::DoNotOptimize (fixture.buffer.getReadPointer (0));
    }

    // Seconds of audio per second of processing.
    state.counters["realTimeFactor"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                           benchmark::Counter::kIsRate);
}

void processBlockByMethod (benchmark::State& state)
{
    const auto method = (int) state.range (0);
    Fixture fixture (method, 7, MonitorBusRules {});
    run (state, fixture);
    state.SetLabel (HalvenorAudioProcessor::methodToText ((float) method, 0).toStdString());
}

void binauralByOrder (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    MonitorBusRules rules;

    if (order > 7)
        rules.host = { vqk::platform::HostKind::reaper, 7 };

    Fixture fixture (3, order, rules);
    run (state, fixture);
    state.SetLabel ("order " + std::to_string (fixture.processor.currentOrder.load()));
}
} // namespace

BENCHMARK (processBlockByMethod)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK (binauralByOrder)->Arg (1)->Arg (3)->Arg (5)->Arg (7)->Arg (10)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
