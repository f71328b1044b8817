#pragma once

#include <array>

/** Edges of the de-essed band, in Hz. */
struct BandEdges
{
    float lowHz = 0.0f;
    float highHz = 0.0f;
};

/** Highest edge as a fraction of the sample rate. Below half the rate the LR2 design stays
    stable; 0.46 keeps the 20 kHz limit in charge from 44.1 kHz up, so only lower rates
    are affected. */
constexpr float maximumEdgeFraction = 0.46f;

/** Lowest ratio between the high and the low edge once the high edge has been limited, so
    that the two edges never meet. */
constexpr float minimumEdgeSeparation = 0.95f;

/** Band edges for a centre frequency (Hz) and a width (octaves) at a sample rate (Hz).

    The band spans the width geometrically around the centre; the high edge is limited to
    20 kHz and to maximumEdgeFraction × sampleRate, the low edge to minimumEdgeSeparation ×
    the high edge. A sample rate that is not positive applies only the 20 kHz limit.
*/
BandEdges computeBandEdges (float centreHz, float widthOctaves, float sampleRate) noexcept;

/** One Linkwitz-Riley second-order pair at one edge, each as {b0, b1, b2, a0, a1, a2}. */
struct LinkwitzRileyPair
{
    std::array<float, 6> lowPass {};
    std::array<float, 6> highPass {};
};

/** Designs the LR2 low-pass and high-pass at edgeHz for sampleRate (both Hz) by the
    bilinear transform, in single precision. edgeHz must lie below half the sample rate. */
LinkwitzRileyPair designLinkwitzRiley2 (float edgeHz, float sampleRate) noexcept;
