#include "geo/coordinates.h"

#include <cmath>

#include "geo/float_math.h"

namespace hopwise {

namespace {
constexpr float kPiRad = 3.141592f;
constexpr float kHalfPiRad = 1.570796f;
}  // namespace

SineCosine SineCosineOfDeg(float angleDeg) {
  const float angleRad = angleDeg * kDegToRad;
  return SineCosine{math::Sin(angleRad), math::Cos(angleRad)};
}

float ClampedArcCos(float x) {
  if (x >= 1.0f) {
    return 0.0f;
  }
  if (x <= -1.0f) {
    return kPiRad;
  }
  return kHalfPiRad - math::Atan(x / std::sqrt(1.0f - x * x));
}

}  // namespace hopwise
