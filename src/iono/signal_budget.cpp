#include "iono/signal_budget.h"

#include <cmath>

#include "geo/float_math.h"

namespace hopwise {

namespace {

constexpr float kLn10 = 2.3025849f;
// The budget turns its elevation into radians with its own seven-digit factor.
constexpr float kBudgetDegPerRad = 57.29579f;
// The ray-path formula uses two different Earth diameters, as the model was fitted.
constexpr float kRayPathDiameterKm = 12732.0f;
constexpr float kRayPathArcDiameterKm = 12731.125f;
constexpr float kBudgetConstantDb = 106.9f;
constexpr float kLowAngleTermDb = 30.0f;
constexpr float kLowAngleFloorDeg = 4.5f;
constexpr float kLowAngleExponent = 0.8f;
constexpr float kFocusNearLimitKm = 17750.0f;
constexpr float kFocusAntipodeLimitKm = 22250.0f;
constexpr float kFocusCircumferenceKm = 40000.0f;
// The focusing formula likewise uses two different Earth radii.
constexpr float kFocusRadiusKm = 6366.0f;
constexpr float kFocusArcRadiusKm = 6366.135f;
constexpr float kLowFrequencyLimitMhz = 2.0f;
constexpr float kLowFrequencyLossPerHopDb = 1.5f;
constexpr float kLowFrequencyBaseLossDb = 4.5f;
constexpr float kExtraLossDb = 3.0f;
constexpr float kMaxElevationDeg = 90.0f;

constexpr float kSignalConstantDb = 35.8f;
constexpr float kSignalDbPerNeper = 8.686f;  // 20 / ln 10, for a voltage ratio

float Log10(float x) { return math::Log(x) / kLn10; }

}  // namespace

BudgetDistanceTerms PathBudgetDistanceTerms(float distanceKm) {
  BudgetDistanceTerms t;
  if (distanceKm < kFocusNearLimitKm) {
    t.focusDistanceKm = distanceKm;
  } else if (distanceKm < kFocusAntipodeLimitKm) {
    t.focusDistanceKm = kFocusNearLimitKm;
  } else {
    t.focusDistanceKm = kFocusCircumferenceKm - distanceKm;
  }
  const float focusRatio = t.focusDistanceKm / (kFocusRadiusKm * math::Sin(t.focusDistanceKm / kFocusArcRadiusKm));
  // At a focus distance of 0 the quotient is 0/0; its limit is 1, a gain of 0 dB.
  t.focusingGainDb = (focusRatio > 0.0f && std::isfinite(focusRatio)) ? 10.0f * Log10(focusRatio) : 0.0f;
  return t;
}

BudgetElevationTerms PathBudgetElevationTerms(float elevationDeg) {
  BudgetElevationTerms t;
  t.rayPathCosine = math::Cos(elevationDeg / kBudgetDegPerRad);
  const float a = elevationDeg > kLowAngleFloorDeg ? elevationDeg : kLowAngleFloorDeg;
  t.lowAngleTermDb = kLowAngleTermDb / math::Pow(a, kLowAngleExponent);
  return t;
}

PathBudgetTerms PathBudget(int fHops, int eHops, int rHops, int candidateHops, float reflectionHeightKm,
                           float distanceKm, float elevationDeg, float frequencyMhz, float txPowerDb) {
  return PathBudgetOfTerms(fHops, eHops, rHops, candidateHops, reflectionHeightKm, distanceKm, elevationDeg,
                           frequencyMhz, txPowerDb, PathBudgetDistanceTerms(distanceKm),
                           PathBudgetElevationTerms(elevationDeg));
}

PathBudgetTerms PathBudgetOfTerms(int fHops, int eHops, int rHops, int candidateHops, float reflectionHeightKm,
                                  float distanceKm, float elevationDeg, float frequencyMhz, float txPowerDb,
                                  const BudgetDistanceTerms& distance, const BudgetElevationTerms& elevation) {
  PathBudgetTerms t;
  t.totalHops = fHops + eHops + rHops;
  t.effectiveHops = t.totalHops == 0 ? static_cast<float>(candidateHops)
                                     : static_cast<float>(fHops) + static_cast<float>(eHops + rHops) / 2.0f;
  if (!(distanceKm > 0.0f) || !(elevationDeg < kMaxElevationDeg) || !(frequencyMhz > 0.0f) ||
      !(t.effectiveHops > 0.0f)) {
    t.budgetDb = kNoModeDb;
    return t;
  }

  t.rayPathKm = t.effectiveHops * (2.0f * reflectionHeightKm + kRayPathDiameterKm) *
                math::Sin(distanceKm / (kRayPathArcDiameterKm * t.effectiveHops)) / elevation.rayPathCosine;
  if (!(t.rayPathKm > 0.0f) || !std::isfinite(t.rayPathKm)) {
    // A path so long per hop that the sine turns negative, or a reflection height below the
    // ground: there is no ray to spread the power over.
    t.budgetDb = kNoModeDb;
    return t;
  }
  t.spreadingLossDb = 20.0f * Log10(t.rayPathKm);
  t.lowAngleTermDb = elevation.lowAngleTermDb;
  t.focusDistanceKm = distance.focusDistanceKm;
  t.focusingGainDb = distance.focusingGainDb;

  t.extraLossDb = frequencyMhz < kLowFrequencyLimitMhz
                      ? kLowFrequencyLossPerHopDb * static_cast<float>(t.totalHops) + kLowFrequencyBaseLossDb
                      : kExtraLossDb;

  t.budgetDb = txPowerDb - t.spreadingLossDb + kBudgetConstantDb + t.lowAngleTermDb + t.focusingGainDb - t.extraLossDb;
  return t;
}

float SignalOverHalfMicrovolt(float totalBudgetDb, float frequencyMhz) {
  if (!(frequencyMhz > 0.0f)) {
    return kNoModeDb;
  }
  return kSignalConstantDb - kSignalDbPerNeper * math::Log(frequencyMhz) + totalBudgetDb;
}

int DaysPercent(float days) { return static_cast<int>(std::floor(days * 10.0f / 3.0f + 0.5f)); }

std::int16_t QualityIndex(int daysPercent, float signalDb) {
  // nearbyint rounds in the default mode, to nearest with halves to even. The index is a 16-bit integer: a signal
  // made enormous by an enormous antenna gain saturates it instead of overflowing.
  const float index = std::nearbyint(static_cast<float>(daysPercent) * signalDb / 100.0f);
  if (!(index >= -32768.0f)) return -32768;
  if (index > 32767.0f) return 32767;
  return static_cast<std::int16_t>(index);
}

std::string_view QualityStars(int qualityIndex) {
  if (qualityIndex > 39) {
    return "****";
  }
  if (qualityIndex > 29) {
    return "***";
  }
  if (qualityIndex > 19) {
    return "**";
  }
  if (qualityIndex > 9) {
    return "*";
  }
  return "";
}

}  // namespace hopwise
