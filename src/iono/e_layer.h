#pragma once

// E-layer model at a control point and the two E-layer searches made at the ends of a path.

#include "geo/coordinates.h"

namespace hopwise {

// Elevation returned by FindEPenetration when the E layer is not penetrated within 1000 km.
inline constexpr float kNoPenetrationDeg = 100.0f;
// Ratio f / E MUF returned when the E layer has no critical frequency (its MUF is 0 or below):
// every ray passes through it.
inline constexpr float kNoELayerRatio = 999.0f;

// What the E model finds at a point.
struct ELayerResult {
  float foEMhz = 0.0f;     // E-layer critical frequency
  float eMufMhz = 0.0f;    // E-layer MUF for the elevation angle
  float ratio = 0.0f;      // operating frequency / E MUF
  float zenithDeg = 0.0f;  // solar zenith angle, 0..180
};

// E-layer critical frequency in MHz for a solar zenith angle (degrees) and sunspot number:
// a * cos(chi)^0.3 up to 85 degrees, a * (chi - 80)^-0.5 beyond (a step at 85), with
// a = 3.35 + 0.00536 R. A negative cosine (an angle outside 0..180) gives 0.
[[nodiscard]] float ECriticalFrequency(float zenithDeg, float sunspotNumber);

// foE, E MUF (foE times the secant at 115 km for elevationDeg), the ratio f / E MUF and the
// zenith angle at a point (latitude north, longitude west positive) for a UT hour. A negative
// hour is raised by 24, and the caller's variable keeps the raised hour.
[[nodiscard]] ELayerResult ELayerAtPoint(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                         float elevationDeg, float frequencyMhz);

// ELayerAtPoint in parts, for callers that share the first among the modes and frequencies of one path and time:
// EAtPoint fills the zenith angle and foE (raising a negative hour as ELayerAtPoint does), ESecant is the secant at
// 115 km for an elevation, and CompleteEForMode fills the E MUF and the ratio from them.
[[nodiscard]] ELayerResult EAtPoint(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber);
// EAtPoint with the sine and cosine of the point's latitude and of the declination given (SineCosineOfDeg).
[[nodiscard]] ELayerResult EAtPointOfTrig(float& hourUtc, GeoPoint point, SineCosine latitude, SineCosine declination,
                                          float sunspotNumber);
// EAtPointOfTrig in its two steps, for a caller that keeps the zenith angles of its points: the hour raised by 24
// when negative, then the zenith angle and foE from the zenith angle the point has at that hour
// (SolarZenithAngleOfTrig).
void RaiseNegativeHour(float& hourUtc);
[[nodiscard]] ELayerResult EOfZenith(float zenithDeg, float sunspotNumber);
[[nodiscard]] float ESecant(float elevationDeg);
void CompleteEForMode(float secant, float frequencyMhz, ELayerResult& r);

// Critical angle in degrees of the E layer, arcsin(foE / f), 90 when foE is f or more. For a
// frequency of 0 or below there is none: the previous angle comes back unchanged.
[[nodiscard]] float ECriticalAngle(float frequencyMhz, float foEMhz, float previousAngleDeg);

// Where a ray from one end of the path gets through the E layer within 1000 km of that end.
struct EPenetration {
  float elevationDeg = kNoPenetrationDeg;  // kNoPenetrationDeg when not penetrated
  float penetrationKm = 0.0f;              // ground distance from the end of the last point tried
  GeoPoint point;                          // last point tried, and the layer found there
  float foEMhz = 0.0f;
  float ratio = 0.0f;
  float zenithDeg = 0.0f;
};

// Searches from 1000 km down to 100 km from the end (100 km steps above 500 km, then 50 km) for
// the first point whose E ratio is above 0.95, with the elevation that meets the layer there;
// the hour is raised as by ELayerAtPoint. Ends with kNoPenetrationDeg at 100 km when none is.
[[nodiscard]] EPenetration FindEPenetration(float bearingDeg, float& hourUtc, float frequencyMhz, float sunspotNumber,
                                            float declinationDeg, GeoPoint end);

// Skew angle of one end of the path and what its search left.
struct SkewResult {
  float skewDeg = 0.0f;         // 0..40
  float foEMhz = 0.0f;          // foE over the end point from the last angle tried
  bool layerEvaluated = false;  // false when chi0 left the search out
};

// Skew angle in degrees at an end whose penetration zenith angle is chi0: 0 when chi0 is
// outside 75..105 degrees (no E-layer evaluation); otherwise the first of 0, 5, ..., 40 at which
// the E ratio over the end point reaches 0.95, or 40 when none does. The hour is raised as by
// ELayerAtPoint.
[[nodiscard]] SkewResult SkewAngle(float& hourUtc, float frequencyMhz, float sunspotNumber, float declinationDeg,
                                   GeoPoint end, float chi0Deg);

}  // namespace hopwise
