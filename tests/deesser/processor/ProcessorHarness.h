#pragma once

#include "BrimsoltaAudioProcessor.h"

#include <complex>
#include <functional>
#include <memory>

/** A Brimsolta processor on a given bus layout, prepared and driven like a host would. */
struct ProcessorHarness
{
    explicit ProcessorHarness (const juce::AudioChannelSet& layout, double sampleRate = 48000.0, int blockSize = 512)
        : processor (std::make_unique<BrimsoltaAudioProcessor>()),
          numChannels (layout.size()),
          preparedBlockSize (blockSize)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        processor->setBusesLayout (buses);
        prepare (sampleRate, blockSize);
    }

    void prepare (double sampleRate, int blockSize)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        preparedBlockSize = blockSize;
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor->parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const juce::String& id) const
    {
        return processor->parameters.getRawParameterValue (id)->load();
    }

    /** Processes the whole buffer in place, in blocks of the prepared size. */
    void run (juce::AudioBuffer<float>& audio)
    {
        for (int start = 0; start < audio.getNumSamples(); start += preparedBlockSize)
        {
            const auto length = juce::jmin (preparedBlockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            processor->processBlock (block, midi);
        }
    }

    /** Processes samples [0, split) of the buffer, lets change act (as a host's automation
        between two blocks), then processes the rest. */
    void runWithChange (juce::AudioBuffer<float>& audio, int split, const std::function<void()>& change)
    {
        juce::AudioBuffer<float> first (audio.getArrayOfWritePointers(), audio.getNumChannels(), 0, split);
        juce::AudioBuffer<float> then (audio.getArrayOfWritePointers(), audio.getNumChannels(), split, audio.getNumSamples() - split);
        run (first);
        change();
        run (then);
    }

    /** Sets every parameter to a random normalised value. */
    void randomiseParameters (juce::Random& random)
    {
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
    }

    std::unique_ptr<BrimsoltaAudioProcessor> processor;
    juce::MidiBuffer midi;
    int numChannels;
    int preparedBlockSize;
};

/** Complex amplitude of the sinusoid at frequency (Hz) in samples [start, start + length). */
inline std::complex<double> toneAmplitude (const float* samples, int start, int length, double frequency, double sampleRate)
{
    std::complex<double> sum;

    for (int i = start; i < start + length; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        sum += (double) samples[i] * std::complex<double> (std::cos (phase), -std::sin (phase));
    }

    return 2.0 * sum / (double) length;
}

inline double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

/** Adds a sine of the given amplitude (on W only) to channel 0. */
inline void addSine (juce::AudioBuffer<float>& audio, int channel, double frequency, double sampleRate, float amplitude)
{
    auto* samples = audio.getWritePointer (channel);

    for (int i = 0; i < audio.getNumSamples(); ++i)
        samples[i] += amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
}
