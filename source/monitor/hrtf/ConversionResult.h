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

        /** A filter file or the folder it is written into could not be created or written,
            or the finished set could not be put in place of the set's folder (something
            other than a folder has the set's name, for instance), or another conversion kept
            the stored sets' folder locked for over a minute. The stored sets are as
            they were: nothing of this run is left, and a set of that name keeps its files. */
        fileWriteFailed = 3,

        /** The caller asked the conversion to stop. The stored sets are as they were: nothing
            of this run is left, and a set of that name keeps its files. */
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
