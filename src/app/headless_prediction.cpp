/*
 * Runs the method chosen in the state with no screen attached and returns the rows in an outcome
 * of its own, so the result store kept in the state is not filled. The ray-tracing branch also
 * yields the highest accepted elevation, which otherwise stays at its default of 0. MufInputsOf
 * needs no run; it only gathers values the state already holds.
 */
#include "app/headless_prediction.h"

#include <sstream>

#include "app/engine_inputs.h"
#include "console/console.h"
#include "console/scripted_backend.h"
#include "raytrace/ray_prediction.h"
#include "zone/zone_prediction.h"

namespace hopwise {

PredictionOutcome RunPrediction(ProgramState& state) {
  PredictionOutcome outcome;
  // No screen: the diagram and the reasoning go to a transcript nobody reads; the zone method's pause question
  // is answered no.
  std::istringstream answers("N\n");
  std::ostringstream discarded;
  ScriptedBackend backend(answers, discarded);
  Console console(backend);
  if (state.run.zoneMethod) {
    const ReportContext header = ReportContextOf(state, 0.0f);
    (void)RunZonePrediction(console, ZoneInputsOf(state, header), outcome.store);
  } else {
    // A local engine state makes each run start from a newly constructed one, apart from the one
    // the interactive program keeps in state.rayEngine.
    RayEngineState engine;
    NullRayObserver nobody;
    outcome.highestAcceptedElevationDeg = RunRayPrediction(nobody, RayInputsOf(state), engine, outcome.store);
  }
  return outcome;
}

MufPathInputs MufInputsOf(const ProgramState& state) {
  MufPathInputs in;
  in.transmitter = GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg};
  in.path = state.path;
  in.fractionalMonth = state.date.fractionalMonth;
  in.sunspotNumber = state.solar.sunspotNumber;
  in.frequencyMhz = state.station.frequencyMhz;
  return in;
}

}  // namespace hopwise
