/*
 * Runs one prediction from a set-up path and returns its rows with the outcome of the method used.
 * The two shorter overloads supply fresh layer models, silent observers and a new engine state,
 * then hand on to the full one, which picks the method.
 */
#include "setup/headless_prediction.h"

#include "raytrace/ray_prediction.h"
#include "setup/engine_inputs.h"
#include "zone/zone_prediction.h"

namespace hopwise {

PredictionOutcome RunPrediction(const PathSetup& state) {
  LayerModels layers;
  return RunPrediction(state, layers);
}

PredictionOutcome RunPrediction(const PathSetup& state, LayerModels& layers) {
  // No screen: nobody watches the engines.
  NullRayObserver nobodyTracing;
  NullZoneObserver nobodyNarrating;
  RayEngineState engine;
  return RunPrediction(state, RunWatchers{nobodyTracing, nobodyNarrating}, engine, layers);
}

PredictionOutcome RunPrediction(const PathSetup& state, RunWatchers watchers, RayEngineState& engine,
                                LayerModels& layers) {
  PredictionOutcome outcome;
  if (state.run.ZoneMethod()) {
    // Only the branch taken sets its own field: a zone run leaves the elevation at 0, a
    // ray-tracing run leaves zoneResult at kComputed.
    outcome.zoneResult = RunZonePrediction(watchers.zone, ZoneInputsOf(state), outcome.store);
  } else {
    outcome.highestAcceptedElevationDeg =
        RunRayPrediction(watchers.ray, RayInputsOf(state), engine, outcome.store, layers);
  }
  return outcome;
}

}  // namespace hopwise
