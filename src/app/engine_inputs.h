#pragma once
// The explicit inputs of the prediction engines and of the report header, taken from the program state, so that
// the dialogue and the command line hand the engines exactly the same values.
#include "app/program_state.h"
#include "raytrace/ray_records.h"
#include "zone/zone_prediction.h"

namespace hopwise {

[[nodiscard]] RayPredictionInputs RayInputsOf(const ProgramState& state);
[[nodiscard]] ZoneRunInputs ZoneInputsOf(const ProgramState& state);
// What a report header of this state shows; `highestAcceptedElevationDeg` as left by the last ray-tracing step.
[[nodiscard]] ReportContext ReportContextOf(const ProgramState& state, float highestAcceptedElevationDeg);

}  // namespace hopwise
