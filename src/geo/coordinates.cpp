/*
 * Degree and arc cosine helpers built on the float functions of math.
 */
#include "geo/coordinates.h"

#include <cmath>

#include "geo/float_math.h"

namespace hopwise {

namespace {
constexpr float kPiRad = 3.141592f;
constexpr float kHalfPiRad = 1.570796f;
}  // namespace

SineCosine SineCosineOfDeg(float angleDeg) {
  const math::SinCosPair pair = math::SinCos(angleDeg * kDegToRad);
  return SineCosine{pair.sine, pair.cosine};
}

float ClampedArcCos(float x) {
  // Both limits return early, so the root below is never zero or taken of a negative.
  if (x >= 1.0f) {
    return 0.0f;
  }
  if (x <= -1.0f) {
    return kPiRad;
  }
  return kHalfPiRad - math::Atan(x / std::sqrt(1.0f - x * x));
}

}  // namespace hopwise
