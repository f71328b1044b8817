#pragma once

#include "HullHalfEdge.h"
#include "HullPoint.h"

#include <cstdint>
#include <memory>
#include <vector>

using HullIndexList = std::vector<std::uint64_t>;

/** A triangular face of the hull mesh with its outward plane and the input points that
    still lie outside it.

    The plane is kept unnormalised: the signed distance n . q + offset is only ever
    compared with 0 or with a tolerance scaled by normalLengthSquared.
*/
struct HullFace
{
    std::uint64_t halfEdge = hullNoIndex;   // hullNoIndex marks a disabled face
    HullPoint normal { 0.0, 0.0, 0.0 };
    double offset = 0.0;
    double normalLengthSquared = 0.0;
    double farthestDistance = 0.0;
    std::uint64_t farthestPoint = 0;
    std::uint64_t visitedOnStep = 0;
    std::uint8_t flags = 0;
    std::unique_ptr<HullIndexList> outsidePoints;

    bool isDisabled() const noexcept            { return halfEdge == hullNoIndex; }

    bool isVisible() const noexcept             { return (flags & visibleFlag) != 0; }
    void setVisible (bool shouldBeVisible) noexcept  { setFlag (visibleFlag, shouldBeVisible); }

    bool isQueued() const noexcept              { return (flags & queuedFlag) != 0; }
    void setQueued (bool shouldBeQueued) noexcept    { setFlag (queuedFlag, shouldBeQueued); }

    /** Horizon marks for the face's three half-edges, position 0 being `halfEdge`. */
    bool isOnHorizon (int position) const noexcept  { return (flags & horizonFlag (position)) != 0; }
    void markOnHorizon (int position) noexcept      { flags = (std::uint8_t) (flags | horizonFlag (position)); }
    void clearHorizonMask() noexcept                { flags = (std::uint8_t) (flags & ~horizonMask); }

    bool hasOutsidePoints() const noexcept      { return outsidePoints != nullptr && ! outsidePoints->empty(); }

private:
    static constexpr std::uint8_t visibleFlag = 1u << 0;
    static constexpr std::uint8_t queuedFlag  = 1u << 1;
    static constexpr std::uint8_t horizonMask = 7u << 2;

    static constexpr std::uint8_t horizonFlag (int position) noexcept  { return (std::uint8_t) (1u << (2 + position)); }

    void setFlag (std::uint8_t flag, bool on) noexcept
    {
        flags = (std::uint8_t) (on ? (flags | flag) : (flags & ~flag));
    }
};
