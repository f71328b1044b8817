#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "HullMesh.h"
#include "HullPoint.h"

/** The triangles of a hull as index triples into the point source they were built from. */
struct HullTriangles
{
    std::vector<std::uint64_t> indices;   // three per triangle
    const HullPoint* points = nullptr;    // the point source the indices refer to
    std::size_t numPoints = 0;
};

/** Builds the convex hull of a 3-D point cloud (quickhull in double precision on a
    half-edge mesh).

    Faces are grown from a tetrahedron seeded on the extreme points; each face keeps the
    points outside it, and faces are processed first in, first out. Degenerate clouds
    (four points or fewer, coincident or collinear points) give the four triangles of a
    flat or repeated-vertex tetrahedron; coplanar clouds are closed with a temporary extra
    point whose triangles name point 0 in its place.

    Points with a NaN or infinite coordinate take no part in the hull (the first finite
    point then stands in for point 0); the triangle indices still refer to the caller's
    array. The builder throws nothing; a horizon that cannot be closed (rounding in nearly
    flat clouds) writes "Failed to solve horizon edge." to stderr and that point is dropped.
*/
class ConvexHullBuilder
{
public:
    /** Builds the hull of the points (not copied; they must outlive the build).

        Only when some points are not finite are the others copied for the build.

        @param toleranceFactor  points closer to a face than this factor times the largest
                                extreme coordinate count as inside; a negative, NaN or
                                infinite factor counts as 0.
    */
    void buildHull (const HullPoint* points, std::size_t numPoints, double toleranceFactor);

    /** The triangles of the last build, each triple clockwise seen from outside. */
    HullTriangles hullTriangles() const;

private:
    using Index = std::uint64_t;

    void selectFinitePoints (const HullPoint* callerPoints, std::size_t numCallerPoints);
    const HullPoint& point (Index i) const noexcept    { return points[i]; }

    std::array<Index, 6> findExtremePoints() const;
    void seedTetrahedron();
    void initialFaces (Index a, Index b, Index c, Index d);
    void growHull();
    bool assignPointToFace (Index face, Index pointIndex);

    bool findVisibleFaces (Index startFace, Index activePoint, Index step);
    bool orderHorizonIntoLoop();
    void dropActivePoint (Index face, Index activePoint);
    void replaceVisibleFaces (Index activePoint);
    void collectReusableHalfEdges (std::size_t numNeeded);
    void buildFaceFan (Index activePoint);
    void redistributeOutsidePoints (Index activePoint);

    bool isCopyOfAny (Index pointIndex, std::initializer_list<Index> others) const noexcept;
    Index vertexOf (Index face, int position) const noexcept;
    void setPlaneFromVertices (Index face);
    double signedDistance (const HullFace& face, const HullPoint& q) const noexcept;

    std::unique_ptr<HullIndexList> acquireIndexList();
    void releaseIndexList (std::unique_ptr<HullIndexList> list);

    double epsilon = 0.0;
    double epsilonSquared = 0.0;
    double scale = 0.0;
    bool planar = false;
    std::vector<HullPoint> planarPoints;

    // The caller's points, which the result refers to.
    const HullPoint* sourcePoints = nullptr;
    std::size_t numSourcePoints = 0;

    // Only filled when some caller points are not finite: the finite ones and where each
    // came from.
    std::vector<HullPoint> finitePoints;
    std::vector<Index> sourceIndices;

    // The point source in use during the build.
    const HullPoint* points = nullptr;
    std::size_t numPoints = 0;

    HullMesh mesh;
    std::array<Index, 6> extremePoints {};
    std::vector<Index> newFaces;
    std::vector<Index> newHalfEdges;
    std::vector<std::unique_ptr<HullIndexList>> disabledPointLists;
    std::vector<std::unique_ptr<HullIndexList>> indexListPool;

    // Working lists of one growth step, kept here so their storage serves every step.
    std::vector<Index> visibleFaces;
    std::vector<Index> horizon;
    std::vector<std::pair<Index, Index>> searchStack;
};
