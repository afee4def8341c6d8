#pragma once
// The engines run without a screen, for the one-shot commands and the band chart: the prediction rows of a set-up
// state and what the MUF products read of it.
#include "app/program_state.h"
#include "raytrace/layer_models.h"
#include "report/muf_tables.h"
#include "report/results.h"
#include "zone/zone_prediction.h"

namespace hopwise {

// A prediction run without a screen: the rows and the highest accepted elevation the report header shows.
struct PredictionOutcome {
  ResultStore store;
  float highestAcceptedElevationDeg = 0.0f;
  ZoneRunResult zoneResult = ZoneRunResult::kComputed;  // the zone method: whether the path was long enough
};
// Runs the state's method (ray tracing or zone) over its window.
[[nodiscard]] PredictionOutcome RunPrediction(ProgramState& state);
// The same with the given layer models (ray tracing only).
[[nodiscard]] PredictionOutcome RunPrediction(ProgramState& state, LayerModels& layers);

// What the layer models of the MUF products read of the set-up path.
[[nodiscard]] MufPathInputs MufInputsOf(const ProgramState& state);

}  // namespace hopwise
