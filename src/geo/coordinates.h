#pragma once

// Positions and angles of the geometry and sun models.
//
// Sign convention, used by every function of geo/:
//   latitude  in decimal degrees, north positive, south negative;
//   longitude in decimal degrees, WEST positive, east negative.
// Every angle crossing an interface is in degrees; radians live only in locals named ...Rad.
// The degree/radian factors keep the program's own seven-digit literals so that results
// match the reference figures digit for digit.
#include "hopwise/bounds.h"

namespace hopwise {

constexpr float kDegToRad = 0.01745329f;  // radians per degree
constexpr float kRadToDeg = 57.2958f;     // degrees per radian

// The Earth as the path figures measure it.
inline constexpr float kEarthRadiusKm = 6367.0f;
inline constexpr float kEarthCircumferenceKm = 40074.0f;  // a great circle: the long path is this less the short one
inline constexpr float kKmPerDegree = 111.1f;             // path distance per degree of central angle
inline constexpr float kHopKmPerDegree = 111.111f;        // ground distance per degree of hops and control points

// A place on the Earth's surface.
struct GeoPoint {
  float latitudeDeg = 0.0f;   // north positive
  float longitudeDeg = 0.0f;  // west positive
};

// The ranges of a position (api::kMostLatitudeDeg, api::kMostLongitudeDeg). Anything else, NaN included, is no
// place on the Earth and is refused wherever a position comes in.

[[nodiscard]] constexpr bool IsLatitude(float latitudeDeg) {
  return latitudeDeg >= -api::kMostLatitudeDeg && latitudeDeg <= api::kMostLatitudeDeg;
}
[[nodiscard]] constexpr bool IsLongitude(float longitudeDeg) {
  return longitudeDeg >= -api::kMostLongitudeDeg && longitudeDeg <= api::kMostLongitudeDeg;
}

// The sine and cosine of an angle in degrees, taken of angle * kDegToRad as every formula of the models takes them:
// a formula handed the pair gives what it gives when it works them out itself.
struct SineCosine {
  float sine = 0.0f;
  float cosine = 1.0f;
};
[[nodiscard]] SineCosine SineCosineOfDeg(float angleDeg);

// Arc cosine in radians (0..3.141592) that accepts any argument: 1 or more gives 0,
// -1 or less gives 3.141592, otherwise 1.570796 - atan(x / sqrt(1 - x*x)).
// A NaN argument gives NaN.
[[nodiscard]] float ClampedArcCos(float x);

}  // namespace hopwise
