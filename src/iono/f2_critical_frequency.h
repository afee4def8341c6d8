#pragma once

// Analytic model of the F2-layer critical frequency.

#include <array>

namespace hopwise {

// F2 critical frequency foF2 in MHz at local time localTimeH (hours 0..24), fractional month
// (month + day / 31), control-point latitude (degrees), sunspot number, distance from the
// equator curve equatorDistanceDeg (degrees, 0 or more) and the summer and winter factors sx
// and wx (0..1, at most one non-zero). From 77.5 degrees off the equator curve a polar formula
// applies; elsewhere a sum of eleven cosine terms in local time, plus seven winter terms when
// wx is not 0, each weighted by a power of the cosine of the equator distance.
[[nodiscard]] float F2CriticalFrequency(float localTimeH, float fractionalMonth, float latitudeDeg, float sunspotNumber,
                                        float equatorDistanceDeg, float sx, float wx);
// The same with cos(fractionalMonth * 0.5235987 - 3.272492), the cosine of the month's place in the year, given
// (F2DateTerms::seasonCosine).
[[nodiscard]] float F2CriticalFrequencyOfMonthCosine(float localTimeH, float monthCosine, float latitudeDeg,
                                                     float sunspotNumber, float equatorDistanceDeg, float sx, float wx);
// That cosine.
[[nodiscard]] float MonthCosine(float fractionalMonth);

// What the eleven main terms work out from the sunspot number and the season factors alone, the same at every point
// of a date on one side of the equator curve: each term's phase factor and the part of its phase shift that divides,
// its amplitude, and the part of its latitude argument that divides.
struct F2TermConstants {
  std::array<float, 11> phaseShift{};
  std::array<float, 11> phaseFactor{};
  std::array<float, 11> amplitude{};
  std::array<float, 11> latitudeShift{};
};
[[nodiscard]] F2TermConstants F2TermConstantsOf(float sunspotNumber, float sx, float wx);
// F2CriticalFrequencyOfMonthCosine with the constants of its sunspot number, sx and wx given: the same figure.
[[nodiscard]] float F2CriticalFrequencyOfTerms(float localTimeH, float monthCosine, float latitudeDeg,
                                               float sunspotNumber, float equatorDistanceDeg, float sx, float wx,
                                               const F2TermConstants& terms);

// What F2CriticalFrequencyOfTerms works out at one point whatever the hour: the latitude factor of each of the eleven
// main terms and, when wx is not 0, of the seven winter terms, from the sunspot number, the equator distance, the
// season factors and the terms' constants of that point. None below the polar zone's edge are read beyond it.
struct F2LatitudeFactors {
  std::array<float, 11> main{};
  std::array<float, 7> winter{};
};
[[nodiscard]] F2LatitudeFactors F2LatitudeFactorsOf(float sunspotNumber, float equatorDistanceDeg, float sx, float wx,
                                                    const F2TermConstants& terms);
// F2CriticalFrequencyOfTerms with the point's latitude factors given (F2LatitudeFactorsOf the same figures): the
// same figure, with only the hour's phases worked out.
[[nodiscard]] float F2CriticalFrequencyOfFactors(float localTimeH, float monthCosine, float latitudeDeg,
                                                 float sunspotNumber, float equatorDistanceDeg, float sx, float wx,
                                                 const F2TermConstants& terms, const F2LatitudeFactors& factors);

}  // namespace hopwise
