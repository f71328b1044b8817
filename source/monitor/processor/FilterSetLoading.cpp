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
#include "Platform.h"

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

        std::unique_ptr<PreparedFilterSet> set;

        try
        {
            const auto contents = filterSetReader::read (request);
            set = std::make_unique<PreparedFilterSet> (*partitionTransform, contents.filters, request.tag, contents.loadedFromFile);
        }
        catch (...)
        {
            set = std::make_unique<PreparedFilterSet> (*partitionTransform, filterSetReader::notFound (request).filters, request.tag, 0);
        }

        // The renderer refuses a set whose spectra found no memory: it is read again later,
        // rather than reported as what plays.
        return set->isValid() ? std::move (set) : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

std::uint64_t HalvenorAudioProcessor::reportedRecord() const noexcept
{
    // A set read for the audio thread describes what will play only while it is the one
    // wanted and differs from what is installed: the audio thread lets go of it otherwise.
    // Each record is read whole, so what is reported always belongs to one set.
    const auto installed = installedRecord.load();

    if (pendingSet.load() != nullptr)
    {
        const auto pending = pendingRecord.load();
        const auto tag = foundRecord::tagOf (pending);

        if (tag == wantedFilterSetTag().pack() && tag != foundRecord::tagOf (installed))
            return pending;
    }

    return installed;
}

void HalvenorAudioProcessor::installFilterSet (std::unique_ptr<PreparedFilterSet> set)
{
    installedRecord = set->record (installedRecord.load());
    channelConvolutions.installNow (std::move (set));
}

void HalvenorAudioProcessor::installPendingFilterSet() noexcept
{
    const auto wanted = wantedFilterSetTag().pack();

    // A set that waits behind a crossfade is faded in only while it is still wanted. One that
    // another choice (or order) has superseded is let go of, and what plays now goes on
    // until the newer set is there; so does its record.
    if (channelConvolutions.hasStagedSet() && stagedTag != wanted)
    {
        channelConvolutions.dropStagedSet();
        installedRecord = recordBeforeStaged;
    }

    if (pendingSet.load (std::memory_order_relaxed) == nullptr || ! channelConvolutions.canTakeSet())
        return;

    auto* set = pendingSet.exchange (nullptr);

    if (set == nullptr)
        return;

    // A set read again for what is installed already (the loader may have started on it
    // while prepareToPlay installed it) would only fade into its equal.
    // What is installed goes on being reported for a set let go of unplayed.
    if (set->tag.pack() != wanted || set->tag.pack() == installedTag())
    {
        channelConvolutions.retire (set);
        return;
    }

    recordBeforeStaged = installedRecord.load();
    stagedTag = set->tag.pack();
    installedRecord = set->record (recordBeforeStaged);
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

void HalvenorAudioProcessor::readSetAgainIfInUse (const juce::String& setName)
{
    {
        const juce::ScopedLock sl (nameLock);

        // The set in use under any name that the file system takes for the same folder.
        if (! vqk::platform::sameFileName (currentHrtfName, setName))
            return;

        ++nameGeneration;
    }

    filterSetLoader->notify();
}

juce::String HalvenorAudioProcessor::getCurrentHrtfName() const
{
    const juce::ScopedLock sl (nameLock);
    return currentHrtfName;
}
