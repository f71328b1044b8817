#pragma once

namespace vqk::hrtf
{
    /** Number of ACN channels of an ambisonic order: (order + 1)². */
    constexpr int numAmbisonicChannels (int order) noexcept { return (order + 1) * (order + 1); }

    /** Real SN3D spherical harmonics without the Condon-Shortley phase, in ACN order, for
        every channel up to the given order (0 to 10), in double precision.

        @param azimuthDegrees    from the front towards the left
        @param elevationDegrees  upwards from the horizontal plane
        @param result            receives numAmbisonicChannels (order) values
    */
    void sn3dHarmonics (int order, double azimuthDegrees, double elevationDegrees, double* result) noexcept;
}
