#pragma once
// The engines run without a screen, for the library and the band chart: the prediction rows of a set-up path and
// what the MUF products read of it.
#include "raytrace/layer_models.h"
#include "report/muf_tables.h"
#include "report/results.h"
#include "setup/path_setup.h"
#include "zone/zone_prediction.h"

namespace hopwise {

// A prediction run without a screen: the rows and the highest accepted elevation the report header shows.
struct PredictionOutcome {
  ResultStore store;
  float highestAcceptedElevationDeg = 0.0f;
  ZoneRunResult zoneResult = ZoneRunResult::kComputed;  // the zone method: whether the path was long enough
};
// Runs the set-up run's method (ray tracing or zone) over its window.
[[nodiscard]] PredictionOutcome RunPrediction(const PathSetup& setUp);
// The same with the given layer models (ray tracing only).
[[nodiscard]] PredictionOutcome RunPrediction(const PathSetup& setUp, LayerModels& layers);

// What the layer models of the MUF products read of the set-up path.
[[nodiscard]] MufPathInputs MufInputsOf(const PathSetup& setUp);

}  // namespace hopwise
