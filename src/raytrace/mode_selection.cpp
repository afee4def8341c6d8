/*
 * Turns each finished candidate of a time step into result rows and keeps the step's best figures
 * in the ModeSearch. RecordCandidate gathers the figures from the search and the trace and hands
 * them to RecordModeResult, which appends, replaces or drops. Replacing acts on the store's last
 * row, so in best-mode runs no other row may be added between a step's first mode and its later
 * ones.
 */
#include "raytrace/mode_selection.h"

#include <cmath>
#include <utility>

#include "iono/signal_budget.h"

namespace hopwise {
namespace {

constexpr float kReplacingDaysMargin = 1.0f;
constexpr float kReplacingSignalDb = 4.0f;
constexpr float kStepEndingElevationDeg = 90.0f;

}  // namespace

void RecordModeResult(ModeSearch& search, ModeResult result, bool bestModeOnly, ResultStore& store) {
  result.timeUtc = search.timeUtc;
  // A NaN kept as bestDays would make each later comparison false, so no better mode could take
  // over the row.
  if (!std::isfinite(result.days) || !std::isfinite(result.signalDb) || !std::isfinite(result.elevationDeg) ||
      !std::isfinite(result.txEndAngleDeg) || !std::isfinite(result.rxEndAngleDeg)) {
    result.days = 0.0f;
    result.signalDb = kNoModeDb;
    for (float* angleDeg : {&result.elevationDeg, &result.txEndAngleDeg, &result.rxEndAngleDeg}) {
      if (!std::isfinite(*angleDeg)) *angleDeg = 0.0f;
    }
  }
  if (!search.recordedThisStep) {
    search.stepTimeUtc = search.timeUtc;
    AddResultRow(store, ResultRow{result, true, search.stepTimeUtc});
    search.bestDays = result.days;
    search.bestSignalDb = result.signalDb;
    search.recordedThisStep = true;
    return;
  }
  if (bestModeOnly) {
    // With a best of 10 days at 20 dB, 11.5 days at 5 dB wins here, while 10.5 days would need
    // more than 20 dB.
    const bool muchMoreDays = result.days > 0.0f && result.days > search.bestDays + kReplacingDaysMargin &&
                              result.signalDb > kReplacingSignalDb;
    const bool moreDaysAndStronger = result.days > search.bestDays && result.signalDb > search.bestSignalDb;
    if (muchMoreDays || moreDaysAndStronger) {
      ReplaceLastResultRow(store, ResultRow{result, true, search.stepTimeUtc});
      search.bestDays = result.days;
      search.bestSignalDb = result.signalDb;
    }
    return;
  }
  AddResultRow(store, ResultRow{std::move(result), false, search.stepTimeUtc});
}

void RecordCandidate(ModeSearch& search, const TraceState& trace, bool bestModeOnly, ResultStore& store) {
  ModeResult result;
  result.modeLabel = trace.modeLabel;
  result.elevationDeg = search.elevationDeg;
  result.txEndAngleDeg = trace.txEndAngleDeg;
  result.rxEndAngleDeg = trace.rxEndAngleDeg;
  result.days = trace.days;
  result.signalDb = trace.signalDb;
  RecordModeResult(search, std::move(result), bestModeOnly, store);
  const bool plainF =
      trace.eHops == 0 && trace.rHops == 0 && trace.txEndAngleDeg == 0.0f && trace.rxEndAngleDeg == 0.0f;
  // Done after recording, so the row keeps the real elevation; 90 then fails Decide's test against
  // a maximum of 90 or less.
  if (bestModeOnly && plainF) search.elevationDeg = kStepEndingElevationDeg;
}

}  // namespace hopwise
