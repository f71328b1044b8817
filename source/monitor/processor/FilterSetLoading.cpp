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

void HalvenorAudioProcessor::recordWhetherFound (const PreparedFilterSet& set) noexcept
{
    if (set.loadedFromFile >= 0)
    {
        hrtfLoadedFromFile = set.loadedFromFile != 0;
        hrtfLookedUp = true;
    }
}

void HalvenorAudioProcessor::installFilterSet (std::unique_ptr<PreparedFilterSet> set)
{
    recordWhetherFound (*set);
    installedTag = set->tag.pack();
    channelConvolutions.installNow (std::move (set));
}

void HalvenorAudioProcessor::installPendingFilterSet() noexcept
{
    const auto wanted = wantedFilterSetTag().pack();

    // A set that waits behind a crossfade is faded in only while it is still wanted. One that
    // another choice (or order) has superseded is let go of, and what plays now goes on
    // until the newer set is there.
    if (channelConvolutions.hasStagedSet() && stagedTag != wanted)
    {
        channelConvolutions.dropStagedSet();
        installedTag = tagBeforeStaged;
    }

    if (pendingSet.load (std::memory_order_relaxed) == nullptr || ! channelConvolutions.canTakeSet())
        return;

    auto* set = pendingSet.exchange (nullptr);

    if (set == nullptr)
        return;

    // A set read again for what is installed already (the loader may have started on it
    // while prepareToPlay installed it) would only fade into its equal.
    if (set->tag.pack() != wanted || set->tag.pack() == installedTag.load())
    {
        channelConvolutions.retire (set);
        return;
    }

    tagBeforeStaged = installedTag.load();
    stagedTag = set->tag.pack();
    installedTag = stagedTag;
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
