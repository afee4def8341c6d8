#pragma once

#include "geo/coordinates.h"

namespace hopwise {

// Solar declination (deg, north positive) for a fractional month m = month + day / 31:
// 23.4 * cos(m * 0.5235987 - 3.272492), +23.4 at m = 6.25 and -23.4 at m = 12.25.
[[nodiscard]] float SolarDeclination(float fractionalMonth);

// Local hour at a west-positive longitude (deg) for a UT hour: UT - longitude / 15, brought
// back once into 0..24 (24 taken off above 24, then 24 added below 0).
[[nodiscard]] float LocalTime(float hourUtc, float longitudeDeg);

// Solar zenith angle (deg, 0..180) at a point (latitude north positive, longitude west
// positive, deg) for a UT hour and the declination (deg). A negative hour is first raised by
// 24, and the caller's variable keeps the raised hour (the E-layer convention).
[[nodiscard]] float SolarZenithAngleRaisingHour(float& hourUtc, float latitudeDeg, float longitudeDeg,
                                                float declinationDeg);

// SolarZenithAngleKeepingHour from the sine and cosine of the latitude and of the declination (SineCosineOfDeg), for
// callers that have them already: the same angle bit for bit.
[[nodiscard]] float SolarZenithAngleOfTrig(float hourUtc, SineCosine latitude, float longitudeDeg,
                                           SineCosine declination);

// The same zenith angle with the hour used as given: a negative hour is not raised (the F2
// convention). The angle itself agrees with the raising form up to rounding.
[[nodiscard]] float SolarZenithAngleKeepingHour(float hourUtc, float latitudeDeg, float longitudeDeg,
                                                float declinationDeg);

}  // namespace hopwise
