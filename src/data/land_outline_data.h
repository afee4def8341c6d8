#pragma once

// The coastlines of the world: the rings of the land polygons of Natural Earth's 1:110m land, points in
// hundredths of a degree (longitude EAST positive here, latitude north positive), each ring closed implicitly
// (its last point joins its first). Islands are rings of their own; lakes and inland seas are rings inside a
// land ring, so the even-odd rule over all rings tells land from water. Rings that cross the 180th meridian are
// cut there into rings on either side, closed along the meridian; Antarctica's ring is closed along the south
// pole.

#include <cstdint>
#include <span>

namespace hopwise {

struct LandPoint {
  std::int16_t longitudeEastCentideg = 0;
  std::int16_t latitudeCentideg = 0;
};

// All points, ring after ring.
[[nodiscard]] std::span<const LandPoint> LandOutlinePoints();
// The end (one past the last point) of every ring in LandOutlinePoints, in order.
[[nodiscard]] std::span<const std::uint16_t> LandRingEnds();

}  // namespace hopwise
