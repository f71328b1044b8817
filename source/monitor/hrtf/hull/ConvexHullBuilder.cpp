/*
 * Builds the convex hull of a 3D point set by growing a tetrahedron outwards, and reads it out as
 * index triples. buildHull filters the points, sets the tolerance and lets growHull seed four
 * faces; growHull then takes queued faces one by one, finds the patch of faces that the farthest
 * outside point sees, and replaces it with a fan of triangles meeting at that point. A point waits
 * in the outside list of at most one face. The mesh and the scratch vectors are shared by these
 * steps, so each step relies on the one before it. hullTriangles reads the mesh that the last
 * buildHull left.
 */
#include "ConvexHullBuilder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>

namespace
{
HullPoint operator- (const HullPoint& a, const HullPoint& b) noexcept
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

HullPoint operator+ (const HullPoint& a, const HullPoint& b) noexcept
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}

double dot (const HullPoint& a, const HullPoint& b) noexcept
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/** Unnormalised right-hand normal of the cycle a, b, c, formed as (a - c) x (b - c). */
HullPoint triangleNormal (const HullPoint& a, const HullPoint& b, const HullPoint& c) noexcept
{
    // With a = (1, 0, 0), b = (0, 1, 0) and c at the origin the result is (0, 0, 1). Its length is
    // twice the triangle's area, and exchanging two corners flips it.
    const auto u = a - c;
    const auto w = b - c;
    return { u.y * w.z - u.z * w.y,
             u.z * w.x - u.x * w.z,
             u.x * w.y - u.y * w.x };
}

bool isFinite (const HullPoint& p) noexcept
{
    return std::isfinite (p.x) && std::isfinite (p.y) && std::isfinite (p.z);
}

// Exact comparison without a tolerance: it recognises repeated coordinates, not merely close ones.
bool samePoint (const HullPoint& a, const HullPoint& b) noexcept
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

//==============================================================================
void ConvexHullBuilder::buildHull (const HullPoint* callerPoints, std::size_t numCallerPoints, double toleranceFactor)
{
    // Everything an earlier build left behind is reset, so one builder can serve several point
    // sets in turn.
    mesh = {};
    planar = false;
    planarPoints.clear();
    indexListPool.clear();
    epsilon = epsilonSquared = scale = 0.0;

    selectFinitePoints (callerPoints, numCallerPoints);

    // With no usable point the mesh stays empty and hullTriangles returns no indices.
    // findExtremePoints reads point 0, so it must not run in this case.
    if (numPoints == 0)
        return;

    extremePoints = findExtremePoints();

    // The order matches findExtremePoints: largest and smallest x, then y, then z. The largest
    // magnitude among these six is the largest of any coordinate in the set.
    const double extremeCoordinates[] = { point (extremePoints[0]).x, point (extremePoints[1]).x,
                                          point (extremePoints[2]).y, point (extremePoints[3]).y,
                                          point (extremePoints[4]).z, point (extremePoints[5]).z };

    for (auto coordinate : extremeCoordinates)
        scale = std::max (scale, std::abs (coordinate));

    // A tolerance that is not a plain non-negative number would turn every comparison
    // below into nonsense, so it falls back to exact tests.
    if (! (std::isfinite (toleranceFactor) && toleranceFactor >= 0.0))
        toleranceFactor = 0.0;

    // The tolerance follows the size of the coordinates: a factor of 0.001 with a largest
    // coordinate of 2 gives an epsilon of 0.002.
    epsilon = toleranceFactor * scale;
    epsilonSquared = epsilon * epsilon;

    growHull();

    if (planar)
    {
        // The helper point only closed the flat hull; its triangles name point 0 instead.
        const auto extraPoint = (Index) planarPoints.size() - 1;

        for (auto& halfEdge : mesh.halfEdges)
            if (halfEdge.endVertex == extraPoint)
                halfEdge.endVertex = 0;

        // The helper was appended last, so all other indices mean the same point in both arrays.
        // The points pointer has to leave planarPoints before that vector is cleared.
        points = finitePoints.empty() ? sourcePoints : finitePoints.data();
        numPoints = planarPoints.size() - 1;
        planarPoints.clear();
    }
}

void ConvexHullBuilder::selectFinitePoints (const HullPoint* callerPoints, std::size_t numCallerPoints)
{
    // Only the pointer is kept, and hullTriangles passes it on in its result. A null pointer
    // counts as an empty set whatever the given count.
    sourcePoints = callerPoints;
    numSourcePoints = callerPoints != nullptr ? numCallerPoints : 0;
    finitePoints.clear();
    sourceIndices.clear();

    points = sourcePoints;
    numPoints = numSourcePoints;

    const auto* end = sourcePoints + numSourcePoints;

    // In the usual case nothing is copied, and the empty sourceIndices tells hullTriangles that
    // indices need no translation.
    if (std::all_of (sourcePoints, end, isFinite))
        return;

    // A point with a NaN or infinite coordinate has no place on any plane: build the hull
    // of the others and translate the indices back when the triangles are read.
    for (std::size_t i = 0; i < numSourcePoints; ++i)
    {
        if (isFinite (sourcePoints[i]))
        {
            finitePoints.push_back (sourcePoints[i]);
            // If point 1 of four is not finite, sourceIndices becomes { 0, 2, 3 }, so index 1 of
            // the hull stands for point 2 of the caller.
            sourceIndices.push_back ((Index) i);
        }
    }

    points = finitePoints.data();
    numPoints = finitePoints.size();
}

//==============================================================================
std::array<ConvexHullBuilder::Index, 6> ConvexHullBuilder::findExtremePoints() const
{
    // All six start at point 0, which is right for any extreme that no later point beats. Ties
    // keep the lowest index.
    std::array<Index, 6> extremes {};
    auto maxX = point (0).x, minX = maxX;
    auto maxY = point (0).y, minY = maxY;
    auto maxZ = point (0).z, minZ = maxZ;

    for (Index i = 1; i < numPoints; ++i)
    {
        const auto& p = point (i);

        // One value cannot be both above the maximum and below the minimum, so the second test is
        // needed only when the first fails.
        if (p.x > maxX)       { maxX = p.x; extremes[0] = i; }
        else if (p.x < minX)  { minX = p.x; extremes[1] = i; }

        if (p.y > maxY)       { maxY = p.y; extremes[2] = i; }
        else if (p.y < minY)  { minY = p.y; extremes[3] = i; }

        if (p.z > maxZ)       { maxZ = p.z; extremes[4] = i; }
        else if (p.z < minZ)  { minZ = p.z; extremes[5] = i; }
    }

    return extremes;
}

// Expects a, b, c ordered so that their right-hand normal points away from d; the other three
// faces then face outwards too. It writes connectivity only, no planes.
void ConvexHullBuilder::initialFaces (Index a, Index b, Index c, Index d)
{
    mesh = {};
    // Each entry holds end vertex, opposite half-edge, face and next half-edge. Entry 0 runs from
    // a to b in face 0, and its opposite, entry 6, runs from b to a in face 2.
    mesh.halfEdges = { { b, 6, 0, 1 }, { c, 9, 0, 2 }, { a, 3, 0, 0 },
                       { c, 2, 1, 4 }, { d, 11, 1, 5 }, { a, 7, 1, 3 },
                       { a, 0, 2, 7 }, { d, 5, 2, 8 }, { b, 10, 2, 6 },
                       { b, 1, 3, 10 }, { d, 8, 3, 11 }, { c, 4, 3, 9 } };

    mesh.faces.resize (4);

    // The half-edges of face f occupy entries 3f to 3f + 2.
    for (Index f = 0; f < 4; ++f)
        mesh.faces[f].halfEdge = 3 * f;
}

// Picks four starting corners that are spread widely, and hands the remaining points to the faces
// they lie outside of. The degenerate cases return early without any outside points, so growHull
// then has nothing to do.
void ConvexHullBuilder::seedTetrahedron()
{
    const auto n = (Index) numPoints;

    // Up to four points are the tetrahedron themselves. With fewer, the last index is repeated:
    // two points give the corners 0, 1, 1, 1.
    if (n <= 4)
    {
        const Index i0 = 0, i1 = std::min<Index> (1, n - 1), i2 = std::min<Index> (2, n - 1), i3 = std::min<Index> (3, n - 1);
        const auto normal = triangleNormal (point (i0), point (i1), point (i2));

        // The fourth point is on the side the normal points to, so two corners are exchanged to
        // turn the base away from it.
        if (dot (normal, point (i3)) - dot (normal, point (i0)) >= 0.0)
            initialFaces (i1, i0, i2, i3);
        else
            initialFaces (i0, i1, i2, i3);

        return;
    }

    // "Nothing found" is tracked separately from the running maximum, so that the
    // degenerate cases are recognised even when a comparison meets a NaN.
    Index first = hullNoIndex, second = hullNoIndex;
    // Starting at the tolerance rather than at zero means a pair must be more than epsilon apart
    // to be accepted.
    auto maxPairDistance = epsilonSquared;

    for (int i = 0; i < 6; ++i)
    {
        for (int j = i + 1; j < 6; ++j)
        {
            const auto difference = point (extremePoints[(std::size_t) i]) - point (extremePoints[(std::size_t) j]);
            const auto distanceSquared = dot (difference, difference);

            if (distanceSquared > maxPairDistance)
            {
                maxPairDistance = distanceSquared;
                first = extremePoints[(std::size_t) i];
                second = extremePoints[(std::size_t) j];
            }
        }
    }

    if (first == hullNoIndex)
    {
        initialFaces (0, 1, 2, 3);   // every point coincides
        return;
    }

    const auto& start = point (first);
    const auto direction = point (second) - start;
    // The pair was accepted only with a squared distance above epsilonSquared, which is never
    // negative, so the divisor is greater than zero.
    const auto reciprocalLengthSquared = 1.0 / dot (direction, direction);
    Index third = hullNoIndex;
    auto maxLineDistance = epsilonSquared;

    // Copies of the two ends lie on the line, however the rounding comes out; the same
    // holds below for copies of the base corners and the plane.
    for (Index i = 0; i < n; ++i)
    {
        if (isCopyOfAny (i, { first, second }))
            continue;

        const auto s = point (i) - start;
        const auto along = dot (direction, s);
        // Pythagoras: the squared length of s less the squared length of its part along the line.
        // For direction (2, 0, 0) and s = (1, 3, 0) this is 10 - 2 * 2 / 4 = 9.
        const auto distanceSquared = dot (s, s) - along * along * reciprocalLengthSquared;

        if (distanceSquared > maxLineDistance)
        {
            maxLineDistance = distanceSquared;
            third = i;
        }
    }

    if (third == hullNoIndex)
    {
        // Collinear: any points that are not the two ends close the (flat) tetrahedron.
        auto firstDifferentFrom = [this, n, first] (std::initializer_list<Index> others)
        {
            for (Index i = 0; i < n; ++i)
                if (! isCopyOfAny (i, others))
                    return i;

            // Reached when every point copies one of the given corners, as in a set with only two
            // distinct positions. Repeating a corner still closes the mesh.
            return first;
        };

        third = firstDifferentFrom ({ first, second });
        const auto fourth = firstDifferentFrom ({ first, second, third });
        initialFaces (first, second, third, fourth);
        return;
    }

    auto b0 = first, b1 = second;
    const auto b2 = third;
    const auto baseNormal = triangleNormal (point (b0), point (b1), point (b2));
    const auto baseOffset = -dot (baseNormal, point (b0));
    Index apex = hullNoIndex;
    auto maxPlaneDistance = epsilon;

    for (Index i = 0; i < n; ++i)
    {
        if (isCopyOfAny (i, { b0, b1, b2 }))
            continue;

        const auto distance = std::abs (dot (baseNormal, point (i)) + baseOffset);

        if (distance > maxPlaneDistance)
        {
            maxPlaneDistance = distance;
            apex = i;
        }
    }

    if (apex == hullNoIndex)
    {
        // All points in one plane: a helper point off the plane gives the hull a volume.
        planar = true;
        // The points are copied in order so that existing indices stay valid, and the helper takes
        // the next free index. From here on point() reads this copy, until buildHull switches
        // back.
        planarPoints.assign (points, points + numPoints);
        planarPoints.push_back (point (0) + triangleNormal (point (b1), point (b2), point (b0)));
        apex = (Index) planarPoints.size() - 1;
        points = planarPoints.data();
        numPoints = planarPoints.size();
    }

    // The base must face away from the apex. Exchanging two corners reverses its normal; for the
    // helper point of a flat set this branch is taken, because the helper lies along the base
    // normal.
    if (dot (baseNormal, point (apex)) + baseOffset >= 0.0)
        std::swap (b0, b1);

    initialFaces (b0, b1, b2, apex);

    // Planes must be in place before any point is tested against a face.
    for (Index f = 0; f < 4; ++f)
        setPlaneFromVertices (f);

    // The corners and copies of them are skipped: rounding can put a corner a hair outside
    // a face through it (or, in a flat tetrahedron, outside the opposite face), and growing
    // from it would give triangles that repeat that corner. Later copies of a new corner
    // need no such care: their distance to the new faces, whose offsets are taken at that
    // corner, comes out exactly 0.
    for (Index i = 0; i < n; ++i)
    {
        if (isCopyOfAny (i, { b0, b1, b2, apex }))
            continue;

        // One face is enough, since findVisibleFaces reaches the others through their neighbours.
        // A point that no face accepts is inside the hull or within tolerance of it, and is not
        // looked at again.
        for (Index f = 0; f < 4; ++f)
            if (assignPointToFace (f, i))
                break;
    }
}

//==============================================================================
void ConvexHullBuilder::growHull()
{
    seedTetrahedron();

    std::deque<Index> faceQueue;

    for (Index f = 0; f < 4; ++f)
    {
        // The queued flag goes along with membership in the queue and keeps a face from being
        // entered twice.
        if (mesh.faces[f].hasOutsidePoints())
        {
            faceQueue.push_back (f);
            mesh.faces[f].setQueued (true);
        }
    }

    Index step = 0;

    while (! faceQueue.empty())
    {
        // Each round gets its own number, so visit marks need no clearing between rounds. The
        // count wraps to 0 before it can reach hullNoIndex.
        step = (step == hullNoIndex - 1) ? 0 : step + 1;

        const auto faceIndex = faceQueue.front();
        faceQueue.pop_front();

        auto& face = mesh.faces[faceIndex];
        face.setQueued (false);

        // A face can lose its place in the hull while it waits in the queue, because a point taken
        // from another face also saw it.
        if (face.isDisabled() || ! face.hasOutsidePoints())
            continue;

        // Taken by value: replaceVisibleFaces may enlarge mesh.faces, after which the reference to
        // this face is no longer valid.
        const auto activePoint = face.farthestPoint;

        // Up to here only marks and scratch vectors have changed. Giving up on the point therefore
        // leaves the connectivity of the hull as it was.
        if (! findVisibleFaces (faceIndex, activePoint, step) || ! orderHorizonIntoLoop())
        {
            std::cerr << "Failed to solve horizon edge." << std::endl;
            dropActivePoint (faceIndex, activePoint);
            continue;
        }

        replaceVisibleFaces (activePoint);

        for (auto f : newFaces)
        {
            auto& newFace = mesh.faces[f];

            // A recycled slot may still be queued on behalf of its former face. buildFaceFan
            // leaves that flag alone, so the existing entry serves the new face.
            if (newFace.hasOutsidePoints() && ! newFace.isQueued())
            {
                faceQueue.push_back (f);
                newFace.setQueued (true);
            }
        }
    }

    indexListPool.clear();
}

// Walks from face to face across shared edges, starting at a face that sees the point. Fills
// visibleFaces with the patch to remove and horizon with its border, in the order found; returns
// false when there is no border.
bool ConvexHullBuilder::findVisibleFaces (Index startFace, Index activePoint, Index step)
{
    visibleFaces.clear();
    horizon.clear();
    searchStack.clear();
    searchStack.emplace_back (startFace, hullNoIndex);

    const auto& active = point (activePoint);

    while (! searchStack.empty())
    {
        const auto [faceIndex, enteredThrough] = searchStack.back();
        searchStack.pop_back();

        auto& face = mesh.faces[faceIndex];

        // A visible face met again means the edge is inside the patch. A hidden face met again
        // falls through, because it borders the patch along another edge: touching it on two sides
        // yields two horizon entries.
        if (face.visitedOnStep == step)
        {
            if (face.isVisible())
                continue;
        }
        else
        {
            face.visitedOnStep = step;

            if (signedDistance (face, active) > 0.0)
            {
                face.setVisible (true);
                face.clearHorizonMask();
                visibleFaces.push_back (faceIndex);

                auto h = face.halfEdge;

                for (int k = 0; k < 3; ++k)
                {
                    const auto& halfEdge = mesh.halfEdges[h];

                    // The edge just crossed leads back to a face already known to be visible. The
                    // start face was not entered through an edge, so all three of its neighbours
                    // are pushed.
                    if (halfEdge.opposite != enteredThrough)
                        searchStack.emplace_back (mesh.halfEdges[halfEdge.opposite].face, h);

                    h = halfEdge.next;
                }

                continue;
            }
        }

        face.setVisible (false);

        // The start face itself not seeing its farthest point leaves nothing to replace.
        if (enteredThrough == hullNoIndex)
            continue;

        // The stored half-edge is the one on the visible side. It survives the removal of its face
        // and becomes the base of a new triangle.
        horizon.push_back (enteredThrough);

        const auto fromFace = mesh.halfEdges[enteredThrough].face;
        auto h = mesh.faces[fromFace].halfEdge;

        for (int k = 0; k < 3; ++k)
        {
            // The position k is counted from the face's first half-edge, exactly as
            // replaceVisibleFaces counts it when it reads the mark.
            if (h == enteredThrough)
            {
                mesh.faces[fromFace].markOnHorizon (k);
                break;
            }

            h = mesh.halfEdges[h].next;
        }
    }

    return ! horizon.empty();
}

// Sorts horizon in place so that each edge starts where the previous one ends, which buildFaceFan
// needs to link neighbouring triangles. Edges 5-7, 9-5, 7-9 become 5-7, 7-9, 9-5. Returns false
// when an edge has no follower.
bool ConvexHullBuilder::orderHorizonIntoLoop()
{
    // A half-edge stores only its end; its start is the end of its opposite.
    const auto startOf = [this] (Index h) { return mesh.halfEdges[mesh.halfEdges[h].opposite].endVertex; };

    for (std::size_t i = 0; i + 1 < horizon.size(); ++i)
    {
        const auto end = mesh.halfEdges[horizon[i]].endVertex;
        const auto follower = std::find_if (horizon.begin() + (std::ptrdiff_t) i + 1, horizon.end(),
                                            [&] (Index h) { return startOf (h) == end; });

        if (follower == horizon.end())
            return false;

        std::iter_swap (horizon.begin() + (std::ptrdiff_t) i + 1, follower);
    }

    return true;
}

void ConvexHullBuilder::dropActivePoint (Index faceIndex, Index activePoint)
{
    // The face must still own a list, which growHull has checked before it chose the point.
    auto& face = mesh.faces[faceIndex];
    auto& list = *face.outsidePoints;
    const auto found = std::find (list.begin(), list.end(), activePoint);

    if (found != list.end())
        list.erase (found);

    if (list.empty())
        releaseIndexList (std::move (face.outsidePoints));
}

void ConvexHullBuilder::replaceVisibleFaces (Index activePoint)
{
    newFaces.clear();
    newHalfEdges.clear();
    disabledPointLists.clear();

    // Each horizon edge gets one triangle, made of that edge and two further half-edges that meet
    // at the new point.
    const auto numNeeded = 2 * horizon.size();

    for (auto faceIndex : visibleFaces)
    {
        auto& face = mesh.faces[faceIndex];
        auto h = face.halfEdge;

        for (int k = 0; k < 3; ++k)
        {
            const auto next = mesh.halfEdges[h].next;

            if (! face.isOnHorizon (k))
            {
                // Edges inside the patch are reused first. Two adjacent visible triangles have
                // four border edges, so eight half-edges are needed: the shared edge supplies two
                // and collectReusableHalfEdges the other six.
                if (newHalfEdges.size() < numNeeded)
                {
                    newHalfEdges.push_back (h);
                }
                else
                {
                    mesh.halfEdges[h].endVertex = hullNoIndex;
                    mesh.disabledHalfEdges.push_back (h);
                }
            }

            h = next;
        }

        face.halfEdge = hullNoIndex;
        mesh.disabledFaces.push_back (faceIndex);

        // Moving the list out also leaves the slot without one, so a new face that takes the slot
        // starts with no points.
        if (face.outsidePoints != nullptr)
            disabledPointLists.push_back (std::move (face.outsidePoints));
    }

    // The order matters: the fan needs all its half-edges at hand, and the points can be handed
    // out only once the new planes exist.
    collectReusableHalfEdges (numNeeded);
    buildFaceFan (activePoint);
    redistributeOutsidePoints (activePoint);
}

void ConvexHullBuilder::collectReusableHalfEdges (std::size_t numNeeded)
{
    // Half-edges retired in earlier rounds are used up before the mesh grows.
    while (newHalfEdges.size() < numNeeded)
    {
        if (! mesh.disabledHalfEdges.empty())
        {
            newHalfEdges.push_back (mesh.disabledHalfEdges.back());
            mesh.disabledHalfEdges.pop_back();
        }
        else
        {
            newHalfEdges.push_back ((Index) mesh.halfEdges.size());
            mesh.halfEdges.push_back ({});
        }
    }
}

void ConvexHullBuilder::buildFaceFan (Index activePoint)
{
    const auto n = horizon.size();
    auto& halfEdges = mesh.halfEdges;

    for (std::size_t i = 0; i < n; ++i)
    {
        const auto ab = horizon[i];
        const auto ca = newHalfEdges[2 * i];
        const auto bc = newHalfEdges[2 * i + 1];
        // The opposite of a horizon edge belongs to a face that stays, so its end vertex is still
        // intact even though half-edges of the patch are being overwritten in this loop.
        const auto a = halfEdges[halfEdges[ab].opposite].endVertex;
        const auto b = halfEdges[ab].endVertex;
        const auto c = activePoint;

        Index faceIndex;

        if (! mesh.disabledFaces.empty())
        {
            faceIndex = mesh.disabledFaces.back();
            mesh.disabledFaces.pop_back();
            // Without this reset, points nearer than the former face's farthest one would not be
            // recorded as farthest for the new face.
            mesh.faces[faceIndex].farthestDistance = 0.0;
        }
        else
        {
            faceIndex = (Index) mesh.faces.size();
            mesh.faces.emplace_back();
        }

        newFaces.push_back (faceIndex);

        halfEdges[ab].next = bc;
        halfEdges[bc].next = ca;
        halfEdges[ca].next = ab;
        halfEdges[ab].face = halfEdges[bc].face = halfEdges[ca].face = faceIndex;
        halfEdges[ca].endVertex = a;
        halfEdges[bc].endVertex = c;
        // newHalfEdges holds ca and bc of each triangle in turn, so ca meets bc of the previous
        // triangle and bc meets ca of the next, wrapping around. With three triangles, ca of the
        // first (entry 0) pairs with bc of the last (entry 5).
        halfEdges[ca].opposite = newHalfEdges[i == 0 ? 2 * n - 1 : 2 * i - 1];
        halfEdges[bc].opposite = newHalfEdges[(2 * i + 2) % (2 * n)];

        // Fetched only now, because emplace_back above may have moved the faces.
        auto& face = mesh.faces[faceIndex];
        face.normal = triangleNormal (point (a), point (b), point (c));
        face.offset = -dot (face.normal, point (c));
        face.normalLengthSquared = dot (face.normal, face.normal);
        face.halfEdge = ab;
    }
}

void ConvexHullBuilder::redistributeOutsidePoints (Index activePoint)
{
    for (auto& list : disabledPointLists)
    {
        for (auto pointIndex : *list)
        {
            // The active point is now a corner of the hull and must not be listed as outside it.
            if (pointIndex == activePoint)
                continue;

            // Only points that lay outside a removed face need a new home. Those that no new face
            // accepts are now enclosed and drop out here.
            for (auto f : newFaces)
                if (assignPointToFace (f, pointIndex))
                    break;
        }

        releaseIndexList (std::move (list));
    }

    disabledPointLists.clear();
}

//==============================================================================
bool ConvexHullBuilder::assignPointToFace (Index faceIndex, Index pointIndex)
{
    auto& face = mesh.faces[faceIndex];
    // This value is the true distance times the length of the normal, so both sides of the test
    // below are squared and scaled alike, without a square root. With a normal of length 2, a true
    // distance of 0.5 gives 1, compared with 4 * epsilonSquared.
    const auto distance = signedDistance (face, point (pointIndex));

    if (! (distance > 0.0 && distance * distance > epsilonSquared * face.normalLengthSquared))
        return false;

    if (face.outsidePoints == nullptr)
        face.outsidePoints = acquireIndexList();

    face.outsidePoints->push_back (pointIndex);

    // All candidates of one face share the same normal, so the scaled distances can be compared
    // directly.
    if (distance > face.farthestDistance)
    {
        face.farthestDistance = distance;
        face.farthestPoint = pointIndex;
    }

    return true;
}

bool ConvexHullBuilder::isCopyOfAny (Index pointIndex, std::initializer_list<Index> others) const noexcept
{
    const auto& p = point (pointIndex);
    return std::any_of (others.begin(), others.end(), [&] (Index o) { return samePoint (p, point (o)); });
}

// Position 0 is the end of the face's first half-edge, and 1 and 2 follow around the triangle. The
// face must be a live one.
ConvexHullBuilder::Index ConvexHullBuilder::vertexOf (Index faceIndex, int position) const noexcept
{
    auto h = mesh.faces[faceIndex].halfEdge;

    for (int k = 0; k < position; ++k)
        h = mesh.halfEdges[h].next;

    return mesh.halfEdges[h].endVertex;
}

void ConvexHullBuilder::setPlaneFromVertices (Index faceIndex)
{
    const auto& a = point (vertexOf (faceIndex, 0));
    auto& face = mesh.faces[faceIndex];
    face.normal = triangleNormal (a, point (vertexOf (faceIndex, 1)), point (vertexOf (faceIndex, 2)));
    face.offset = -dot (face.normal, a);
    face.normalLengthSquared = dot (face.normal, face.normal);
}

// Positive on the side the normal points to, which is outside the hull, and measured in units of
// the normal's length.
double ConvexHullBuilder::signedDistance (const HullFace& face, const HullPoint& q) const noexcept
{
    return dot (face.normal, q) + face.offset;
}

//==============================================================================
std::unique_ptr<HullIndexList> ConvexHullBuilder::acquireIndexList()
{
    if (indexListPool.empty())
        return std::make_unique<HullIndexList>();

    auto list = std::move (indexListPool.back());
    indexListPool.pop_back();
    // Pooled lists still hold their old entries; clearing keeps their capacity for reuse.
    list->clear();
    return list;
}

// Takes ownership of a list that must not be null. A list with 7 entries, for instance, is freed
// once its capacity exceeds 1024.
void ConvexHullBuilder::releaseIndexList (std::unique_ptr<HullIndexList> list)
{
    // Lists that grew large during the first steps are freed rather than kept around.
    if ((list->size() + 1) * 128 < list->capacity())
        return;

    indexListPool.push_back (std::move (list));
}

//==============================================================================
HullTriangles ConvexHullBuilder::hullTriangles() const
{
    HullTriangles result;
    // The indices refer to the caller's own array, including any points that were left out of the
    // hull.
    result.points = sourcePoints;
    result.numPoints = numSourcePoints;

    const auto& faces = mesh.faces;
    const auto firstLive = std::find_if (faces.begin(), faces.end(), [] (const HullFace& f) { return ! f.isDisabled(); });

    if (firstLive == faces.end())
        return result;

    result.indices.reserve (3 * (faces.size() - mesh.disabledFaces.size()));

    const auto toSource = [this] (Index i) { return sourceIndices.empty() ? i : sourceIndices[i]; };

    std::vector<bool> processed (faces.size(), false);
    // The walk spreads from one live face across shared edges, which reaches the whole closed
    // surface and lists neighbouring triangles near each other.
    std::vector<Index> stack { (Index) (firstLive - faces.begin()) };

    while (! stack.empty())
    {
        const auto faceIndex = stack.back();
        stack.pop_back();

        // Several neighbours can push the same face before its turn comes, so it is checked again
        // here to be written only once.
        if (processed[faceIndex])
            continue;

        processed[faceIndex] = true;

        auto h = faces[faceIndex].halfEdge;

        for (int k = 0; k < 3; ++k)
        {
            const auto neighbour = mesh.halfEdges[mesh.halfEdges[h].opposite].face;

            if (! processed[neighbour] && ! faces[neighbour].isDisabled())
                stack.push_back (neighbour);

            h = mesh.halfEdges[h].next;
        }

        // Reversed so that every triple runs clockwise seen from outside.
        result.indices.push_back (toSource (vertexOf (faceIndex, 0)));
        // Both the swapped order and the translation apply only to the result; the mesh itself
        // keeps its anticlockwise faces and internal indices.
        result.indices.push_back (toSource (vertexOf (faceIndex, 2)));
        result.indices.push_back (toSource (vertexOf (faceIndex, 1)));
    }

    return result;
}
