#pragma once
// The MUF products of a path, computed: the LUF and MUF of the whole path for every UTC hour, and the F2 MUF,
// F2 height and E MUF at every hop for one chosen time.
#include <array>
#include <vector>

#include "geo/coordinates.h"
#include "geo/great_circle.h"
#include "hopwise/bounds.h"
#include "hopwise/values.h"

namespace hopwise {

// The hourly LUF and MUF of the whole path, indexed by the UTC hour 0..24 (0..23 used).
struct HourlyMufTable {
  std::array<float, 25> mufMhz{};
  std::array<float, 25> lufMhz{};
};

// What the layer models read for the MUF products.
struct MufPathInputs {
  GeoPoint transmitter;          // start of the points along the path
  PathGeometry path;             // bearing, distance, hop plan, F2 height base and declination
  float fractionalMonth = 0.0f;  // month + day / 31
  float sunspotNumber = 0.0f;
  float frequencyMhz = 0.0f;  // passed on to the layer models; the MUFs do not depend on it
};

// LUF and MUF (MHz) of the whole path for the UTC hours 0..23, at the elevation of the minimum-hop F mode: the
// MUF is the lowest F2 MUF over the F-hop midpoints, capped at 100; the LUF is the highest E MUF over the points a
// quarter hop before and after each midpoint, 0 when there is none. Entry 24 stays 0. Hop counts beyond
// api::kMostListedHops are taken as that many hops.
[[nodiscard]] HourlyMufTable ComputeHourlyMufTable(const MufPathInputs& in);

// One line of the per-hop listing: the library's own value.
using HopMufRow = api::HopMuf;

struct HopMufListing {
  float hopArcDeg = 0.0f;    // distance / (hops * 111.111)
  float hopLengthKm = 0.0f;  // distance / hops
  std::vector<HopMufRow> rows;
};

// F2 MUF, F2 height (km) and E MUF (MHz) at the midpoint of every hop when the path (a great circle, 40074 km
// at most) is flown in `hopCount` hops (a fractional count lists its whole hops) at `elevationDeg`, for `timeUtc`
// hours. A count of 0 or less lists nothing and leaves the hop arc and length at 0; a count beyond
// api::kMostListedHops counts as that many hops.
[[nodiscard]] HopMufListing ComputeHopMufs(const MufPathInputs& in, float hopCount, float elevationDeg, float timeUtc);

}  // namespace hopwise
