#pragma once
// The ray-tracing prediction: for every time step of the window, the candidate modes of the path are tried in a
// fixed order (fewest hops first), each traced hop by hop under the eyes of an observer, and the selection rules
// decide which of them fill the results table.
#include "prediction/prediction_records.h"
#include "raytrace/hop_tracer.h"
#include "raytrace/layer_models.h"
#include "raytrace/ray_observer.h"
#include "raytrace/ray_records.h"

namespace hopwise {

// What the engine keeps for a whole run (and the program state owns): whether a step time has passed 24 UTC,
// and the tracer's record, which is reused for every candidate.
struct RayEngineState {
  bool dayWrapped = false;
  TraceState trace;
};

// Before a run: no step time has passed 24 UTC yet.
void ClearDayWrapped(RayEngineState& engine);

// Highest search count of F-hop lengths: a mode label shows at most two digits per group, and an operator
// maximum of 90 degrees or more would otherwise let the search climb towards 90 degrees without end.
inline constexpr int kMostHopCount = 99;
// Most time steps of one run, whatever the window and step: a 48-hour window in steps of about 17 seconds.
inline constexpr int kMostTimeSteps = 10000;

// Working maximum elevation (degrees) at the start of a step: the operator's maximum when above 0, otherwise the
// highest-order elevation of the hop plan, raised to 30 degrees below 3.5 MHz and to 20 degrees below 7 MHz.
[[nodiscard]] float StepMaxElevation(float maxAngleDeg, float highestOrderElevationDeg, float frequencyMhz);

// Runs the window of in.run from startHourUtc to endHourUtc in steps of stepHours, showing each traced candidate
// to the observer and adding the result rows to the store. A step that is 0, not a number or too small to move the
// times computes nothing; the run also ends at a time that did not move on in the step's direction, and after
// kMostTimeSteps steps. Returns the working maximum elevation (degrees) left by the last step, the step maximum when
// none ran.
float RunRayPrediction(RayObserver& observer, const RayPredictionInputs& in, RayEngineState& engine,
                       ResultStore& store);
// The same with the given layer models in place of the ionosphere's.
float RunRayPrediction(RayObserver& observer, const RayPredictionInputs& in, RayEngineState& engine, ResultStore& store,
                       LayerModels& layers);

}  // namespace hopwise
