/*
 * Tests ConvexHullBuilder on clouds from no points at all to a few hundred: exact triangle lists
 * for tiny inputs, geometric properties for larger ones. One helper builds a hull while catching
 * what is written to stderr and copies the triangles out, so a test can compare both; others
 * generate clouds and check closure, winding and convexity. Solid hulls must have triangles that
 * run clockwise seen from outside, which makes their right-hand normals point inwards. Random
 * clouds use fixed seeds, so a failing trial can be repeated.
 */
#include <gtest/gtest.h>

#include "ConvexHullBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using Triangle = std::array<std::uint64_t, 3>;
using Triangles = std::vector<Triangle>;
using Points = std::vector<HullPoint>;

struct Build
{
    Triangles triangles;
    std::string errorOutput;
};

// Writing the bound as i + 2 < size keeps an empty list from underflowing and leaves out an
// unfinished triple.
Triangles trianglesOf (const HullTriangles& result)
{
    Triangles triangles;

    for (std::size_t i = 0; i + 2 < result.indices.size(); i += 3)
        triangles.push_back ({ result.indices[i], result.indices[i + 1], result.indices[i + 2] });

    return triangles;
}

// The triangles are copied because the builder ends with this function. The result must point to
// the caller's own array and count all its points, unusable ones included.
Build buildHullOf (const Points& points, double toleranceFactor = 0.0)
{
    ConvexHullBuilder builder;
    // Capture and release must come in pairs, since googletest allows only one capture of stderr
    // at a time.
    testing::internal::CaptureStderr();
    builder.buildHull (points.data(), points.size(), toleranceFactor);
    Build build;
    build.errorOutput = testing::internal::GetCapturedStderr();

    const auto result = builder.hullTriangles();
    EXPECT_EQ (result.points, points.data());
    EXPECT_EQ (result.numPoints, points.size());
    EXPECT_EQ (result.indices.size() % 3, 0u);
    build.triangles = trianglesOf (result);
    return build;
}

// Three normally distributed coordinates scaled to length 1 give directions without a preferred
// axis. Very short vectors are drawn again, as dividing by a length near zero is unreliable.
Points randomUnitVectors (std::size_t count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::normal_distribution<double> gauss;
    Points points;

    while (points.size() < count)
    {
        const HullPoint p { gauss (generator), gauss (generator), gauss (generator) };
        const auto length = std::sqrt (p.x * p.x + p.y * p.y + p.z * p.z);

        if (length > 1.0e-3)
            points.push_back ({ p.x / length, p.y / length, p.z / length });
    }

    return points;
}

HullPoint minus (const HullPoint& a, const HullPoint& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
double dot (const HullPoint& a, const HullPoint& b)     { return a.x * b.x + a.y * b.y + a.z * b.z; }

HullPoint cross (const HullPoint& a, const HullPoint& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

/** Right-hand normal of the triple; for a clockwise-from-outside triple it points inwards. */
HullPoint rightHandNormal (const Points& points, const Triangle& t)
{
    return cross (minus (points[t[1]], points[t[0]]), minus (points[t[2]], points[t[0]]));
}

/** Checks that the triangles form a closed surface (every directed edge once, with its
    reverse), all triples clockwise seen from outside, with no point outside any plane. */
void expectClosedConvexSurface (const Points& points, const Triangles& triangles, double tolerance = 1.0e-12)
{
    // Two neighbours that wind the same way run through their common edge in opposite directions.
    // A count of 2 therefore means a doubled or flipped triangle, and a missing reverse means a
    // hole.
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> edgeCounts;

    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k)
            ++edgeCounts[{ t[(std::size_t) k], t[(std::size_t) (k + 1) % 3] }];

    for (const auto& [edge, count] : edgeCounts)
    {
        EXPECT_EQ (count, 1) << "edge " << edge.first << "->" << edge.second;
        EXPECT_EQ (edgeCounts.count ({ edge.second, edge.first }), 1u) << "edge " << edge.first << "->" << edge.second;
    }

    for (const auto& t : triangles)
    {
        // The normal points inwards, so no point may have a distance below -tolerance; points in
        // the plane give about 0. A triangle that repeats a point has a normal of length 0 and
        // ends the check, so flat clouds closed with such triangles cannot be tested with this.
        const auto normal = rightHandNormal (points, t);
        const auto length = std::sqrt (dot (normal, normal));
        ASSERT_GT (length, 0.0);

        for (const auto& q : points)
            ASSERT_GT (dot (normal, minus (q, points[t[0]])) / length, -tolerance);
    }
}

// The set is sorted, so its first and last entries are the lowest and highest index used, which
// tests below read through begin and rbegin.
std::set<std::uint64_t> verticesOf (const Triangles& triangles)
{
    std::set<std::uint64_t> vertices;

    for (const auto& t : triangles)
        vertices.insert (t.begin(), t.end());

    return vertices;
}

// Equal up to the starting corner but not up to direction: 0, 1, 2 matches 1, 2, 0 and not 0, 2,
// 1. The first triple is taken by value because it is rotated.
bool sameCycle (Triangle a, const Triangle& b)
{
    for (int k = 0; k < 3; ++k)
    {
        if (a == b)
            return true;

        std::rotate (a.begin(), a.begin() + 1, a.end());
    }

    return false;
}

/** Measurement directions on rings of constant elevation, normalised in single precision
    the way measurement positions are; a quarter of them (every fourth) repeated at the end
    when asked. Neighbouring rings give many groups of four points in one plane. */
Points elevationRings (int lowestElevation, int elevationStep, int azimuthStep, bool withRepeats)
{
    Points points;

    for (int elevation = lowestElevation; elevation < 90; elevation += elevationStep)
    {
        for (int azimuth = 0; azimuth < 360; azimuth += azimuthStep)
        {
            // Computed in float and widened to double only when stored, so points that should
            // share a plane do so just to single precision.
            const auto a = (float) azimuth * 0.017453292f;
            const auto e = (float) elevation * 0.017453292f;
            const auto x = std::cos (e) * std::cos (a), y = std::cos (e) * std::sin (a), z = std::sin (e);
            const auto r = std::sqrt (y * y + x * x + z * z);
            points.push_back ({ x / r, y / r, z / r });
        }
    }

    // Taken before the copies are added, so the loop runs over the originals only: 28 points get 7
    // copies, with indices from 28 on.
    const auto numDistinct = points.size();

    for (std::size_t i = 0; withRepeats && i < numDistinct; i += 4)
        points.push_back (points[i]);

    return points;
}

Points ringOfTwelve()
{
    Points ring;

    for (int i = 0; i < 12; ++i)
    {
        const auto angle = (double) i * 3.14159265358979323846 / 6.0;
        ring.push_back ({ std::cos (angle), std::sin (angle), 0.0 });
    }

    return ring;
}
} // namespace

//==============================================================================
TEST (ConvexHullBuilder, SmallAndDegenerateCloudsGiveTheirExactTriangleLists)
{
    struct Case { const char* what; Points points; Triangles expected; };

    // Lists are compared as they stand, so the order of triangles and their first corners matter
    // too. In the first two cases the last point lies above or below the others, and the first
    // face is turned to match: 0, 1, 2 or 1, 0, 2. Fewer than four points still give four
    // triangles, with the last index repeated for the missing ones; identical points and points on
    // a line stop at four as well.
    const Case cases[] = {
        { "four points, last above", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
          { { 0, 1, 2 }, { 2, 1, 3 }, { 1, 0, 3 }, { 0, 2, 3 } } },
        { "four points, last below", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, -1 } },
          { { 1, 0, 2 }, { 2, 0, 3 }, { 0, 1, 3 }, { 1, 2, 3 } } },
        { "octahedron", { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } },
          { { 0, 2, 5 }, { 2, 1, 5 }, { 5, 1, 3 }, { 1, 4, 3 }, { 4, 0, 3 }, { 0, 5, 3 }, { 2, 0, 4 }, { 1, 2, 4 } } },
        { "three points", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } },
          { { 0, 1, 2 }, { 2, 1, 2 }, { 1, 0, 2 }, { 0, 2, 2 } } },
        { "one point", { { 0.5, 0.5, 0.5 } },
          { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } } },
        { "six identical points", Points (6, HullPoint { 0.3, -0.2, 0.9 }),
          { { 1, 0, 2 }, { 2, 0, 3 }, { 0, 1, 3 }, { 1, 2, 3 } } },
        { "six points on a line", { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 }, { 4, 0, 0 }, { 5, 0, 0 } },
          { { 0, 5, 1 }, { 1, 5, 2 }, { 5, 0, 2 }, { 0, 1, 2 } } },
    };

    for (const auto& c : cases)
    {
        const auto build = buildHullOf (c.points);
        EXPECT_EQ (build.triangles, c.expected) << c.what;
        EXPECT_EQ (build.errorOutput, "") << c.what;
    }
}

TEST (ConvexHullBuilder, NoPointsGiveNoTriangles)
{
    EXPECT_TRUE (buildHullOf ({}).triangles.empty());

    ConvexHullBuilder builder;
    // A null array counts as no points whatever the count says, so numPoints must be 0 and not 10.
    builder.buildHull (nullptr, 10, 0.0);
    const auto result = builder.hullTriangles();
    EXPECT_TRUE (result.indices.empty());
    EXPECT_EQ (result.numPoints, 0u);

    EXPECT_TRUE (ConvexHullBuilder().hullTriangles().indices.empty());
}

TEST (ConvexHullBuilder, RandomDirectionsAllBecomeVerticesOfAClosedHull)
{
    const auto points = randomUnitVectors (500, 17);
    const auto build = buildHullOf (points);

    EXPECT_EQ (build.errorOutput, "");
    // By Euler's formula a closed surface of triangles with V corners has 2V - 4 of them: 996 for
    // 500. The number is reached only when every point is a corner.
    EXPECT_EQ (build.triangles.size(), 2 * points.size() - 4);
    EXPECT_EQ (verticesOf (build.triangles).size(), points.size());
    expectClosedConvexSurface (points, build.triangles);

    // Clockwise from outside: the right-hand normal points towards the centre.
    for (const auto& t : build.triangles)
        EXPECT_LT (dot (rightHandNormal (points, t), points[t[0]]), 0.0);

    // A builder used again forgets its first cloud.
    ConvexHullBuilder builder;
    const auto other = randomUnitVectors (50, 3);
    builder.buildHull (other.data(), other.size(), 0.0);
    builder.buildHull (points.data(), points.size(), 0.0);
    EXPECT_EQ (trianglesOf (builder.hullTriangles()), build.triangles);
}

TEST (ConvexHullBuilder, PointsInsideOrOnTheSurfaceAreNeverVertices)
{
    // Interior points first (so that index 0 is inside), then the sphere, then exact copies
    // of sphere points, which lie in the planes of their faces.
    Points points { { 0.0, 0.0, 0.0 }, { 0.1, -0.2, 0.3 } };

    for (const auto& p : randomUnitVectors (40, 5))
        points.push_back ({ 0.7 * p.x, 0.7 * p.y, 0.7 * p.z });

    // 42 inner points come first, then 200 on the sphere at 42 to 241, then 29 copies from 242 on.
    // The lowest vertex must therefore be 42 and the highest below 242, as a copy may not replace
    // its original.
    const std::size_t firstOnSphere = points.size();
    const auto sphere = randomUnitVectors (200, 11);
    points.insert (points.end(), sphere.begin(), sphere.end());
    const std::size_t firstCopy = points.size();

    for (std::size_t i = 0; i < sphere.size(); i += 7)
        points.push_back (sphere[i]);

    const auto build = buildHullOf (points);
    const auto vertices = verticesOf (build.triangles);

    EXPECT_EQ (build.errorOutput, "");
    EXPECT_EQ (build.triangles.size(), 2 * sphere.size() - 4);
    EXPECT_EQ (*vertices.begin(), firstOnSphere);
    EXPECT_LT (*vertices.rbegin(), firstCopy);
    expectClosedConvexSurface (points, build.triangles);
}

TEST (ConvexHullBuilder, MeasurementGridsGiveCleanTriangulations)
{
    // Rounding puts points of these grids a hair outside faces whose plane they share, or
    // that run through them; none of that may produce a triangle that repeats a point or
    // names a repeated measurement.
    struct Case { int lowestElevation, elevationStep, azimuthStep; bool withRepeats; };
    // 27 does not divide 360, so the first grid closes each ring with a narrower gap of 9 degrees.
    // It has 11 rings of 14 points, 154 in all, and must give 304 triangles.
    const Case cases[] = { { -78, 16, 27, false }, { -70, 45, 54, true }, { -40, 40, 60, true }, { -70, 20, 18, true } };

    for (const auto& c : cases)
    {
        const auto points = elevationRings (c.lowestElevation, c.elevationStep, c.azimuthStep, c.withRepeats);
        const auto numDistinct = elevationRings (c.lowestElevation, c.elevationStep, c.azimuthStep, false).size();
        const auto build = buildHullOf (points);
        const auto what = "grid from " + std::to_string (c.lowestElevation) + " by " + std::to_string (c.elevationStep)
                        + ", azimuth step " + std::to_string (c.azimuthStep);

        EXPECT_EQ (build.errorOutput, "") << what;
        EXPECT_EQ (build.triangles.size(), 2 * numDistinct - 4) << what;

        const auto vertices = verticesOf (build.triangles);
        EXPECT_EQ (vertices.size(), numDistinct) << what;
        EXPECT_LT (*vertices.rbegin(), numDistinct) << what;
        expectClosedConvexSurface (points, build.triangles, 1.0e-9);
    }
}

TEST (ConvexHullBuilder, RoundingInFlatCloudsNeverRepeatsAPoint)
{
    // Points on a grid in a tilted plane or along a tilted line, some of them repeated: in
    // exact arithmetic every point lies in the plane (on the line) of the first corners, in
    // double precision they miss it by a rounding error. Beyond the four triangles of a
    // degenerate cloud, only the fix-up of a plane may name a point twice: point 0.
    std::mt19937 generator (7);
    // Whole eighths from -1 to 1: a remainder of 0 gives -1, 8 gives 0 and 16 gives 1.
    const auto gridValue = [&generator] { return (double) ((int) (generator() % 17) - 8) / 8.0; };

    for (int trial = 0; trial < 400; ++trial)
    {
        // Every fourth trial is a line, as v then follows u; the others fill the plane spanned by
        // (0.6, 0, -0.8) and the y axis.
        const bool onLine = trial % 4 == 3;
        const auto count = 5 + (std::size_t) (generator() % 6);
        Points points;

        while (points.size() < count)
        {
            if (! points.empty() && generator() % 4 == 0)
            {
                points.push_back (points[generator() % points.size()]);
                continue;
            }

            const auto u = gridValue(), v = onLine ? 0.7 * u : gridValue();
            points.push_back ({ 0.6 * u, v, -0.8 * u });
        }

        const auto build = buildHullOf (points);

        // Four triangles are the degenerate result, which may name other points twice, as the
        // three-point case above shows.
        if (build.triangles.size() <= 4)
            continue;

        for (const auto& t : build.triangles)
        {
            for (std::size_t k = 0; k < 3; ++k)
            {
                if (t[k] == t[(k + 1) % 3])
                {
                    ASSERT_EQ (t[k], 0u) << "trial " << trial;
                }
            }
        }
    }
}

TEST (ConvexHullBuilder, UnclosableHorizonIsReportedAndItsPointDropped)
{
    // A nearly flat cloud: by rounding, point 4 lies outside all four faces of the first
    // tetrahedron, which leaves no horizon to close.
    const Points points { { 0.48185062973920489, 0.94339329133886607, -0.64246750631894001 },
                          { -0.18454598512592951, 0.79708818204562415, 0.24606131350123939 },
                          { -0.29563075440206749, 0.74097559640383182, 0.39417433920275669 },
                          { -0.44754254678435273, -0.12730975191516303, 0.59672339571247035 },
                          { -0.11923767833829343, 0.86287295576301482, 0.1589835711177246 } };

    const auto build = buildHullOf (points);
    // With all four faces seen from the point, none is left to border on. The builder must write
    // one line, give up point 4 and keep the tetrahedron over points 0 to 3. The coordinates need
    // all their digits, because the effect hangs on rounding.
    EXPECT_EQ (build.errorOutput, "Failed to solve horizon edge.\n");
    EXPECT_EQ (build.triangles, (Triangles { { 0, 3, 2 }, { 2, 3, 1 }, { 3, 0, 1 }, { 0, 2, 1 } }));
}

TEST (ConvexHullBuilder, LatticeCubeKeepsOnlySurfacePointsInFacePlanes)
{
    // Exactly representable coordinates: many points lie exactly in face planes.
    Points points;

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                points.push_back ({ (double) i, (double) j, (double) k });

    const auto build = buildHullOf (points);
    EXPECT_EQ (build.errorOutput, "");
    expectClosedConvexSurface (points, build.triangles);

    // Of the 64 points only 8 are corners; those within edges and sides lie exactly in a face
    // plane and must not become vertices. Eight corners give 2 * 8 - 4 = 12 triangles, two per
    // side of the cube.
    for (auto v : verticesOf (build.triangles))
    {
        const auto& p = points[v];
        EXPECT_TRUE ((p.x == 0 || p.x == 3) && (p.y == 0 || p.y == 3) && (p.z == 0 || p.z == 3))
            << "point " << v << " is not a corner";
    }

    EXPECT_EQ (build.triangles.size(), 12u);
}

TEST (ConvexHullBuilder, CoplanarRingIsClosedThroughPointZero)
{
    const auto ring = ringOfTwelve();
    const auto build = buildHullOf (ring);

    EXPECT_EQ (build.errorOutput, "");
    // 12 cone sides cover one face of the flat cloud and 12 - 2 = 10 triangles the other, 22 in
    // all; a solid hull over 12 points would have 20.
    ASSERT_EQ (build.triangles.size(), 22u);
    EXPECT_EQ (verticesOf (build.triangles).size(), 12u);

    // Twelve cone sides over the ring edges, their apex renamed point 0; the two sides
    // beside point 0 name it twice.
    Triangles onRingPlane;

    for (const auto& t : build.triangles)
    {
        // For i = 0 the side is 0, 1, 0 and for i = 11 it is 0, 0, 11, the two without area. The
        // others wind against the remaining ten triangles, so the cyclic comparison keeps a side
        // 0, 2, 1 apart from a triangle 0, 1, 2.
        const bool isSide = [&]
        {
            for (std::uint64_t i = 0; i < 12; ++i)
                if (sameCycle (t, { 0, (i + 1) % 12, i }))
                    return true;

            return false;
        }();

        if (! isSide)
            onRingPlane.push_back (t);
    }

    ASSERT_EQ (onRingPlane.size(), 10u);

    // The other ten tile the dodecagon (area 3), all facing the same way.
    double area = 0.0;

    // The area is twelve slices of 0.5 * sin 30 degrees = 0.25 each. A triangle adds half the
    // length of its normal, which in this plane is its z.
    for (const auto& t : onRingPlane)
    {
        EXPECT_EQ (std::set<std::uint64_t> (t.begin(), t.end()).size(), 3u);
        const auto normalZ = rightHandNormal (ring, t).z;
        EXPECT_GT (normalZ, 0.0);
        area += 0.5 * normalZ;
    }

    EXPECT_NEAR (area, 3.0, 1.0e-12);
}

TEST (ConvexHullBuilder, ToleranceIgnoresPointsCloseToAFace)
{
    // An octahedron and a point 0.017 outside its face x + y + z = 1, extreme in no axis.
    const auto near = 1.0 / 3.0 + 0.01;
    // The last point has a coordinate sum of 1.03, so its distance from the face is 0.03 / sqrt 3
    // = 0.0173. A factor of 0 makes it the seventh vertex, 0.1 drops it, and NaN must act like 0.
    const Points points { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 },
                          { near, near, near } };

    const auto exact = verticesOf (buildHullOf (points, 0.0).triangles);
    const auto tolerant = verticesOf (buildHullOf (points, 0.1).triangles);
    const auto withBadFactor = verticesOf (buildHullOf (points, std::numeric_limits<double>::quiet_NaN()).triangles);

    EXPECT_EQ (exact.size(), 7u);
    EXPECT_EQ (tolerant.size(), 6u);
    EXPECT_EQ (tolerant.count (6), 0u);
    EXPECT_EQ (withBadFactor, exact);
}

TEST (ConvexHullBuilder, NonFinitePointsAreLeftOut)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    const auto withBadPoints = [&] (const Points& clean, std::vector<std::size_t>& goodIndices)
    {
        Points points;
        goodIndices.clear();

        // A bad point goes in before every fifth clean one, by turns with a NaN and with a
        // negative infinity. goodIndices holds the new place of each clean point: 0 moves to 1,
        // and 5 to 7.
        for (std::size_t i = 0; i < clean.size(); ++i)
        {
            if (i % 5 == 0)
                points.push_back ({ i % 2 == 0 ? nan : 0.0, 0.0, i % 2 == 0 ? 0.0 : -inf });

            goodIndices.push_back (points.size());
            points.push_back (clean[i]);
        }

        return points;
    };

    for (const auto& clean : { randomUnitVectors (100, 23), ringOfTwelve() })
    {
        std::vector<std::size_t> goodIndices;
        const auto points = withBadPoints (clean, goodIndices);
        const auto build = buildHullOf (points);

        auto expected = buildHullOf (clean).triangles;

        // The clean hull with its indices moved must match exactly. For the ring this also means
        // that the flat cloud is closed through the first finite point, here index 1, and not
        // through index 0.
        for (auto& t : expected)
            for (auto& index : t)
                index = goodIndices[index];

        EXPECT_EQ (build.triangles, expected);
        EXPECT_EQ (build.errorOutput, "");
    }

    // Without one finite point the result is empty, not the four triangles that a single point
    // gives.
    EXPECT_TRUE (buildHullOf (Points (7, HullPoint { nan, nan, nan })).triangles.empty());
    EXPECT_TRUE (buildHullOf ({ { inf, 0, 0 }, { 0, -inf, 0 } }).triangles.empty());
}

TEST (ConvexHullBuilder, HostileCloudsStayInBounds)
{
    std::mt19937 generator (99);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    // Products of such sizes leave the range of double: 1e300 squared overflows, 1e-300 squared
    // becomes 0, and 1e150 overflows in a product of three.
    const double magnitudes[] = { 1.0e-300, 1.0e-12, 1.0, 1.0e150, 1.0e300 };

    for (int trial = 0; trial < 40; ++trial)
    {
        Points points;
        const auto count = (std::size_t) (5 + trial * 7);
        const auto magnitude = magnitudes[trial % 5];

        for (std::size_t i = 0; i < count; ++i)
        {
            // Shape and magnitude cycle with 4 and 5, so 20 trials go through all pairs and 40 do
            // so twice, with counts from 5 to 278. The shapes are a full cloud, a nearly flat one,
            // a flat lattice and a cloud of at most six distinct points; the second and third
            // ignore the magnitude.
            switch (trial % 4)
            {
                case 0:  points.push_back ({ magnitude * uniform (generator), magnitude * uniform (generator), magnitude * uniform (generator) }); break;
                case 1:  points.push_back ({ uniform (generator), uniform (generator), 1.0e-15 * uniform (generator) }); break;
                case 2:  points.push_back ({ std::round (4 * uniform (generator)), std::round (4 * uniform (generator)), 0.0 }); break;
                default: points.push_back ({ magnitude * (double) (i % 3), uniform (generator) > 0 ? magnitude : -magnitude, 0.0 }); break;
            }
        }

        ConvexHullBuilder builder;
        testing::internal::CaptureStderr();
        builder.buildHull (points.data(), points.size(), 0.0);
        // Messages are allowed here and thrown away; the test asks only that it ends and that
        // every index lies within the cloud.
        testing::internal::GetCapturedStderr();

        for (auto index : builder.hullTriangles().indices)
            ASSERT_LT (index, points.size()) << "trial " << trial;
    }
}
