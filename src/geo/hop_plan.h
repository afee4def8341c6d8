#pragma once

#include <string_view>

#include "geo/great_circle.h"

namespace hopwise {

// The F-hop plan: from path.distanceKm and centralAngleDeg, the F2 height base (275 + R/2 km),
// the declination, the threshold (5 deg below 1000 km, else 1) and the fewest hops of at most
// 4000 km reaching it, with their length, arc, elevation and the highest-order arc and elevation.
// The long path sets the angle to distance / 111.1. A distance of 0 or less plans 1 hop, a
// non-finite distance or angle counts as 0, and the search gives up at 1000 hops.
[[nodiscard]] PathGeometry PlanPathHops(PathGeometry path, PathDirection direction, float sunspotNumber,
                                        float fractionalMonth);
// The same plan with the date's declination given (SolarDeclination of the fractional month), for the many paths
// of one date.
[[nodiscard]] PathGeometry PlanPathHopsOfDeclination(PathGeometry path, PathDirection direction, float sunspotNumber,
                                                     float declinationDeg);

// Ground length (whole km, halves to even) of one R hop, from the top of the E layer
// (115 km) up to the F2 layer and back, leaving at `angleDeg`: the longest arc in 100 km
// steps from 3000 km down whose elevation is above the angle, 100 km when none is.
[[nodiscard]] int RHopLength(float sunspotNumber, float angleDeg);

}  // namespace hopwise
