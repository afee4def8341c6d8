/*
 * Computes signal losses in the lower ionosphere and turns a mode's total loss into fewer usable
 * days. The functions keep no state and do not call one another, except that EAbsorption finds the
 * secant and hands over to EAbsorptionWithSecant. ReduceDaysForLoss takes the total loss from its
 * caller.
 */
#include "iono/absorption.h"

#include <cmath>

#include "geo/coordinates.h"
#include "geo/float_math.h"
#include "iono/e_layer.h"

namespace hopwise {

namespace {

constexpr float kNearMufRatio = 0.95f;
constexpr float kAbsorptionCoefficient = 13.0f;
constexpr float kGyroFrequencyMhz = 1.2f;

constexpr float kWinterMinLatitudeDeg = 40.0f;
constexpr float kWinterMaxLatitudeDeg = 70.0f;
constexpr float kLateWinterFactor = 1.2f;
constexpr float kMidWinterFactor = 1.5f;

constexpr float kRefractionLossCoefficientDb = 46.0517f;
constexpr float kRefractionAngleScaleMhz = 1.8f;
constexpr float kRefractionLimitDeg = 80.0f;
constexpr float kRefractionLimitLossDb = 100.0f;

constexpr float kDaysLossThresholdDb = 6.0f;
constexpr float kDaysHalvingLossDb = 12.0f;

float WinterFactor(int month, float latitudeDeg) {
  // Both bands have hard edges: in January latitude 70 gets 1.5 and latitude 71 gets 1. The
  // southern months are the northern ones moved by six.
  const bool northMidLatitude = latitudeDeg >= kWinterMinLatitudeDeg && latitudeDeg <= kWinterMaxLatitudeDeg;
  const bool southMidLatitude = latitudeDeg >= -kWinterMaxLatitudeDeg && latitudeDeg <= -kWinterMinLatitudeDeg;
  if (northMidLatitude) {
    if (month == 11 || month == 2) {
      return kLateWinterFactor;
    }
    if (month == 12 || month == 1) {
      return kMidWinterFactor;
    }
  }
  if (southMidLatitude) {
    if (month == 5 || month == 8) {
      return kLateWinterFactor;
    }
    if (month == 6 || month == 7) {
      return kMidWinterFactor;
    }
  }
  return 1.0f;
}

}  // namespace

float EAbsorption(int month, float ratio, float latitudeDeg, float frequencyMhz, float foEMhz, float elevationDeg) {
  // The absorbing region is taken at the E-layer height: the E layer's secant.
  return EAbsorptionWithSecant(month, ratio, latitudeDeg, frequencyMhz, foEMhz, ESecant(elevationDeg));
}

float EAbsorptionWithSecant(int month, float ratio, float latitudeDeg, float frequencyMhz, float foEMhz, float secant) {
  // The limit keeps the divisor above 0.65, well away from its zero at ratio 1.6. Ratio 0.6 gives
  // 1.2 / 1.0 - 0.41 = 0.79.
  const float b = ratio < kNearMufRatio ? 1.2f / (1.6f - ratio) - 0.41f : 1.0f;
  const float w = WinterFactor(month, latitudeDeg);
  const float fTerm = frequencyMhz + kGyroFrequencyMhz / 2.0f;
  const float denominator = fTerm * fTerm;
  // Written as a negated test so that a NaN frequency also takes this exit.
  if (!(denominator > 0.0f)) {
    return kUnusableAbsorptionDb;
  }
  // In January at latitude 50, with ratio 0.6, 9.4 MHz, foE 3 and secant 2: 1.5 * 13 * 0.79 * 9 *
  // 2 / 100 is about 2.8 dB.
  return w * kAbsorptionCoefficient * b * (foEMhz * foEMhz) * secant / denominator;
}

float ERefractionLoss(float frequencyMhz, float txEndAngleDeg, float rxEndAngleDeg) {
  // 12 degrees on 9 MHz scales to 60. Its cosine 0.5 gives a factor of 8, and with the other end
  // at 0 the loss is about 95.8 dB.
  const float x1 = txEndAngleDeg * frequencyMhz / kRefractionAngleScaleMhz;
  const float x2 = rxEndAngleDeg * frequencyMhz / kRefractionAngleScaleMhz;
  // Beyond 80 degrees the cosine nears 0 (and turns negative past 90); the loss is capped there.
  // The test is made on both sides of 0 so that a negative angle never reaches the logarithm
  // with a negative product.
  if (std::fabs(x1) > kRefractionLimitDeg || std::fabs(x2) > kRefractionLimitDeg || std::isnan(x1) || std::isnan(x2)) {
    return kRefractionLimitLossDb;
  }
  const float c1 = math::Pow(math::Cos(x1 * kDegToRad), -3.0f);
  const float c2 = math::Pow(math::Cos(x2 * kDegToRad), -3.0f);
  return kRefractionLossCoefficientDb * math::Log(c1 * c2);
}

float ReduceDaysForLoss(float days, float totalLossDb, float txEndAngleDeg, float rxEndAngleDeg) {
  float reduced = days;
  // The reduction sets in with a step: exactly 6 dB changes nothing, while just above it the days
  // fall to about 0.71 of their value.
  if (totalLossDb > kDaysLossThresholdDb) {
    reduced = reduced * math::Pow(0.5f, totalLossDb / kDaysHalvingLossDb);
  }
  // Refraction at both ends still halves only once: 20 days at 12 dB become 10, then 5.
  if (txEndAngleDeg + rxEndAngleDeg > 0.0f) {
    reduced = reduced / 2.0f;
  }
  return reduced;
}

}  // namespace hopwise
