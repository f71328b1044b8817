// The worker thread "SofaProcess" and its request protocol.
//
// One atomic state carries the hand-over: the message thread moves it from idle (or done)
// to requested after it has stored the path, the worker from requested to busy and, after
// it has stored the result, to done. Release and acquire ordering make the path and the
// result visible with the state. The thread sleeps until it is notified.

#include "HalvenorAudioProcessor.h"
#include "HalvenorProcessorThreads.h"

#include "SofaFilterSetConversion.h"
#include "SofaHrirInterpolator.h"

bool HalvenorAudioProcessor::requestConversion (const juce::String& path)
{
    if (path.isEmpty())
        return false;

    auto state = loaderState.load (std::memory_order_acquire);

    // A second request while one waits or runs is refused.
    if (state == LoaderState::requested || state == LoaderState::busy)
        return false;

    {
        const juce::ScopedLock sl (nameLock);
        sofaPath = path;
    }

    loadResult.store (-1, std::memory_order_relaxed);

    if (! loaderState.compare_exchange_strong (state, LoaderState::requested, std::memory_order_acq_rel))
        return false;

    // Background work: it must not compete with the audio thread.
    startThread (juce::Thread::Priority::low);
    notify();
    return true;
}

int HalvenorAudioProcessor::collectConversionResult()
{
    auto expected = LoaderState::done;

    if (! loaderState.compare_exchange_strong (expected, LoaderState::idle, std::memory_order_acq_rel))
        return -1;

    return loadResult.load (std::memory_order_relaxed);
}

juce::String HalvenorAudioProcessor::getSofaPath() const
{
    const juce::ScopedLock sl (nameLock);
    return sofaPath;
}

void HalvenorAudioProcessor::run()
{
    while (! threadShouldExit())
    {
        auto expected = LoaderState::requested;

        if (! loaderState.compare_exchange_strong (expected, LoaderState::busy, std::memory_order_acq_rel))
        {
            wait (-1);
            continue;
        }

        const auto path = getSofaPath();
        const auto result = runConversion (path);

        // New files of the set in use are read as "Use HRTF" would read them: a set that was
        // missing then plays.
        if (result == vqk::hrtf::conversionSucceeded)
            readSetAgainIfInUse (vqk::hrtf::setNameFromPath (path));

        // Saved with the state from here (getStateInformation).
        {
            const juce::ScopedLock sl (nameLock);
            customHrtfPath = path;
        }

        loadResult.store (result, std::memory_order_relaxed);
        loaderState.store (LoaderState::done, std::memory_order_release);
    }
}

int HalvenorAudioProcessor::runConversion (const juce::String& path) noexcept
{
    // An exception must not end the worker (and with it the host) nor leave the protocol busy
    // for good: it ends this conversion with a failure code, and the next request is served.
    try
    {
        return conversion (*sofaInterpolator, path, hrtfsFolder, [this] { return threadShouldExit(); });
    }
    catch (const std::bad_alloc&)
    {
        // The set needs more memory than there is.
        return vqk::hrtf::setTooLarge;
    }
    catch (...)
    {
        return vqk::hrtf::setNotConvertible;
    }
}
