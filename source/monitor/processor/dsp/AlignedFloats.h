#pragma once

#include <cstddef>

/** A zeroed array of floats from FFTW's allocator, aligned for its SIMD transforms. An
    allocation that fails leaves the array empty instead of throwing.
*/
class AlignedFloats
{
public:
    AlignedFloats() = default;
    explicit AlignedFloats (size_t numFloats);
    ~AlignedFloats();

    AlignedFloats (AlignedFloats&&) noexcept;
    AlignedFloats& operator= (AlignedFloats&&) noexcept;

    float* get() const noexcept      { return data; }
    size_t size() const noexcept     { return numFloats; }
    bool isEmpty() const noexcept    { return data == nullptr; }

    /** Sets every element to zero. */
    void clear() noexcept;

private:
    float* data = nullptr;
    size_t numFloats = 0;

    AlignedFloats (const AlignedFloats&) = delete;
    AlignedFloats& operator= (const AlignedFloats&) = delete;
};
