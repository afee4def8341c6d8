#include "iono/solar_activity.h"

#include <cmath>

namespace hopwise {

float FluxFromSunspotNumber(float sunspotNumber) {
  return 63.7f + 0.73f * sunspotNumber + 0.0009f * sunspotNumber * sunspotNumber;
}

float SunspotNumberFromFlux(float flux) {
  const float sunspotNumber = (std::sqrt(0.5329f + 0.0036f * (flux - 63.7f)) - 0.73f) / 0.0018f;
  // The square root of 0.5329 rounds just below 0.73: the first few floats from 63.7 up would give -3.3e-05.
  return flux >= kSmallestFlux && sunspotNumber < 0.0f ? 0.0f : sunspotNumber;
}

bool UsableSunspotNumber(float sunspotNumber) {
  return std::isfinite(sunspotNumber) && std::fabs(sunspotNumber) <= kLargestSunspotNumber;
}

bool AcceptableSunspotNumber(float sunspotNumber) {
  return sunspotNumber >= kSmallestSunspotNumber && UsableSunspotNumber(sunspotNumber);
}

bool AcceptableFlux(float flux) { return flux >= kSmallestFlux && UsableSunspotNumber(SunspotNumberFromFlux(flux)); }

}  // namespace hopwise
