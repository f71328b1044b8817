// How binaural filter sets reach the renderer.
//
// The renderer may only be touched by the audio thread (and by prepareToPlay, while no audio
// runs). So the message thread only names the set it wants, the audio thread only names the
// order it needs, and a loader thread reads the wanted set from disk or from the embedded
// data and computes its filter spectra. The audio thread takes what the loader has read, and
// only while it is still what is wanted; every install records what it installed, so that
// any later difference of name, order or rate leads to a new load. Sets leave the audio
// thread through the renderer's queue of retired sets, which the loader empties: nothing is
// allocated or freed on the audio thread.

#include "HalvenorAudioProcessor.h"

#include "FilterSetReader.h"
#include "HalvenorProcessorThreads.h"

//==============================================================================
FilterSetTag HalvenorAudioProcessor::wantedFilterSetTag() const noexcept
{
    return { nameGeneration.load(), wantedOrder.load(), wantedRate.load() };
}

std::unique_ptr<PreparedFilterSet> HalvenorAudioProcessor::readWantedFilterSet() const noexcept
{
    if (partitionTransform == nullptr)
        return nullptr;

    // Nothing thrown here may leave the loader thread or prepareToPlay: a set that cannot be
    // read (memory ran out, whatever its file claims) is a set not found.
    try
    {
        filterSetReader::Request request;

        {
            const juce::ScopedLock sl (nameLock);
            request.tag = wantedFilterSetTag();
            request.setName = currentHrtfName;
        }

        request.builtInName = builtInHrtfName;
        request.hrtfsFolder = hrtfsFolder;
        request.numChannels = channelConvolutions.getNumInputs();
        request.sampleRate = request.tag.sampleRate > 0 ? (double) request.tag.sampleRate : preparedSampleRate.load();

        try
        {
            const auto contents = filterSetReader::read (request);
            return std::make_unique<PreparedFilterSet> (*partitionTransform, contents.filters, request.tag, contents.loadedFromFile);
        }
        catch (...)
        {
            return std::make_unique<PreparedFilterSet> (*partitionTransform, filterSetReader::notFound (request).filters, request.tag, 0);
        }
    }
    catch (...)
    {
        return nullptr;
    }
}

void HalvenorAudioProcessor::recordInstalled (const PreparedFilterSet& set) noexcept
{
    if (set.loadedFromFile >= 0)
        hrtfLoadedFromFile = set.loadedFromFile != 0;

    installedTag = set.tag.pack();
}

void HalvenorAudioProcessor::installFilterSet (std::unique_ptr<PreparedFilterSet> set)
{
    recordInstalled (*set);
    channelConvolutions.installNow (std::move (set));
}

void HalvenorAudioProcessor::installPendingFilterSet() noexcept
{
    if (pendingSet.load (std::memory_order_relaxed) == nullptr || ! channelConvolutions.canTakeSet())
        return;

    auto* set = pendingSet.exchange (nullptr);

    if (set == nullptr)
        return;

    // A set read again for what is installed already (the loader may have started on it
    // while prepareToPlay installed it) would only fade into its equal.
    if (set->tag != wantedFilterSetTag() || set->tag.pack() == installedTag.load())
    {
        channelConvolutions.retire (set);
        return;
    }

    recordInstalled (*set);
    channelConvolutions.takeSet (set);
}

void HalvenorAudioProcessor::loadHrtfSet (juce::String setName)
{
    // Read again even under the name in use: its files may have been converted anew. The
    // name is saved with the state from here (getStateInformation): the live state tree is
    // never written outside the host's own state calls, which may come from any thread.
    setCurrentHrtfName (setName, true);
    filterSetLoader->notify();
}

juce::AudioBuffer<float> HalvenorAudioProcessor::loadBuiltInFilterSet() const
{
    return filterSetReader::readBuiltIn (currentOrder.load(), (int) getSampleRate());
}

void HalvenorAudioProcessor::setCurrentHrtfName (const juce::String& name, bool readAgain)
{
    const juce::ScopedLock sl (nameLock);

    if (readAgain || name != currentHrtfName)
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
