#pragma once

// Analytic model of the F2-layer critical frequency.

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

}  // namespace hopwise
