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
  PredictionOutcome outcome;
  // No screen: nobody watches the engines.
  if (state.run.ZoneMethod()) {
    NullZoneObserver nobody;
    outcome.zoneResult = RunZonePrediction(nobody, ZoneInputsOf(state), outcome.store);
  } else {
    RayEngineState engine;
    NullRayObserver nobody;
    outcome.highestAcceptedElevationDeg = RunRayPrediction(nobody, RayInputsOf(state), engine, outcome.store, layers);
  }
  return outcome;
}

MufPathInputs MufInputsOf(const PathSetup& state) {
  MufPathInputs in;
  in.transmitter = GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg};
  in.path = state.path;
  in.fractionalMonth = state.date.fractionalMonth;
  in.sunspotNumber = state.solar.sunspotNumber;
  in.frequencyMhz = state.station.frequencyMhz;
  return in;
}

}  // namespace hopwise
