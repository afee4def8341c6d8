#include "noise/readability.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hopwise {
namespace {

// Decode thresholds of the weak-signal digital modes as their authors publish them, and the figures operators
// commonly work to for the others, all in 2500 Hz.
constexpr std::array<OperatingMode, 8> kModes = {{
    {"wspr", -28.0f},
    {"ft8", -21.0f},
    {"ft4", -17.0f},
    {"cw", -15.0f},
    {"psk31", -10.0f},
    {"rtty", -5.0f},
    {"ssb", 10.0f},
    {"am", 20.0f},
}};

constexpr std::array<std::string_view, 4> kEnvironmentNames = {"city", "residential", "rural", "quiet"};

// Below this a signal is no signal: the budget's "no mode" figure lies far beneath it.
constexpr float kLowestSignalDb = -900.0f;
constexpr float kDecileInSigmas = 1.282f;

float NormalShare(float z) { return 0.5f * std::erfc(-z / std::sqrt(2.0f)); }

}  // namespace

std::span<const OperatingMode> OperatingModes() { return kModes; }

std::optional<OperatingMode> OperatingModeNamed(std::string_view name) {
  for (const OperatingMode& mode : kModes) {
    if (mode.name == name) return mode;
  }
  return std::nullopt;
}

bool IsRequiredSnr(float requiredSnrDb) {
  return requiredSnrDb >= api::kLowestRequiredSnrDb && requiredSnrDb <= api::kHighestRequiredSnrDb;
}

std::string_view NoiseEnvironmentName(NoiseEnvironment environment) {
  return kEnvironmentNames[static_cast<std::size_t>(environment)];
}

std::optional<NoiseEnvironment> NoiseEnvironmentNamed(std::string_view name) {
  for (std::size_t i = 0; i < kEnvironmentNames.size(); ++i) {
    if (kEnvironmentNames[i] == name) return static_cast<NoiseEnvironment>(i);
  }
  return std::nullopt;
}

float ShareReaching(float snrDb, float requiredSnrDb, float upperDecileDb, float lowerDecileDb) {
  const float margin = snrDb - requiredSnrDb;
  if (margin == 0.0f) return 0.5f;
  // Above the requirement the days that fail are those below the median: the lower half's spread counts.
  const float decile = margin > 0.0f ? lowerDecileDb : upperDecileDb;
  if (!(decile > 0.0f)) return margin > 0.0f ? 1.0f : 0.0f;
  return std::clamp(NormalShare(margin * kDecileInSigmas / decile), 0.0f, 1.0f);
}

Readability ReadabilityOf(float signalDb, float daysPercent, const NoiseFigure& noise, float requiredSnrDb) {
  Readability result;
  result.requiredSnrDb = requiredSnrDb;
  result.noiseDbw = NoisePowerDbw(noise.medianDb, kReferenceBandwidthHz);
  if (!std::isfinite(signalDb) || signalDb <= kLowestSignalDb || !std::isfinite(result.noiseDbw)) return result;
  result.hasSignal = true;
  const float signalDbw = signalDb + kSignalPowerOffsetDbw;
  result.snrDb = signalDbw - result.noiseDbw;
  result.snrDbHz = signalDbw - NoisePowerDbw(noise.medianDb, 1.0f);
  const float upper = std::hypot(kSignalUpperDecileDb, noise.lowerDecileDb);
  const float lower = std::hypot(kSignalLowerDecileDb, noise.upperDecileDb);
  const float days = std::isfinite(daysPercent) ? std::clamp(daysPercent, 0.0f, 100.0f) : 0.0f;
  result.readablePercent = days * ShareReaching(result.snrDb, requiredSnrDb, upper, lower);
  return result;
}

}  // namespace hopwise
