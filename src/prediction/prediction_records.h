#pragma once
// The vocabulary of a path prediction, shared by the engines that make one and the writers that show it: the
// station, the run options, and the result rows as numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "hopwise/values.h"
#include "iono/antenna_gain.h"

namespace hopwise {

// The station of a path prediction; an isotropic receiver counts a fixed 6 dB. An unrecognised polarisation keeps
// the operator's answer for the reports.
struct StationSetup {
  float frequencyMhz = 0.0f;
  Polarisation txPolarisation = Polarisation::kUnrecognised;
  float txHeightM = 0.0f;
  float txGainDbd = 0.0f;
  float txPowerKw = 0.0f;
  float txPowerDb = 0.0f;  // 10 log10(txPowerKw)
  Polarisation rxPolarisation = Polarisation::kUnrecognised;
  float rxHeightM = 0.0f;
  float rxGainDbd = 0.0f;
  std::string txPolarisationAnswer;  // as typed, when unrecognised
  std::string rxPolarisationAnswer;
};

// How a path prediction is made (ray tracing, the zone method, or the zone method with skewed paths near the
// ends) and which modes of a time step the ray tracer records (the best one, or every one it finds): the
// library's choices.
using api::Method;
using api::Modes;

// The method and time window of a path prediction.
struct RunOptions {
  Method method = Method::kRay;
  float startHourUtc = 0.0f;
  float endHourUtc = 0.0f;  // 24 added when below the start
  float stepHours = 0.0f;
  Modes modes = Modes::kAll;
  float maxAngleDeg = 0.0f;  // 0 = automatic
  bool pauseWhenFull = false;

  [[nodiscard]] bool ZoneMethod() const { return method != Method::kRay; }
  [[nodiscard]] bool SkewedPaths() const { return method == Method::kZoneSkewed; }
  [[nodiscard]] bool BestModeOnly() const { return modes == Modes::kBest; }
};

// The step moves the time: the window and the step are finite and the step changes both ends of the window (a step
// of 0, or one lost in the rounding of the times, would never end the window).
[[nodiscard]] bool StepMovesTime(const RunOptions& run);
// The window computes a step: the step moves the time and runs from the start towards the end.
[[nodiscard]] bool WindowRuns(const RunOptions& run);
// A step time still in the window: up to the end, or down to it with a negative step.
[[nodiscard]] bool TimeInWindow(float timeUtc, const RunOptions& run);

// One recorded mode at one time step.
struct ModeResult {
  float timeUtc = 0.0f;
  std::string modeLabel;
  float elevationDeg = 0.0f;
  float txEndAngleDeg = 0.0f;  // 0 = none
  float rxEndAngleDeg = 0.0f;  // 0 = none
  float days = 0.0f;           // 0..30 days of a 30-day month on which the mode is open
  float signalDb = 0.0f;       // dB over 0.5 microvolt
  float rxSkewDeg = 0.0f;
  float txSkewDeg = 0.0f;
};

// Below this signal (dB over 0.5 microvolt) a result shows no values.
inline constexpr float kWeakestShownSignalDb = -10.0f;

// A result shows values unless its days are 0 or its signal is below -10 dB (a figure that is not a number has
// nothing to show either).
[[nodiscard]] bool ShowsValues(const ModeResult& result);

// One stored row of the results.
struct ResultRow {
  ModeResult result;
  bool firstOfStep = false;  // the row carries the step's time
  float stepTimeUtc = 0.0f;  // the time of the step as its first row shows it
};

// The store keeps every recorded row in recording order: a long window in all-modes runs can record more than the
// 100 rows of a screenful of pages, and none of them is dropped.
struct ResultStore {
  std::vector<ResultRow> rows;
};

void ClearResultStore(ResultStore& store);
void AddResultRow(ResultStore& store, ResultRow row);
// Replaces the last row (the step's best mode was beaten by a later candidate).
void ReplaceLastResultRow(ResultStore& store, ResultRow row);

}  // namespace hopwise
