#include "SofaFilterSetConversion.h"
#include "FilterSetDesigner.h"
#include "FilterSetFileWriter.h"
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
        if (! platform::fitsFileNameLimit (setName))
            return false;

        for (const auto rate : supportedSampleRates)
        {
            for (int order = minFilterSetOrder; order <= maxFilterSetOrder; ++order)
            {
                const auto fileName = filterSetFileName (setName, order, rate);

                if (! platform::fitsFileNameLimit (fileName)
                    || ! platform::fitsFileNameLimit (longestTemporaryFileName (fileName)))
                    return false;
            }
        }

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

    if (filterSetFolder (hrtfsFolder, setName) == juce::File())
        return fileWriteFailed;

    std::vector<DecoderFilterSet> sets;
    const auto designResult = designFilterSets (interpolator, sofaPath, shouldCancel, sets);

    if (designResult != conversionSucceeded)
        return designResult;

    const auto peak = peakMagnitude (sets);
    const auto gain = peak > maxPcm24Sample ? maxPcm24Sample / peak : 1.0f;

    if (gainApplied != nullptr)
        *gainApplied = gain;

    for (auto& set : sets)
    {
        if (shouldCancel != nullptr && shouldCancel())
            return conversionCancelled;

        if (gain != 1.0f)
            set.filters.applyGain (gain);

        const auto file = filterSetFile (hrtfsFolder, setName, set.order, set.sampleRateHz);

        if (! writeFilterSetFile (file, set.filters, set.sampleRateHz))
            return fileWriteFailed;
    }

    return conversionSucceeded;
}
}
