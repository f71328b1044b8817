#pragma once

#include "HullFace.h"
#include "HullHalfEdge.h"

#include <cstdint>
#include <vector>

/** The half-edge mesh of a hull under construction.

    Slots are never removed: a disabled face or half-edge keeps its index and its slot
    number waits on the matching stack until a later growth step fills it again.
*/
struct HullMesh
{
    std::vector<HullFace> faces;
    std::vector<HullHalfEdge> halfEdges;
    std::vector<std::uint64_t> disabledFaces;       // used as a stack
    std::vector<std::uint64_t> disabledHalfEdges;   // used as a stack
};
