/*
 * Owns one block from FFTW's allocator and hands it on by move, so that exactly one object frees
 * it.
 */
#include "AlignedFloats.h"

#include <fftw3.h>

#include <cstring>
#include <utility>

AlignedFloats::AlignedFloats (size_t size)
{
    if (size == 0)
        return;

    data = fftwf_alloc_real (size);

    if (data != nullptr)
    {
        // Set before clear(), which takes the byte count from it.
        numFloats = size;
        clear();
    }
}

AlignedFloats::~AlignedFloats()
{
    fftwf_free (data);
}

AlignedFloats::AlignedFloats (AlignedFloats&& other) noexcept
    : data (std::exchange (other.data, nullptr)),
      numFloats (std::exchange (other.numFloats, 0))
{
}

AlignedFloats& AlignedFloats::operator= (AlignedFloats&& other) noexcept
{
    // Without this test, moving an array onto itself would free the block and then keep the
    // dangling pointer.
    if (this != &other)
    {
        fftwf_free (data);
        data = std::exchange (other.data, nullptr);
        numFloats = std::exchange (other.numFloats, 0);
    }

    return *this;
}

void AlignedFloats::clear() noexcept
{
    if (data != nullptr)
        std::memset (data, 0, numFloats * sizeof (float));
}
