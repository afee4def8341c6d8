#include "geo/sun_position.h"

#include <cmath>

#include "geo/coordinates.h"
#include "geo/float_math.h"

namespace hopwise {

namespace {

constexpr float kDeclinationAmplitudeDeg = 23.4f;
constexpr float kRadPerMonth = 0.5235987f;         // 30 degrees of the yearly cycle
constexpr float kDeclinationPhaseRad = 3.272492f;  // puts the maximum at m = 6.25
constexpr float kDegLongitudePerHour = 15.0f;
constexpr float kHoursPerDay = 24.0f;
constexpr float kNoonHourAngleDeg = 180.0f;  // the sun is over longitude 0 at 12 UT
constexpr double kFullTurnDeg = 360.0;

// Hour angle (deg) of the sun at a west-positive longitude. Hours so large that the float
// product overflows are taken modulo a day first, so the angle stays finite.
[[nodiscard]] float HourAngleDeg(float hourUtc, float longitudeDeg) {
  const float hourAngleDeg = longitudeDeg - (hourUtc * kDegLongitudePerHour - kNoonHourAngleDeg);
  if (std::isfinite(hourAngleDeg)) {
    return hourAngleDeg;
  }
  const double sunLongitudeDeg =
      std::fmod(static_cast<double>(hourUtc) * static_cast<double>(kDegLongitudePerHour), kFullTurnDeg);
  return static_cast<float>(std::fmod(static_cast<double>(longitudeDeg), kFullTurnDeg) -
                            (sunLongitudeDeg - static_cast<double>(kNoonHourAngleDeg)));
}

}  // namespace

float SolarDeclination(float fractionalMonth) {
  return kDeclinationAmplitudeDeg * math::Cos(fractionalMonth * kRadPerMonth - kDeclinationPhaseRad);
}

float LocalTime(float hourUtc, float longitudeDeg) {
  float localHour = hourUtc - longitudeDeg / kDegLongitudePerHour;
  if (!std::isfinite(localHour)) {
    // Only inputs near the float limit get here: take both terms modulo a day.
    const double hoursPerDay = static_cast<double>(kHoursPerDay);
    localHour = static_cast<float>(
        std::fmod(static_cast<double>(hourUtc), hoursPerDay) -
        std::fmod(static_cast<double>(longitudeDeg) / static_cast<double>(kDegLongitudePerHour), hoursPerDay));
  }
  if (localHour > kHoursPerDay) {
    localHour -= kHoursPerDay;
  }
  if (localHour < 0.0f) {
    localHour += kHoursPerDay;
  }
  return localHour;
}

float SolarZenithAngleOfTrig(float hourUtc, SineCosine latitude, float longitudeDeg, SineCosine declination) {
  const float hourAngleRad = HourAngleDeg(hourUtc, longitudeDeg) * kDegToRad;
  const float c = latitude.sine * declination.sine + latitude.cosine * declination.cosine * math::Cos(hourAngleRad);
  return ClampedArcCos(c) * kRadToDeg;
}

float SolarZenithAngleKeepingHour(float hourUtc, float latitudeDeg, float longitudeDeg, float declinationDeg) {
  return SolarZenithAngleOfTrig(hourUtc, SineCosineOfDeg(latitudeDeg), longitudeDeg, SineCosineOfDeg(declinationDeg));
}

float SolarZenithAngleRaisingHour(float& hourUtc, float latitudeDeg, float longitudeDeg, float declinationDeg) {
  if (hourUtc < 0.0f) {
    hourUtc += kHoursPerDay;
  }
  return SolarZenithAngleKeepingHour(hourUtc, latitudeDeg, longitudeDeg, declinationDeg);
}

}  // namespace hopwise
