#pragma once
// The explicit inputs of the prediction engines and of the report header, taken from the set-up path, so that
// the dialogue and the library hand the engines exactly the same values.
#include "raytrace/ray_records.h"
#include "report/records.h"
#include "setup/path_setup.h"
#include "zone/zone_prediction.h"

namespace hopwise {

[[nodiscard]] RayPredictionInputs RayInputsOf(const PathSetup& state);
[[nodiscard]] ZoneRunInputs ZoneInputsOf(const PathSetup& state);
// What the layer models of the MUF products read of the set-up path.
[[nodiscard]] MufPathInputs MufInputsOf(const PathSetup& state);
// What a report header of this state shows; `highestAcceptedElevationDeg` as left by the last ray-tracing step.
[[nodiscard]] ReportContext ReportContextOf(const PathSetup& state, float highestAcceptedElevationDeg);
// What the header of the hourly MUF table shows: nothing of the run options or of the search's angles.
[[nodiscard]] ReportContext MufReportContextOf(const PathSetup& state);

}  // namespace hopwise
