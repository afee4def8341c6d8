#pragma once

#include <array>
#include <string_view>

#include "geo/coordinates.h"
#include "hopwise/values.h"

namespace hopwise {

// Which way round the great circle the path goes: the library's own value.
using api::PathDirection;

// The geometry of the radio path and its hop plan. The first four fields come from the
// great-circle computation, the rest from PlanPathHops.
struct PathGeometry {
  float centralAngleDeg = 0.0f;           // arc of the path; on a long path PlanPathHops sets distance / 111.1
  float distanceKm = 0.0f;                // short path, or 40074 minus it on the long path
  float txBearingDeg = 0.0f;              // at the transmitter towards the receiver, 0..360
  float rxBearingDeg = 0.0f;              // at the receiver towards the transmitter, 0..360
  float minElevationThresholdDeg = 0.0f;  // 5 below 1000 km, else 1
  float minFHops = 0.0f;                  // minimum number of F hops (a whole count)
  float hopLengthKm = 0.0f;               // distance / minFHops
  float hopArcDeg = 0.0f;                 // central angle / minFHops
  float minHopElevationDeg = 0.0f;        // elevation of the minimum-hop F mode
  float highestOrderArcDeg = 0.0f;        // hop arc of the highest-order mode considered
  float highestOrderElevationDeg = 0.0f;  // its elevation: the default maximum elevation angle
  float f2HeightBaseKm = 0.0f;            // 275 + sunspot number / 2
  float declinationDeg = 0.0f;            // solar declination of the prediction date
};

// One great-circle computation from point 1 towards point 2.
struct GreatCircleResult {
  float centralAngleDeg = 0.0f;
  float distanceKm = 0.0f;
  float bearingDeg = 0.0f;  // at point 1, 0..360
};

// Central angle (deg), distance (km, 111.1 km per degree) and initial bearing at `from`
// (deg, 0..360) of the great circle to `to`. The long path has distance 40074 - d, bearing turned by 180, the angle
// left short. Where the bearing formula has no answer: coincident or antipodal points 0, from the north pole 180, from
// the south pole 0 (each still turned on the long path); so do ends whose cosine of the central angle rounds to +1.
// Ends merely close to antipodal keep the formula's bearing, even where that cosine rounds to -1.
[[nodiscard]] GreatCircleResult GreatCirclePath(GeoPoint from, GeoPoint to, PathDirection direction);

// The path fields of PathGeometry: GreatCirclePath transmitter to receiver (angle, distance,
// transmitter bearing), then receiver to transmitter (receiver bearing). Hop-plan fields
// are left at zero for PlanPathHops.
[[nodiscard]] PathGeometry PathGeometryBetween(GeoPoint transmitter, GeoPoint receiver, PathDirection direction);

// A point with the sine and cosine of its latitude (SineCosineOfDeg of it), for the formulas that want them.
struct PointTrig {
  GeoPoint point;
  SineCosine latitude;
};
[[nodiscard]] PointTrig PointTrigOf(GeoPoint point);

// PathGeometryBetween with the ends' latitude trigonometry given (PointTrigOf), bit for bit: for the many paths
// of a map, whose transmitter stays and whose receivers come a row of one latitude at a time.
[[nodiscard]] PathGeometry PathGeometryOfTrig(const PointTrig& transmitter, const PointTrig& receiver,
                                              PathDirection direction);

// The point `arcDeg` degrees of arc (0 to below 360) from `start` along the initial bearing
// `bearingDeg`; arcs above 180 are walked backwards on the complement, an arc of 0 is the start.
// Longitude in -180..180 (exactly +-180 stays). A point at a pole keeps the start longitude;
// from a start at a pole the bearing counts as from just off it (180 from the north pole and
// 0 from the south pole keep the start meridian).
[[nodiscard]] GeoPoint PointAlongPath(float arcDeg, float bearingDeg, GeoPoint start);

// The points of one great circle from `start` on the initial bearing `bearingDeg`: PointAt(arc) is
// PointAlongPath(arc, bearingDeg, start), bit for bit, with the trigonometry of the start latitude and of the
// bearing (and its reverse) worked out once for the many points of a path.
// A point of a walk with the sine and cosine of its latitude (worked out on the way).
using WalkedPoint = PointTrig;

class GreatCircleWalk {
 public:
  GreatCircleWalk(GeoPoint start, float bearingDeg);
  // The same walk from a start whose latitude trigonometry is known (PointTrigOf).
  [[nodiscard]] static GreatCircleWalk OfTrig(const PointTrig& start, float bearingDeg);
  [[nodiscard]] GeoPoint PointAt(float arcDeg) const { return WalkedPointAt(arcDeg).point; }
  [[nodiscard]] WalkedPoint WalkedPointAt(float arcDeg) const;
  // WalkedPointAt of N arcs (2 to 4), bit for bit, worked out side by side (faster than one after the other).
  template <std::size_t N>
  [[nodiscard]] std::array<WalkedPoint, N> WalkedPointsAt(const std::array<float, N>& arcsDeg) const;
  [[nodiscard]] GeoPoint Start() const { return start_; }
  [[nodiscard]] float BearingDeg() const { return bearingDeg_; }

 private:
  GreatCircleWalk(const PointTrig& start, float bearingDeg);

  GeoPoint start_;
  float bearingDeg_;
  float reverseBearingDeg_;
  float sinLat0_ = 0.0f;
  float cosLat0_ = 0.0f;
  float cosBearing_ = 0.0f;
  float cosReverseBearing_ = 0.0f;
};

// Elevation angle (deg) of a hop whose half arc along the ground is `halfArcDeg` degrees,
// where `radiusRatio` is the radius where the ray starts over the radius of the reflecting
// layer: atan((cos(halfArc) - ratio) / sin(halfArc)). A zero half arc gives 90 (or -90
// when the ratio is above 1) instead of dividing by zero.
[[nodiscard]] float HopElevationAngle(float halfArcDeg, float radiusRatio);

}  // namespace hopwise
