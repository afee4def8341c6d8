#pragma once

// Gain of a transmitting or receiving antenna over ground, relative to the same antenna in
// free space.

#include <string_view>

namespace hopwise {

// How an antenna is polarised; an answer the station dialogue does not know is kept as unrecognised.
enum class Polarisation { kUnrecognised, kHorizontal, kVertical, kIsotropic };

// Gain in dB of a horizontal or vertical antenna at elevationDeg,
// heightM metres above ground, on frequencyMhz: ln(g) * 4.343 with g the ground-reflection
// factor, held at -10 dB or above (g of 0 also gives -10 dB). Any other polarisation gives 0 dB with no
// floor. A horizontal antenna at a frequency of 0 or below has no usable wavelength: -10 dB.
[[nodiscard]] float AntennaGain(Polarisation polarisation, float elevationDeg, float heightM, float frequencyMhz);

}  // namespace hopwise
