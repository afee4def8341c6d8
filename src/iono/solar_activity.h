#pragma once
// The solar activity the layer models read: a smoothed sunspot number and the 10.7 cm flux that goes with it.

namespace hopwise {

// Smoothed sunspot number and 10.7 cm flux (solar flux units), held as a consistent pair.
struct SolarActivity {
  float sunspotNumber = 0.0f;
  float flux = 0.0f;
};

// The F2 model is fitted over the sunspot numbers of observed solar cycles; far beyond them its figures run out
// of single precision.
inline constexpr float kLargestSunspotNumber = 1000.0f;

// Flux from sunspot number and back, in single precision. A flux of kSmallestFlux (that of no sunspots) or more
// gives a sunspot number of 0 or more; without that floor 63.7 itself would give a little below 0.
[[nodiscard]] float FluxFromSunspotNumber(float sunspotNumber);
[[nodiscard]] float SunspotNumberFromFlux(float flux);
// A finite sunspot number within -kLargestSunspotNumber..kLargestSunspotNumber.
[[nodiscard]] bool UsableSunspotNumber(float sunspotNumber);

// What may be given as the solar activity: a sunspot number of 0..kLargestSunspotNumber, or a flux of
// kSmallestFlux (that of no sunspots) or more whose sunspot number is usable. A smaller flux would give a negative
// sunspot number.
inline constexpr float kSmallestSunspotNumber = 0.0f;
inline constexpr float kSmallestFlux = 63.7f;
[[nodiscard]] bool AcceptableSunspotNumber(float sunspotNumber);
[[nodiscard]] bool AcceptableFlux(float flux);

}  // namespace hopwise
