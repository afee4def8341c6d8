#pragma once

// Signal level, reliability and quality figures of a propagation mode.

#include <cstdint>
#include <string_view>

namespace hopwise {

// Budget or signal returned when the inputs leave no usable mode (distance 0 or below, elevation
// of 90 degrees or more, frequency 0 or below, no hop to spread the path over). It lies far
// below the -10 dB under which every caller treats a mode as unusable.
inline constexpr float kNoModeDb = -999.0f;

// The path-dependent part of the received level and the terms it is made of.
struct PathBudgetTerms {
  int totalHops = 0;
  float effectiveHops = 0.0f;
  float rayPathKm = 0.0f;
  float spreadingLossDb = 0.0f;
  float lowAngleTermDb = 0.0f;
  float focusDistanceKm = 0.0f;
  float focusingGainDb = 0.0f;
  float extraLossDb = 0.0f;
  float budgetDb = 0.0f;
};

// Budget in dB of a mode with fHops F, eHops E and rHops R hops counted so far (E and R hops
// count half; with none counted the candidate's hop count is used), reflected at
// reflectionHeightKm over a path of distanceKm, at elevationDeg, on frequencyMhz, with the
// transmitter power txPowerDb (dB over 1 kW). Undefined inputs give budgetDb = kNoModeDb; a
// focus distance of exactly 0 (a 40000 km path) takes its limit, a focusing gain of 0 dB.
[[nodiscard]] PathBudgetTerms PathBudget(int fHops, int eHops, int rHops, int candidateHops, float reflectionHeightKm,
                                         float distanceKm, float elevationDeg, float frequencyMhz, float txPowerDb);

// PathBudget in parts, for a tracer that asks it at the start and at the end of every candidate of one path: what
// depends on the distance alone (the focusing gain) and on the elevation alone (the ray-path cosine and the
// low-angle term), worked out once, and the budget of those; PathBudgetOfTerms with the terms of the distance and
// the elevation given is PathBudget bit for bit.
struct BudgetDistanceTerms {
  float focusDistanceKm = 0.0f;
  float focusingGainDb = 0.0f;
};
struct BudgetElevationTerms {
  float rayPathCosine = 0.0f;  // of the elevation, in the ray-path formula
  float lowAngleTermDb = 0.0f;
};
[[nodiscard]] BudgetDistanceTerms PathBudgetDistanceTerms(float distanceKm);
[[nodiscard]] BudgetElevationTerms PathBudgetElevationTerms(float elevationDeg);
[[nodiscard]] PathBudgetTerms PathBudgetOfTerms(int fHops, int eHops, int rHops, int candidateHops,
                                                float reflectionHeightKm, float distanceKm, float elevationDeg,
                                                float frequencyMhz, float txPowerDb, const BudgetDistanceTerms& distance,
                                                const BudgetElevationTerms& elevation);

// Received signal in dB over 0.5 microvolt: 35.8 - 8.686 ln(f) + the caller's total budget.
// A frequency of 0 or below gives kNoModeDb.
[[nodiscard]] float SignalOverHalfMicrovolt(float totalBudgetDb, float frequencyMhz);

// Days (0..30 of a 30-day month) as the printed whole percentage: floor(days * 10 / 3 + 0.5).
[[nodiscard]] int DaysPercent(float days);

// Quality index: printed percentage times the unrounded signal in dB, over 100, rounded to the
// nearest whole number with halves to even.
[[nodiscard]] std::int16_t QualityIndex(int daysPercent, float signalDb);

// Stars shown for a quality index: above 39 four, above 29 three, above 19 two, above 9 one,
// otherwise none (an empty text).
[[nodiscard]] std::string_view QualityStars(int qualityIndex);

}  // namespace hopwise
