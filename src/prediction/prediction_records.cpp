/*
 * Decides whether a result has figures to show and whether a time window can be stepped through,
 * and keeps the result rows in recording order. WindowRuns builds on StepMovesTime.
 */
#include "prediction/prediction_records.h"

#include <cmath>
#include <utility>

namespace hopwise {

bool ShowsValues(const ModeResult& result) {
  if (!std::isfinite(result.days) || !std::isfinite(result.signalDb)) return false;
  return result.days != 0.0f && !(result.signalDb < kWeakestShownSignalDb);
}

bool StepMovesTime(const RunOptions& run) {
  const float start = run.startHourUtc;
  const float end = run.endHourUtc;
  const float step = run.stepHours;
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(step)) return false;
  // Both ends are tested because float spacing grows with size: a step of 1e-7 moves a start of 0
  // but vanishes when added to 24.
  return start + step != start && end + step != end;
}

bool WindowRuns(const RunOptions& run) {
  if (!StepMovesTime(run)) return false;
  // Equal ends pass: from 6 to 6 with step 1, time 6 is in the window and 7 is not.
  return run.stepHours < 0.0f ? run.endHourUtc <= run.startHourUtc : run.endHourUtc >= run.startHourUtc;
}

bool TimeInWindow(float timeUtc, const RunOptions& run) {
  return run.stepHours < 0.0f ? timeUtc >= run.endHourUtc : timeUtc <= run.endHourUtc;
}

void ClearResultStore(ResultStore& store) { store.rows.clear(); }

void AddResultRow(ResultStore& store, ResultRow row) { store.rows.push_back(std::move(row)); }

void ReplaceLastResultRow(ResultStore& store, ResultRow row) {
  // With no row yet there is nothing to replace; the row is kept rather than lost.
  if (store.rows.empty()) {
    store.rows.push_back(std::move(row));
    return;
  }
  store.rows.back() = std::move(row);
}

}  // namespace hopwise
