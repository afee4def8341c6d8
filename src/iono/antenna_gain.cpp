#include "iono/antenna_gain.h"

#include <cmath>

#include "geo/coordinates.h"
#include "geo/float_math.h"

namespace hopwise {

namespace {

constexpr float kPi = 3.141592f;
constexpr float kTwoPi = 6.283184f;
constexpr float kDbPerNeper = 4.343f;  // 10 / ln 10, for a power ratio
constexpr float kGainFloorDb = -10.0f;
// Below 10 degrees a vertical antenna loses a further sin^2 factor that reaches 1 at 10 degrees:
// degrees times this factor give the angle in radians whose sine is taken.
constexpr float kVerticalLowAngleLimitDeg = 10.0f;
constexpr float kVerticalLowAngleRadPerDeg = 0.1570796f;

// ln(g) in dB, held at the floor; g of 0 (or a NaN) gives the floor too.
float FactorToGainDb(float g) {
  if (!(g > 0.0f)) {
    return kGainFloorDb;
  }
  const float gainDb = math::Log(g) * kDbPerNeper;
  return gainDb < kGainFloorDb ? kGainFloorDb : gainDb;
}

}  // namespace

float AntennaGain(Polarisation polarisation, float elevationDeg, float heightM, float frequencyMhz) {
  const float elevationRad = elevationDeg * kDegToRad;
  if (polarisation == Polarisation::kHorizontal) {
    if (!(frequencyMhz > 0.0f)) {
      return kGainFloorDb;
    }
    const float wavelengthM = 1.0e8f / (1.0e6f * frequencyMhz) * 3.0f;
    const float u = math::Sin(elevationRad) * (heightM / wavelengthM) * 2.0f * kTwoPi;
    const float c = math::Cos((kPi - u) / 2.0f);
    return FactorToGainDb(4.0f * c * c);
  }
  if (polarisation == Polarisation::kVertical) {
    const float c = math::Cos(elevationRad);
    float g = 4.0f * c * c;
    if (elevationDeg < kVerticalLowAngleLimitDeg) {
      const float s = math::Sin(elevationDeg * kVerticalLowAngleRadPerDeg);
      g = g * (s * s);
    }
    return FactorToGainDb(g);
  }
  return 0.0f;
}

}  // namespace hopwise
