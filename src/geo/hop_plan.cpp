/*
 * Splits a radio path into the fewest equal hops that are short enough and leave steeply enough,
 * and sizes a single hop between the E and F2 layers. PlanPathHops turns the date into a
 * declination and hands over to PlanPathHopsOfDeclination, which works on its own copy of the path
 * and returns it. That path must already hold distance and central angle. RHopLength stands apart,
 * sharing only the F2 height and HopElevationAngle.
 */
#include "geo/hop_plan.h"

#include <cmath>

#include "geo/sun_position.h"

namespace hopwise {

namespace {

constexpr float kF2HeightBaseKm = 275.0f;  // plus half the sunspot number
constexpr float kELayerHeightKm = 115.0f;
constexpr float kShortPathLimitKm = 1000.0f;
constexpr float kShortPathMinElevationDeg = 5.0f;
constexpr float kMinElevationDeg = 1.0f;
constexpr float kMaxFHopLengthKm = 4000.0f;
// Bounds the search: with the F2 height base at or below the ground no count reaches the threshold.
constexpr int kMaxPlannedHops = 1000;
// Added to plans of more than 4 hops: 5 hops make the highest order 8.
constexpr int kHighestOrderExtraHops = 3;
constexpr int kHighestOrderFewHopsLimit = 4;
constexpr float kHighestOrderFewHopsDivisor = 6.0f;
constexpr float kRHopLongestKm = 3000.0f;
constexpr float kRHopShortestKm = 100.0f;
constexpr float kRHopStepKm = 100.0f;
// km per degree of arc at the height of the E layer
constexpr float kELayerKmPerDegree = (kELayerHeightKm + kEarthRadiusKm) * 6.283184f / 360.0f;

[[nodiscard]] float F2HeightBase(float sunspotNumber) { return kF2HeightBaseKm + sunspotNumber / 2.0f; }

}  // namespace

PathGeometry PlanPathHops(PathGeometry path, PathDirection direction, float sunspotNumber, float fractionalMonth) {
  return PlanPathHopsOfDeclination(path, direction, sunspotNumber, SolarDeclination(fractionalMonth));
}

PathGeometry PlanPathHopsOfDeclination(PathGeometry path, PathDirection direction, float sunspotNumber,
                                       float declinationDeg) {
  const bool longPath = direction == PathDirection::kLong;
  // Zeroed before distanceKm is copied, so that neither NaN nor infinity reaches the divisions
  // below.
  if (!std::isfinite(path.distanceKm)) {
    path.distanceKm = 0.0f;
  }
  if (!std::isfinite(path.centralAngleDeg)) {
    path.centralAngleDeg = 0.0f;
  }
  const float distanceKm = path.distanceKm;

  path.f2HeightBaseKm = F2HeightBase(sunspotNumber);
  // Only carried along in the result: the hop search does not read it.
  path.declinationDeg = declinationDeg;
  path.minElevationThresholdDeg = distanceKm < kShortPathLimitKm ? kShortPathMinElevationDeg : kMinElevationDeg;
  const float ratio = kEarthRadiusKm / (path.f2HeightBaseKm + kEarthRadiusKm);

  // A path of no length (or a negative one typed in) would never reach the threshold.
  const int lastHops = distanceKm > 0.0f ? kMaxPlannedHops : 1;
  int hops = 0;
  for (;;) {
    ++hops;
    const float hopsF = static_cast<float>(hops);
    path.hopLengthKm = distanceKm / hopsF;
    // At 9000 km, 1 and 2 hops (9000 and 4500 km) are skipped and 3 hops of 3000 km are the first
    // tested for elevation. The last count goes on even when too long, so that arc and elevation
    // get filled in.
    if (path.hopLengthKm > kMaxFHopLengthKm && hops < lastHops) {
      continue;
    }
    if (longPath) {
      path.centralAngleDeg = distanceKm / kKmPerDegree;
    }
    path.hopArcDeg = path.centralAngleDeg / hopsF;
    path.minHopElevationDeg = HopElevationAngle(path.hopArcDeg / 2.0f, ratio);
    // More hops mean shorter arcs and steeper angles, so the first count to pass is the fewest. A
    // NaN elevation never passes and runs to the limit.
    if (path.minHopElevationDeg >= path.minElevationThresholdDeg || hops >= lastHops) {
      break;
    }
  }
  path.minFHops = static_cast<float>(hops);

  // For 4 hops or fewer the highest order is 6 hops, not hops + 3.
  path.highestOrderArcDeg = hops > kHighestOrderFewHopsLimit
                                ? path.centralAngleDeg / static_cast<float>(hops + kHighestOrderExtraHops)
                                : path.centralAngleDeg / kHighestOrderFewHopsDivisor;
  path.highestOrderElevationDeg = HopElevationAngle(path.highestOrderArcDeg / 2.0f, ratio);
  return path;
}

int RHopLength(float sunspotNumber, float angleDeg) {
  // The ray starts at the E layer, not the ground: sunspot number 100 puts F2 at 325 km, 210 km
  // above the start.
  const float ratio = (kEarthRadiusKm + kELayerHeightKm) /
                      ((F2HeightBase(sunspotNumber) - kELayerHeightKm) + (kEarthRadiusKm + kELayerHeightKm));
  float arcDeg = kRHopShortestKm / kELayerKmPerDegree;
  for (float groundKm = kRHopLongestKm; groundKm >= kRHopShortestKm; groundKm -= kRHopStepKm) {
    arcDeg = groundKm / kELayerKmPerDegree;
    // Negated so that a NaN angle also stops, at the first and longest arc.
    if (!(angleDeg >= HopElevationAngle(arcDeg, ratio))) {
      break;
    }
  }
  // The loop's arc is half the hop, hence the doubling.
  return static_cast<int>(std::nearbyint(arcDeg * 2.0f * kHopKmPerDegree));
}

}  // namespace hopwise
