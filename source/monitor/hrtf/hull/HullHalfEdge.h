#pragma once

#include <cstdint>
#include <limits>

/** Index value that marks a disabled slot or a missing index in the hull mesh. */
inline constexpr std::uint64_t hullNoIndex = std::numeric_limits<std::uint64_t>::max();

/** One directed edge of a hull face. Its twin (`opposite`) runs the other way along the
    same edge and belongs to the neighbouring face.
*/
struct HullHalfEdge
{
    std::uint64_t endVertex = 0;   // point index where the edge ends; hullNoIndex when disabled
    std::uint64_t opposite = 0;
    std::uint64_t face = 0;
    std::uint64_t next = 0;        // next half-edge around the same face
};
