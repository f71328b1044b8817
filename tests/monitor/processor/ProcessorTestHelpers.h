#pragma once

#include "HalvenorAudioProcessor.h"
#include "WaitUntil.h"

#include <chrono>
#include <memory>
#include <thread>

/** Reads the processor's internals that the tests check. */
struct HalvenorProcessorTestAccess
{
    static int numChannelEngines (const HalvenorAudioProcessor& p) { return p.channelConvolutions.getNumInputs(); }
    static float lastGain (const HalvenorAudioProcessor& p)        { return p.lastGain; }

    /** Puts another conversion in place of the SOFA conversion, while no request runs. */
    static void replaceConversion (HalvenorAudioProcessor& p, HalvenorAudioProcessor::Conversion c) { p.conversion = std::move (c); }

    /** The loader has read a set that the audio thread has not taken yet. */
    static bool setWaitsForTheAudioThread (const HalvenorAudioProcessor& p) { return p.pendingSet.load() != nullptr; }

    /** The wanted filter set is in the renderer, and the renderer plays it alone: no other set
        waits behind a crossfade that is still running, which may fade a set into its equal and
        so leave the output unchanged for a while. */
    static bool wantedSetInstalled (const HalvenorAudioProcessor& p)
    {
        return p.pendingSet.load() == nullptr && p.installedTag() == p.wantedFilterSetTag().pack()
            && ! p.channelConvolutions.isChangingSet();
    }

    /** The audio thread has taken the wanted set (it may still wait or fade in). */
    static bool wantedSetTaken (const HalvenorAudioProcessor& p) { return p.installedTag() == p.wantedFilterSetTag().pack(); }

    /** The audio thread has taken a set that waits in the renderer for a crossfade to end. */
    static bool setWaitsBehindACrossfade (const HalvenorAudioProcessor& p) { return p.channelConvolutions.hasStagedSet(); }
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

/** An attribute of the state that a host saving the project now would store. */
inline juce::String savedAttribute (HalvenorAudioProcessor& p, const char* name)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->getStringAttribute (name);
}

/** The processor's state with the set name (and, when given, the gain) changed, as a
    restored project would bring it. */
inline juce::MemoryBlock stateNaming (HalvenorAudioProcessor& p, const juce::String& setName, const char* gainDb = nullptr)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    xml->setAttribute ("currentHRTF", setName);

    if (gainDb != nullptr)
        if (auto* gain = xml->getChildByAttribute ("id", "gain_dB"))
            gain->setAttribute ("value", gainDb);

    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return state;
}

/** Restores a state that names the set, as opening a project does. */
inline void restoreStateNaming (HalvenorAudioProcessor& p, const juce::String& setName)
{
    const auto state = stateNaming (p, setName);
    p.setStateInformation (state.getData(), (int) state.getSize());
}

/** Runs blocks of the same input until two blocks in a row give the same output: a filter
    set of a new order is read off the audio thread and fades in over about 50 ms. The input
    must not ring into the next block. Gives up after about two seconds. */
template <typename Fill>
juce::AudioBuffer<float> runUntilSettled (HalvenorAudioProcessor& p, int numSamples, Fill&& fill)
{
    // The block that detects a new order asks for its set; the audio thread installs it
    // once the loader has read it, and the renderer fades it in.
    runBlock (p, numSamples, fill);

    for (int attempt = 0; attempt < 400 && ! HalvenorProcessorTestAccess::wantedSetInstalled (p); ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        runBlock (p, numSamples, fill);
    }

    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    auto previous = runBlock (p, numSamples, fill);

    for (int attempt = 0; attempt < 400; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        auto out = runBlock (p, numSamples, fill);
        bool same = true;

        for (int ch = 0; ch < 2 && same; ++ch)
            for (int i = 0; i < numSamples && same; ++i)
                same = out.getSample (ch, i) == previous.getSample (ch, i);

        if (same)
            return out;

        previous = out;
    }

    return previous;
}
