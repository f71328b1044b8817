#include "SofaFilterSetConversion.h"
#include "FilterSetDesigner.h"
#include "FilterSetFileWriter.h"
#include "Platform.h"
#include "SofaHrirInterpolator.h"

namespace vqk::hrtf
{
namespace
{
    // Both lie beside the set folders under names that isValidSetName refuses, so the loader
    // and the manager never take them for a set. They are named after the set, so that what
    // an interrupted run left behind goes with the next conversion of that set.
    juce::String stagingFolderName (const juce::String& setName)  { return "~" + setName + ".converting"; }
    juce::String replacedFolderName (const juce::String& setName) { return "~" + setName + ".replaced"; }

    juce::File folderIn (const juce::File& hrtfsFolder, const juce::String& name)
    {
        // getChildFile would take a name that starts with '~' for a path in a home folder.
        return juce::File (juce::File::addTrailingSeparator (hrtfsFolder.getFullPathName()) + name);
    }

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

    /** Puts the staged set in place of the set's folder. On failure the set's folder is as it
        was and the staging folder is still there. */
    bool replaceSetFolder (const juce::File& setFolder, const juce::File& staging, const juce::File& replaced)
    {
        // Whatever else has the set's name is not a set, and not ours to delete.
        if (setFolder.exists() && ! setFolder.isDirectory())
            return false;

        if (replaced.exists() && ! replaced.deleteRecursively())
            return false;

        const auto hadSet = setFolder.exists();

        if (hadSet && ! setFolder.moveFileTo (replaced))
            return false;

        if (! staging.moveFileTo (setFolder))
        {
            if (hadSet)
                replaced.moveFileTo (setFolder);

            return false;
        }

        // The new set is in place; an old folder that resists stays hidden until the next
        // conversion of the set removes it.
        replaced.deleteRecursively();
        return true;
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

    const auto staging = folderIn (hrtfsFolder, stagingFolderName (setName));
    auto result = writeStagedSet (staging, setName, sets, gain, shouldCancel);

    if (result == conversionSucceeded
        && ! replaceSetFolder (setFolder, staging, folderIn (hrtfsFolder, replacedFolderName (setName))))
        result = fileWriteFailed;

    if (result != conversionSucceeded)
        staging.deleteRecursively();

    return result;
}
}
