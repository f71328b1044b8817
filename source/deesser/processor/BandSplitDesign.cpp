#include "BandSplitDesign.h"

#include <algorithm>
#include <cmath>

BandEdges computeBandEdges (float centreHz, float widthOctaves, float sampleRate) noexcept
{
    const auto r = std::pow (std::sqrt (2.0f), widthOctaves);

    BandEdges edges;
    edges.lowHz = centreHz / r;
    edges.highHz = std::min (20000.0f, r * centreHz);

    // Near half the sample rate tan() in the design approaches its pole and the filters turn
    // unstable; at rates below 40 kHz the 20 kHz limit alone does not prevent that.
    if (sampleRate > 0.0f)
    {
        edges.highHz = std::min (edges.highHz, maximumEdgeFraction * sampleRate);
        edges.lowHz = std::min (edges.lowHz, minimumEdgeSeparation * edges.highHz);
    }

    return edges;
}

LinkwitzRileyPair designLinkwitzRiley2 (float edgeHz, float sampleRate) noexcept
{
    constexpr auto pi = 3.14159274f;

    const auto K = std::tan (edgeHz * pi / sampleRate);
    const auto K2 = K * K;
    const auto d = (K2 + (K + K)) + 1.0f;

    const auto a1 = ((K2 - 1.0f) + (K2 - 1.0f)) / d;
    const auto a2 = ((K2 - (K + K)) + 1.0f) / d;

    LinkwitzRileyPair pair;
    pair.highPass = { 1.0f / d, (1.0f / d) * -2.0f, 1.0f / d, 1.0f, a1, a2 };
    pair.lowPass = { K2 / d, K2 / d + K2 / d, K2 / d, 1.0f, a1, a2 };
    return pair;
}
