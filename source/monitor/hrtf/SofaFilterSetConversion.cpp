#include "SofaFilterSetConversion.h"
#include "FilterSetDesigner.h"
#include "FilterSetFileWriter.h"
#include "FilterSetFolders.h"
#include "Platform.h"
#include "SofaHrirInterpolator.h"

namespace vqk::hrtf
{
namespace
{
    /** True when every name that converting the set creates fits the file system's limit on
        one name, the temporary files that the files are written through included. */
    bool namesFitFileSystem (const juce::String& setName)
    {
        for (const auto& folderName : { setName, stagingFolderName (setName), replacedFolderName (setName) })
            if (! platform::fitsFileNameLimit (folderName))
                return false;

        for (const auto rate : supportedSampleRates)
        {
            for (int order = minFilterSetOrder; order <= maxFilterSetOrder; ++order)
            {
                const auto fileName = filterSetFileName (setName, order, rate);

                // The staging folder is new and holds only this run's files, written one at
                // a time, so no temporary name is ever taken and none gets a number added.
                if (! platform::fitsFileNameLimit (fileName)
                    || ! platform::fitsFileNameLimit (longestTemporaryFileName (fileName)))
                    return false;
            }
        }

        return true;
    }

    /** Waits until this run holds the stored sets' lock. Another run holds it only while it
        writes its files, for well under a second; a cancel ends the wait, and so does a
        holder that does not let go within a minute (a process that hangs). */
    int lockStoredSets (platform::FileLock& lock, const std::function<bool()>& shouldCancel)
    {
        constexpr juce::uint32 longestWaitMs = 60000;
        const auto start = juce::Time::getMillisecondCounter();

        for (;;)
        {
            switch (lock.tryLock())
            {
                case platform::FileLock::Attempt::taken:         return conversionSucceeded;
                case platform::FileLock::Attempt::failed:        return fileWriteFailed;
                case platform::FileLock::Attempt::heldElsewhere: break;
            }

            if (shouldCancel != nullptr && shouldCancel())
                return conversionCancelled;

            if (juce::Time::getMillisecondCounter() - start > longestWaitMs)
                return fileWriteFailed;

            juce::Thread::sleep (5);
        }
    }

    int writeStagedSet (const juce::File& staging, const juce::String& setName, std::vector<DecoderFilterSet>& sets,
                        float gain, const std::function<bool()>& shouldCancel)
    {
        if ((staging.exists() && ! staging.deleteRecursively()) || staging.createDirectory().failed())
            return fileWriteFailed;

        for (auto& set : sets)
        {
            if (shouldCancel != nullptr && shouldCancel())
                return conversionCancelled;

            if (gain != 1.0f)
                set.filters.applyGain (gain);

            const auto file = staging.getChildFile (filterSetFileName (setName, set.order, set.sampleRateHz));

            if (! writeFilterSetFile (file, set.filters, set.sampleRateHz))
                return fileWriteFailed;
        }

        return conversionSucceeded;
    }

    /** Writes the designed set into the stored sets' folder and puts it in the place of the
        set's folder. Every conversion, in this process or another, does this only while it
        holds the stored sets' lock: the staging and replaced folders are then this run's
        alone, and any found there were left by a run that ended early. */
    int storeFilterSets (const juce::File& hrtfsFolder, const juce::String& setName, std::vector<DecoderFilterSet>& sets,
                         float gain, const std::function<bool()>& shouldCancel)
    {
        // Another instance may make the folder at the same moment.
        if (! platform::createFolder (hrtfsFolder))
            return fileWriteFailed;

        platform::FileLock lock (storedSetsLockFile (hrtfsFolder));

        if (const auto locked = lockStoredSets (lock, shouldCancel); locked != conversionSucceeded)
            return locked;

        // A set that an ended run had moved aside goes back first, so that a failure of this
        // run leaves it in its place.
        clearWhatEndedRunsLeft (hrtfsFolder);

        const auto setFolder = filterSetFolder (hrtfsFolder, setName);
        const auto staging = stagingFolder (hrtfsFolder, setName);
        const auto replaced = replacedFolder (hrtfsFolder, setName);
        auto result = writeStagedSet (staging, setName, sets, gain, shouldCancel);

        if (result == conversionSucceeded && ! replaceSetFolder (setFolder, staging, replaced))
            result = fileWriteFailed;

        if (result != conversionSucceeded)
            staging.deleteRecursively();

        return result;
    }
}

int convertSofaToFilterSets (SofaHrirInterpolator& interpolator, const juce::String& sofaPath,
                             const juce::File& hrtfsFolder, const std::function<bool()>& shouldCancel,
                             float* gainApplied)
{
    if (gainApplied != nullptr)
        *gainApplied = 1.0f;

    const auto setName = setNameFromPath (sofaPath);

    if (! isValidSetName (setName) || ! namesFitFileSystem (setName))
        return invalidSetName;

    const auto setFolder = filterSetFolder (hrtfsFolder, setName);

    if (setFolder == juce::File())
        return fileWriteFailed;

    std::vector<DecoderFilterSet> sets;
    const auto designResult = designFilterSets (interpolator, sofaPath, shouldCancel, sets);

    if (designResult != conversionSucceeded)
        return designResult;

    const auto peak = peakMagnitude (sets);
    const auto gain = peak > maxPcm24Sample ? maxPcm24Sample / peak : 1.0f;

    if (gainApplied != nullptr)
        *gainApplied = gain;

    return storeFilterSets (hrtfsFolder, setName, sets, gain, shouldCancel);
}
}
