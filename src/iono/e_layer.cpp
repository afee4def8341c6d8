/*
 * Turns the sun's zenith angle at a point into an E-layer critical frequency, then multiplies it
 * by a secant for the ray's elevation to get the MUF and the ratio f / MUF. The first half does
 * not depend on elevation or frequency, so a caller can keep it and repeat only the second. The
 * two searches at the end run this whole chain at each step until the ratio meets their 0.95 limit
 * or their range runs out. The hour travels by reference, so a raised hour stays raised for later
 * calls.
 */
#include "iono/e_layer.h"

#include <cmath>

#include "geo/float_math.h"
#include "geo/great_circle.h"
#include "geo/sun_position.h"

namespace hopwise {

namespace {

constexpr float kFoEBaseMhz = 3.35f;
constexpr float kFoEPerSunspotMhz = 0.00536f;
constexpr float kFoEStepZenithDeg = 85.0f;
constexpr float kFoENightZenithOffsetDeg = 80.0f;
constexpr float kFoEDayExponent = 0.3f;
constexpr float kFoENightExponent = -0.5f;
// (6367 / (6367 + 115))^2, the E layer at 115 km over an Earth of 6367 km.
constexpr float kLayerRadiusRatioSquared = 0.965f;
constexpr float kRightAngleDeg = 90.0f;
constexpr float kHoursPerDay = 24.0f;

// 6367 / (6367 + 115): ground radius over E-layer radius.
constexpr float kELayerRadiusRatio = 0.9822586f;
constexpr float kSearchStartKm = 1000.0f;
constexpr float kSearchEndKm = 100.0f;
constexpr float kCoarseStepLimitKm = 500.0f;
constexpr float kCoarseStepKm = 100.0f;
constexpr float kFineStepKm = 50.0f;
constexpr float kSteepestSearchDeg = 50.0f;
constexpr float kPenetrationRatio = 0.95f;

constexpr float kSkewZenithLowDeg = 75.0f;
constexpr float kSkewZenithHighDeg = 105.0f;
constexpr float kSkewStepDeg = 5.0f;
// The last angle from which another 5 degree step is taken, so the search can reach 40.
constexpr float kSkewLastStartDeg = 35.0f;

}  // namespace

float ECriticalFrequency(float zenithDeg, float sunspotNumber) {
  const float a = kFoEBaseMhz + kFoEPerSunspotMhz * sunspotNumber;
  // Beyond 85 degrees the difference from 80 stays above 5, so the root never gets zero or a
  // negative number. With R = 100, a is 3.886 and a zenith angle of 105 gives 3.886 / sqrt(25) =
  // 0.777 MHz.
  if (zenithDeg > kFoEStepZenithDeg) {
    static_assert(kFoENightExponent == -0.5f);
    return a * math::ReciprocalSquareRootPower(zenithDeg - kFoENightZenithOffsetDeg);
  }
  const float c = math::Cos(zenithDeg * kDegToRad);
  static_assert(kFoEDayExponent == 0.3f);
  return c > 0.0f ? a * math::PowerThreeTenths(c) : 0.0f;
}

ELayerResult ELayerAtPoint(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                           float elevationDeg, float frequencyMhz) {
  ELayerResult r = EAtPoint(hourUtc, point, declinationDeg, sunspotNumber);
  CompleteEForMode(ESecant(elevationDeg), frequencyMhz, r);
  return r;
}

ELayerResult EAtPoint(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber) {
  return EAtPointOfTrig(hourUtc, point, SineCosineOfDeg(point.latitudeDeg), SineCosineOfDeg(declinationDeg),
                        sunspotNumber);
}

ELayerResult EAtPointOfTrig(float& hourUtc, GeoPoint point, SineCosine latitude, SineCosine declination,
                            float sunspotNumber) {
  RaiseNegativeHour(hourUtc);
  return EOfZenith(SolarZenithAngleOfTrig(hourUtc, latitude, point.longitudeDeg, declination), sunspotNumber);
}

void RaiseNegativeHour(float& hourUtc) {
  // Adds a single day: -2 becomes 22, but -30 becomes only -6.
  if (hourUtc < 0.0f) hourUtc += kHoursPerDay;
}

ELayerResult EOfZenith(float zenithDeg, float sunspotNumber) {
  // The MUF and ratio stay at 0 until CompleteEForMode fills them.
  ELayerResult r;
  r.zenithDeg = zenithDeg;
  r.foEMhz = ECriticalFrequency(zenithDeg, sunspotNumber);
  return r;
}

float ESecant(float elevationDeg) {
  const float c = math::Cos(elevationDeg * kDegToRad);
  // The root's argument is smallest at elevation 0, where 1 - 0.965 = 0.035 gives a secant of
  // about 5.35; straight up it is 1.
  return math::ReciprocalSquareRootPower(1.0f - kLayerRadiusRatioSquared * (c * c));
}

void CompleteEForMode(float secant, float frequencyMhz, ELayerResult& r) {
  r.eMufMhz = r.foEMhz * secant;
  r.ratio = r.eMufMhz > 0.0f ? frequencyMhz / r.eMufMhz : kNoELayerRatio;
}

float ECriticalAngle(float frequencyMhz, float foEMhz, float previousAngleDeg) {
  // The negated test also sends a NaN frequency this way.
  if (!(frequencyMhz > 0.0f)) {
    return previousAngleDeg;
  }
  return kRightAngleDeg - ClampedArcCos(foEMhz / frequencyMhz) * kRadToDeg;
}

EPenetration FindEPenetration(float bearingDeg, float& hourUtc, float frequencyMhz, float sunspotNumber,
                              float declinationDeg, GeoPoint end) {
  EPenetration result;
  const GreatCircleWalk path(end, bearingDeg);
  float distanceKm = kSearchStartKm;
  for (;;) {
    result.penetrationKm = distanceKm;
    const float arcDeg = distanceKm / kHopKmPerDegree;
    const float elevationDeg = HopElevationAngle(arcDeg, kELayerRadiusRatio);
    if (elevationDeg > kSteepestSearchDeg) {
      // On this exit penetrationKm is already the new distance, while the point and layer values
      // are still those of the previous step.
      result.elevationDeg = kNoPenetrationDeg;
      return result;
    }
    result.point = path.PointAt(arcDeg);
    const ELayerResult layer =
        ELayerAtPoint(hourUtc, result.point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
    result.foEMhz = layer.foEMhz;
    result.ratio = layer.ratio;
    result.zenithDeg = layer.zenithDeg;
    if (layer.ratio > kPenetrationRatio) {
      result.elevationDeg = elevationDeg;
      return result;
    }
    if (distanceKm <= kSearchEndKm) {
      result.elevationDeg = kNoPenetrationDeg;
      return result;
    }
    // Visits 1000, 900, ... 500, then 450, 400, ... 100.
    distanceKm = distanceKm > kCoarseStepLimitKm ? distanceKm - kCoarseStepKm : distanceKm - kFineStepKm;
  }
}

SkewResult SkewAngle(float& hourUtc, float frequencyMhz, float sunspotNumber, float declinationDeg, GeoPoint end,
                     float chi0Deg) {
  SkewResult result;
  if (chi0Deg < kSkewZenithLowDeg || chi0Deg > kSkewZenithHighDeg) {
    return result;
  }
  // Starts one step below zero because the loop adds the step before it evaluates.
  float angleDeg = -kSkewStepDeg;
  float ratio = 0.0f;
  // With foE 2 MHz and f 10 MHz, the ratio is about 0.94 at 0 degrees and 1.03 at 5, so the skew
  // is 5.
  while (ratio < kPenetrationRatio && angleDeg <= kSkewLastStartDeg) {
    angleDeg = angleDeg + kSkewStepDeg;
    const ELayerResult layer = ELayerAtPoint(hourUtc, end, declinationDeg, sunspotNumber, angleDeg, frequencyMhz);
    ratio = layer.ratio;
    result.foEMhz = layer.foEMhz;
    result.layerEvaluated = true;
  }
  result.skewDeg = angleDeg;
  return result;
}

}  // namespace hopwise
