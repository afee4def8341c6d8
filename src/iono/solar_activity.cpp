#include "iono/solar_activity.h"

#include <cmath>

namespace hopwise {

float FluxFromSunspotNumber(float sunspotNumber) {
  return 63.7f + 0.73f * sunspotNumber + 0.0009f * sunspotNumber * sunspotNumber;
}

float SunspotNumberFromFlux(float flux) { return (std::sqrt(0.5329f + 0.0036f * (flux - 63.7f)) - 0.73f) / 0.0018f; }

bool UsableSunspotNumber(float sunspotNumber) {
  return std::isfinite(sunspotNumber) && std::fabs(sunspotNumber) <= kLargestSunspotNumber;
}

bool AcceptableSunspotNumber(float sunspotNumber) {
  return sunspotNumber >= kSmallestSunspotNumber && UsableSunspotNumber(sunspotNumber);
}

bool AcceptableFlux(float flux) { return flux >= kSmallestFlux && UsableSunspotNumber(SunspotNumberFromFlux(flux)); }

}  // namespace hopwise
