// How binaural filter sets reach the channel engines.
//
// The engines may only be touched by the audio thread (and by prepareToPlay, while no audio
// runs): the framework's convolution takes new impulse responses through a queue that
// expects one producer. So the message thread only names the set it wants, the audio thread
// only names the order it needs, and a loader thread reads the wanted set from disk or from
// the embedded data. The audio thread installs what the loader has read, and only while it
// is still what is wanted; every install records what it installed, so that any later
// difference of name, order or rate leads to a new load.

#include "HalvenorAudioProcessor.h"

#include "FilterSetReader.h"
#include "HalvenorProcessorThreads.h"

//==============================================================================
FilterSetTag HalvenorAudioProcessor::wantedFilterSetTag() const noexcept
{
    return { nameGeneration.load(), wantedOrder.load(), wantedRate.load() };
}

PreparedFilterSet HalvenorAudioProcessor::readWantedFilterSet() const
{
    filterSetReader::Request request;

    {
        const juce::ScopedLock sl (nameLock);
        request.tag = wantedFilterSetTag();
        request.setName = currentHrtfName;
    }

    request.builtInName = builtInHrtfName;
    request.hrtfsFolder = hrtfsFolder;
    request.numEngines = channelConvolutions.size();
    request.sampleRate = request.tag.sampleRate > 0 ? (double) request.tag.sampleRate : preparedSampleRate.load();
    return filterSetReader::read (request);
}

void HalvenorAudioProcessor::installFilterSet (PreparedFilterSet& set)
{
    const auto count = juce::jmin ((int) set.filters.size(), channelConvolutions.size());

    for (int i = 0; i < count; ++i)
    {
        channelConvolutions[i]->loadImpulseResponse (std::move (set.filters[(size_t) i]), set.sampleRate,
                                                     juce::dsp::Convolution::Stereo::no,
                                                     juce::dsp::Convolution::Trim::no,
                                                     juce::dsp::Convolution::Normalise::no);
        channelConvolutions[i]->reset();
    }

    if (set.loadedFromFile >= 0)
        hrtfLoadedFromFile = set.loadedFromFile != 0;

    installedTag = set.tag.pack();
}

void HalvenorAudioProcessor::installPendingFilterSet()
{
    if (pendingSet.load (std::memory_order_relaxed) == nullptr)
        return;

    auto* set = pendingSet.exchange (nullptr);

    if (set == nullptr)
        return;

    if (set->tag == wantedFilterSetTag())
        installFilterSet (*set);

    // The loader frees it, so that nothing is deallocated on the audio thread. It empties
    // this slot before every set it hands over, so the slot is free here.
    auto* previous = retiredSet.exchange (set);
    jassert (previous == nullptr);
    delete previous;
}

void HalvenorAudioProcessor::loadHrtfSet (juce::String setName)
{
    setCurrentHrtfName (setName);

    if (juce::MessageManager::existsAndIsCurrentThread())
        parameters.state.setProperty (currentHrtfId(), setName, nullptr);
    else
        stateMirror->triggerAsyncUpdate();

    filterSetLoader->notify();
}

juce::AudioBuffer<float> HalvenorAudioProcessor::loadBuiltInFilterSet() const
{
    return filterSetReader::readBuiltIn (currentOrder.load(), (int) getSampleRate());
}

void HalvenorAudioProcessor::setCurrentHrtfName (const juce::String& name)
{
    const juce::ScopedLock sl (nameLock);

    if (name != currentHrtfName)
    {
        currentHrtfName = name;
        ++nameGeneration;
    }
}

juce::String HalvenorAudioProcessor::getCurrentHrtfName() const
{
    const juce::ScopedLock sl (nameLock);
    return currentHrtfName;
}

void HalvenorAudioProcessor::mirrorFieldsIntoState (juce::ValueTree& state) const
{
    juce::String name, path;

    {
        const juce::ScopedLock sl (nameLock);
        name = currentHrtfName;
        path = customHrtfPath;
    }

    state.setProperty (currentHrtfId(), name, nullptr);
    state.setProperty (customHrtfPathId(), path, nullptr);
}
