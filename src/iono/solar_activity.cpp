#include "iono/solar_activity.h"

#include <cmath>

namespace hopwise {

// The fitted formula's constant term is the flux of no sunspots, the least flux taken.
float FluxFromSunspotNumber(float sunspotNumber) {
  return api::kLeastFluxSfu + 0.73f * sunspotNumber + 0.0009f * sunspotNumber * sunspotNumber;
}

float SunspotNumberFromFlux(float flux) {
  const float sunspotNumber = (std::sqrt(0.5329f + 0.0036f * (flux - api::kLeastFluxSfu)) - 0.73f) / 0.0018f;
  // The square root of 0.5329 rounds just below 0.73: the first few floats from 63.7 up would give -3.3e-05.
  return flux >= api::kLeastFluxSfu && sunspotNumber < 0.0f ? 0.0f : sunspotNumber;
}

bool UsableSunspotNumber(float sunspotNumber) {
  return std::isfinite(sunspotNumber) && std::fabs(sunspotNumber) <= api::kMostSunspotNumber;
}

bool AcceptableSunspotNumber(float sunspotNumber) {
  return sunspotNumber >= api::kLeastTypedSunspotNumber && UsableSunspotNumber(sunspotNumber);
}

bool AcceptableFlux(float flux) {
  return flux >= api::kLeastFluxSfu && UsableSunspotNumber(SunspotNumberFromFlux(flux));
}

}  // namespace hopwise

namespace hopwise::api {

SolarActivity SolarActivity::FromSunspotNumber(float sunspotNumber) {
  return SolarActivity{sunspotNumber, FluxFromSunspotNumber(sunspotNumber)};
}

SolarActivity SolarActivity::FromFlux(float fluxSfu) { return SolarActivity{SunspotNumberFromFlux(fluxSfu), fluxSfu}; }

}  // namespace hopwise::api
