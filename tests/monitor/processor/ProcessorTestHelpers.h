#pragma once

#include "HalvenorAudioProcessor.h"

#include <memory>

/** Reads the processor's internals that the tests check. */
struct HalvenorProcessorTestAccess
{
    static int numChannelEngines (const HalvenorAudioProcessor& p) { return p.channelConvolutions.size(); }
    static float lastGain (const HalvenorAudioProcessor& p)        { return p.lastGain; }
};

inline MonitorBusRules rulesFor (vqk::platform::HostKind kind, int version = 0, bool vst3 = false)
{
    MonitorBusRules rules;
    rules.host = { kind, version };
    rules.limitToVst3Buses = vst3;
    return rules;
}

inline void setParameter (HalvenorAudioProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** A processor in a plain host, prepared, with the given method. */
inline std::unique_ptr<HalvenorAudioProcessor> makePreparedProcessor (int method, double rate = 48000.0, int block = 512)
{
    auto p = std::make_unique<HalvenorAudioProcessor> (rulesFor (vqk::platform::HostKind::other));
    setParameter (*p, "method", (float) method);
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

/** Runs one block of the processor's full channel count; channel data from fill (ch, i). */
template <typename Fill>
juce::AudioBuffer<float> runBlock (HalvenorAudioProcessor& p, int numSamples, Fill&& fill)
{
    juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), numSamples);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, fill (ch, i));

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return buffer;
}
