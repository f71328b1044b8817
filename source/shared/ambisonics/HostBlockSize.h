#pragma once

/** What a processor prepares for when the host announces its largest block. */
namespace vqk
{
    /** The block that the work is sized for when a host announces none (0 or less): long
        enough that ordinary blocks are processed whole, and a whole number of the convolution's
        128-sample partitions. */
    inline constexpr int nominalBlockSize = 1024;

    /** The largest block that the work buffers hold for an announced maximum; longer blocks are
        processed in pieces of this size. */
    constexpr int preparedBlockSizeFor (int announcedMaximum) noexcept
    {
        return announcedMaximum > 0 ? announcedMaximum : nominalBlockSize;
    }
}
