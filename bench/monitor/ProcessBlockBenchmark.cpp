// Cost of Tarvelune's processBlock at 48 kHz: each decode method with 512-sample blocks and
// 64 input channels carrying signal; binaural rendering of the built-in set by order (1, 3,
// 5, 7, and 10 with REAPER 7's 121-channel layout) and the UHJ FIR method, both with blocks
// of 64 and 512 samples under prepared maxima of 512, 1024 and 8192, and of 0 (a host that
// announces none).

#include "BenchmarkSupport.h"

#include "HalvenorAudioProcessor.h"

#include <chrono>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;

struct Fixture
{
    Fixture (int method, int order, const MonitorBusRules& rules, int blockSize, int preparedMaximum)
        : processor (rules),
          buffer (processor.getTotalNumInputChannels(), blockSize),
          input (processor.getTotalNumInputChannels(), blockSize)
    {
        auto* parameter = processor.parameters.getParameter ("method");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) method));
        processor.setRateAndBufferSizeDetails (sampleRate, preparedMaximum);
        processor.prepareToPlay (sampleRate, preparedMaximum);

        // Signal on every channel up to the order, so that the detector finds that order.
        fillWithNoise (input, (order + 1) * (order + 1));

        // A second of audio: the detector settles, the set of its order arrives from the
        // loader thread and the crossfade into it ends before anything is measured.
        for (int i = 0; i * blockSize < (int) sampleRate; ++i)
        {
            process();

            if (i % 16 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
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

    reportAudioRate (state, fixture.buffer.getNumSamples(), sampleRate);
}

MonitorBusRules rulesForOrder (int order)
{
    MonitorBusRules rules;

    if (order > 7)
        rules.host = { vqk::platform::HostKind::reaper, 7 };

    return rules;
}

void processBlockByMethod (benchmark::State& state)
{
    const auto method = (int) state.range (0);
    Fixture fixture (method, 7, MonitorBusRules {}, 512, 512);
    run (state, fixture);
    state.SetLabel (HalvenorAudioProcessor::methodToText ((float) method, 0).toStdString());
}

/** Arguments: order, block size, prepared maximum. */
void binaural (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    Fixture fixture (3, order, rulesForOrder (order), (int) state.range (1), (int) state.range (2));
    run (state, fixture);
    state.SetLabel ("order " + std::to_string (fixture.processor.currentOrder.load()));
}

/** Arguments: block size, prepared maximum. */
void uhjFir (benchmark::State& state)
{
    Fixture fixture (2, 1, MonitorBusRules {}, (int) state.range (0), (int) state.range (1));
    run (state, fixture);
}
} // namespace

BENCHMARK (processBlockByMethod)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", fastest);
BENCHMARK (binaural)->ArgsProduct ({ { 1, 3, 5, 7, 10 }, { 64, 512 }, { 0, 512, 1024, 8192 } })->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", fastest);
BENCHMARK (uhjFir)->ArgsProduct ({ { 64, 512 }, { 0, 512, 1024, 8192 } })->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", fastest);
