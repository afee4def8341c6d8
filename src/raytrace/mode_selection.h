#pragma once
// Which recorded modes become, replace or follow the result row of a time step.
#include "prediction/prediction_records.h"
#include "raytrace/hop_tracer.h"
#include "raytrace/ray_records.h"

namespace hopwise {

// Records one mode of the step at search.timeUtc. The step's first mode adds the step's row under the time text
// and becomes the best. Later modes: in best-mode runs one replaces the row when its days (0..30) exceed the best
// by more than 1 with a signal above 4 dB, or exceed the best with a stronger signal (ties keep the earlier);
// in all-modes runs each adds a row under a blank time. A mode with a figure that is not a number is recorded as
// a failed mode (0 days, no signal, such angles 0).
void RecordModeResult(ModeSearch& search, ModeResult result, bool bestModeOnly, ResultStore& store);

// Records the candidate the tracer left (its label, end angles, days and signal, at the search's elevation).
// In best-mode runs a candidate with neither E nor R hops nor end angles then sets the search's elevation to 90
// degrees, which ends the step.
void RecordCandidate(ModeSearch& search, const TraceState& trace, bool bestModeOnly, ResultStore& store);

}  // namespace hopwise
