#pragma once

// How the zone method turns the E-penetration angles found near the two ends of a long path into the one
// elevation angle of the path, and which end-angle excesses it charges as E-layer refraction.

namespace hopwise {

// What the E-penetration searches found at the two ends.
struct EndAngles {
  float txEndAngleDeg = 0.0f;    // elevation at which the E layer is penetrated near the transmitter
  float rxEndAngleDeg = 0.0f;    // the same near the receiver
  float txPenetrationKm = 0.0f;  // ground distance from the transmitter of that penetration
  float rxPenetrationKm = 0.0f;  // the same from the receiver
};

// The path angle and the end values as the combination leaves them.
struct AngleCombination {
  float chosenAngleDeg = 0.0f;   // the elevation angle of the path; 0 when the ends are charged instead
  EndAngles ends;                // end angles and penetration distances, raised or shared by the combination
  float txExtraAngleDeg = 0.0f;  // end-angle excess charged as E-layer refraction at the transmitter
  float rxExtraAngleDeg = 0.0f;  // the same at the receiver
};

// Combines the end angles (degrees) into the path angle. With the skew active and a skew above 0 at one end
// only, the other end's smaller angle is the path angle and the difference is charged at the skewed end; with
// both ends skewed, both angles are charged and the path angle is 0. Otherwise the larger end angle is taken:
// above 10 degrees it becomes both end angles (with the shorter penetration distance at both ends); else when
// either end is above 2 degrees both are charged and the path angle is 0; else both ends take the larger.
[[nodiscard]] AngleCombination CombineEndAngles(const EndAngles& ends, bool skewActive, float txSkewDeg,
                                                float rxSkewDeg);

}  // namespace hopwise
