#include "zone/end_angles.h"

#include <algorithm>

namespace hopwise {
namespace {

// Above this path angle both ends are taken to leave at it.
constexpr float kSharedAngleAboveDeg = 10.0f;
// Above this end angle (with the path angle at or below 10 degrees) the ends are charged as refraction.
constexpr float kChargedEndAngleAboveDeg = 2.0f;

}  // namespace

AngleCombination CombineEndAngles(const EndAngles& ends, bool skewActive, float txSkewDeg, float rxSkewDeg) {
  AngleCombination out;
  out.ends = ends;
  float& t = out.ends.txEndAngleDeg;
  float& r = out.ends.rxEndAngleDeg;

  if (skewActive && (txSkewDeg > 0.0f || rxSkewDeg > 0.0f)) {
    if (txSkewDeg > 0.0f && rxSkewDeg == 0.0f && r < t) {
      out.txExtraAngleDeg = t - r;
      out.chosenAngleDeg = r;
    }
    if (rxSkewDeg > 0.0f && txSkewDeg == 0.0f && t < r) {
      out.rxExtraAngleDeg = r - t;
      out.chosenAngleDeg = t;
    }
    if (txSkewDeg > 0.0f && rxSkewDeg > 0.0f) {
      out.txExtraAngleDeg = t;
      out.rxExtraAngleDeg = r;
      out.chosenAngleDeg = 0.0f;
    }
    // One end skewed and the other end's angle not the smaller: path angle 0, nothing charged.
    return out;
  }

  out.chosenAngleDeg = std::max(t, r);
  if (out.chosenAngleDeg > kSharedAngleAboveDeg) {
    t = out.chosenAngleDeg;
    r = out.chosenAngleDeg;
    const float shorterKm = std::min(out.ends.txPenetrationKm, out.ends.rxPenetrationKm);
    out.ends.txPenetrationKm = shorterKm;
    out.ends.rxPenetrationKm = shorterKm;
  } else if (t > kChargedEndAngleAboveDeg || r > kChargedEndAngleAboveDeg) {
    out.txExtraAngleDeg = t;
    out.rxExtraAngleDeg = r;
    out.chosenAngleDeg = 0.0f;
  } else if (t >= r) {
    out.chosenAngleDeg = t;
    r = t;
  } else {
    out.chosenAngleDeg = r;
    t = r;
  }
  return out;
}

}  // namespace hopwise
