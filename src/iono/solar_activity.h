#pragma once
// The solar activity the layer models read: a smoothed sunspot number and the 10.7 cm flux that goes with it.
#include "hopwise/bounds.h"
#include "hopwise/values.h"

namespace hopwise {

// Smoothed sunspot number and 10.7 cm flux (solar flux units), held as a consistent pair: the library's value.
using api::SolarActivity;

// Flux from sunspot number and back, in single precision. A flux of api::kLeastFluxSfu (that of no sunspots) or more
// gives a sunspot number of 0 or more; without that floor 63.7 itself would give a little below 0.
[[nodiscard]] float FluxFromSunspotNumber(float sunspotNumber);
[[nodiscard]] float SunspotNumberFromFlux(float flux);
// A finite sunspot number within -api::kMostSunspotNumber..api::kMostSunspotNumber (the F2 model runs out of
// single precision far beyond it).
[[nodiscard]] bool UsableSunspotNumber(float sunspotNumber);

// What may be given as the solar activity: a sunspot number of
// api::kLeastTypedSunspotNumber..api::kMostSunspotNumber, or a flux of api::kLeastFluxSfu (that of no sunspots) or
// more whose sunspot number is usable. A smaller flux would give a negative sunspot number.
[[nodiscard]] bool AcceptableSunspotNumber(float sunspotNumber);
[[nodiscard]] bool AcceptableFlux(float flux);

}  // namespace hopwise
