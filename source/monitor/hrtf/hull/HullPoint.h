#pragma once

/** A point (or a direction vector) of the hull builder, in double precision. */
struct HullPoint
{
    double x, y, z;
};
