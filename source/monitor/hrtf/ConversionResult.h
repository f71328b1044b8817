#pragma once

namespace vqk::hrtf
{
    /** Outcome of turning a SOFA file into stored binaural filter sets. Zero is success; each
        failure has its own code so that the caller can tell them apart. */
    enum ConversionResult : int
    {
        conversionSucceeded = 0,

        /** The path names no readable file, or the file is not a SOFA set that the reader
            accepts. */
        sofaLoadFailed = -1,

        /** The set name taken from the file name could lead outside the filter-set folder,
            is empty, or is too long for the file system: one of the set's files, or the
            temporary file it is written through, would pass the limit on the length of one
            name. Nothing was read or written. */
        invalidSetName = 2,

        /** A filter file (or its folder) could not be created, written or put in place. */
        fileWriteFailed = 3,

        /** The caller asked the conversion to stop; no file of this run was put in place
            after the request. */
        conversionCancelled = 4,

        /** The set was read but cannot give a response for every direction: its measurements
            do not surround the listener, its data are not finite numbers, or its dimensions
            are unusable. No file was written. */
        setNotConvertible = 5,

        /** The file or the set is larger than any measured HRTF set needs: a file of more than
            512 MiB, more than 65,536 measurements, or responses that would be longer than
            65,536 samples at one of the rates. It is refused before the first rate is
            converted; no file was written. */
        setTooLarge = 6
    };
}
