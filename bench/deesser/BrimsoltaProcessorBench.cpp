#include "BrimsoltaAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::AudioChannelSet layoutForOrder (int order)
    {
        // 7th order travels as 64 discrete channels in this framework.
        return order <= 5 ? juce::AudioChannelSet::ambisonic (order) : juce::AudioChannelSet::discreteChannels (64);
    }

    /** processBlock on noise at an ambisonic order, in blocks of 512 samples under an
        announced maximum of the same size (0: a host that announces none); with gliding, the
        band centre moves every block, so that every band filter glides on every sample. */
    void processBlockAtOrder (benchmark::State& state, bool gliding, int announcedMaximum = blockSize)
    {
        const auto order = (int) state.range (0);
        const auto layout = layoutForOrder (order);

        juce::ScopedJuceInitialiser_GUI juce;
        BrimsoltaAudioProcessor processor;

        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        processor.setBusesLayout (buses);
        processor.setRateAndBufferSizeDetails (sampleRate, announcedMaximum);
        processor.prepareToPlay (sampleRate, announcedMaximum);

        auto* centre = processor.parameters.getParameter ("bandCentre");
        juce::AudioBuffer<float> audio (layout.size(), blockSize);
        juce::Random random (1);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                audio.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        juce::MidiBuffer midi;
        bool high = false;

        for (auto _ : state)
        {
            if (gliding)
            {
                centre->setValueNotifyingHost (centre->convertTo0to1 (high ? 5200.0f : 5000.0f));
                high = ! high;
            }

            // The output feeds the next block: a flat band split keeps its level.
            processor.processBlock (audio, midi);
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        }

        if (processor.currentOrder.load() != order)
            state.SkipWithError ("the detected order differs from the layout's");

        state.counters["realTimeFactor"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                               benchmark::Counter::kIsRate);
    }

    void steadyState (benchmark::State& state) { processBlockAtOrder (state, false); }
    void duringGlide (benchmark::State& state) { processBlockAtOrder (state, true); }
    void unannouncedMaximum (benchmark::State& state) { processBlockAtOrder (state, false, 0); }
}

BENCHMARK (steadyState)->Arg (1)->Arg (3)->Arg (7)->Unit (benchmark::kMicrosecond);
BENCHMARK (duringGlide)->Arg (1)->Arg (3)->Arg (7)->Unit (benchmark::kMicrosecond);
BENCHMARK (unannouncedMaximum)->Arg (1)->Arg (7)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
