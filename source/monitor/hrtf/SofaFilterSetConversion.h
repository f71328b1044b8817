#pragma once

#include "ConversionResult.h"
#include "FilterSetNaming.h"

#include <juce_core/juce_core.h>

#include <functional>

class SofaHrirInterpolator;

namespace vqk::hrtf
{
    /** Largest sample value that 24-bit PCM holds: 8388607 / 8388608. */
    inline constexpr float maxPcm24Sample = 8388607.0f / 8388608.0f;

    /** Converts a SOFA file into a complete stored binaural filter set: 50 WAV files, one per
        supported rate and order 1 to 10, in the folder of the set (named after the file, see
        setNameFromPath) under hrtfsFolder. A name that isValidSetName refuses, or one too long
        for the set's files to fit the file system's limit on one name, is refused before the
        file is read.

        All filters are computed before the first file is written. The files are written into
        a staging folder beside the set folders, which only when all 50 are written takes the
        place of the set's folder (see replaceSetFolder); an earlier folder of the set is then
        deleted, so the set's folder holds exactly the new files. Any failure, and a cancel,
        leaves the stored sets as they were: the staging folder is removed and an earlier set
        keeps its files.

        Conversions in every process write only while they hold the lock of
        storedSetsLockFile, one after the other, so each one that succeeds has put a whole set
        in place. A run waits for the lock while another writes, and the last to write leaves
        its set.

        When any filter would exceed 24-bit full scale, the whole set is scaled by one factor
        so that its largest value just fits; gainApplied (when given) receives that factor,
        1.0 otherwise.

        shouldCancel, when given, is asked at least once per rate, order and written file;
        cancelling then returns conversionCancelled within a fraction of a second.

        @returns a ConversionResult (0 on success)
    */
    int convertSofaToFilterSets (SofaHrirInterpolator& interpolator, const juce::String& sofaPath,
                                 const juce::File& hrtfsFolder,
                                 const std::function<bool()>& shouldCancel = {},
                                 float* gainApplied = nullptr);
}
