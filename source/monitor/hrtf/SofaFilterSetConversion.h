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
        setNameFromPath) under hrtfsFolder. Existing files of the set are replaced one by one,
        each in one step.

        All filters are computed before the first file is written, so a file that fails to
        load, or a set that cannot be converted, leaves the stored files as they were. When
        any filter would exceed 24-bit full scale, the whole set is scaled by one factor so
        that its largest value just fits; gainApplied (when given) receives that factor, 1.0
        otherwise.

        shouldCancel, when given, is asked at least once per rate, order and written file;
        cancelling then returns conversionCancelled within a fraction of a second.

        @returns a ConversionResult (0 on success)
    */
    int convertSofaToFilterSets (SofaHrirInterpolator& interpolator, const juce::String& sofaPath,
                                 const juce::File& hrtfsFolder,
                                 const std::function<bool()>& shouldCancel = {},
                                 float* gainApplied = nullptr);
}
