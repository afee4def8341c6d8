#pragma once
// The prediction run of a set-up path, for the dialogue (watched by its diagram and narration) and, without a
// screen, for the library and the band chart.
#include "raytrace/layer_models.h"
#include "raytrace/ray_prediction.h"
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
// What watches a run: the ray tracer's and the zone method's observers (the dialogue's path diagram and zone
// narration). The library's runs are watched by nobody.
struct RunWatchers {
  RayObserver& ray;
  ZoneObserver& zone;
};

// Runs the set-up run's method (ray tracing or zone) over its window, told to the watchers, with the ray engine's
// run-long record the caller keeps and the given layer models (ray tracing only).
[[nodiscard]] PredictionOutcome RunPrediction(const PathSetup& setUp, RunWatchers watchers, RayEngineState& engine,
                                              LayerModels& layers);

// Runs the set-up run's method (ray tracing or zone) over its window.
[[nodiscard]] PredictionOutcome RunPrediction(const PathSetup& setUp);
// The same with the given layer models (ray tracing only).
[[nodiscard]] PredictionOutcome RunPrediction(const PathSetup& setUp, LayerModels& layers);

}  // namespace hopwise
