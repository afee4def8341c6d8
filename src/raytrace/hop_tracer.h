#pragma once
// The hop tracer: follows one candidate mode from the transmitter towards the receiver in quarter-hop steps,
// deciding at every E-layer crossing and F2 reflection whether the ray is reflected, passes or is refracted,
// and tells its observer how the ray goes, with a message at every failure.
#include <string>

#include "iono/control_point.h"
#include "iono/signal_budget.h"
#include "raytrace/layer_models.h"
#include "raytrace/ray_observer.h"
#include "raytrace/ray_records.h"

namespace hopwise {

// What the search does next after a traced candidate.
enum class TraceOutcome {
  kModeComplete,  // the mode reached the receiver; the trace state holds its result
  kModeFailed,    // the mode ends with zero days; it is still recorded
  kNextHalfHop,   // try the next half-hop count
  kNextHopCount,  // go on with hop count n + 1
};

// The tracer's one record, reused for every candidate of a run; the search reads it after each outcome.
struct TraceState {
  float position = 0.0f;  // from the transmitter in F-hop lengths, in quarter steps
  int fHops = 0;
  int eHops = 0;
  int rHops = 0;
  float days = 0.0f;  // 0..30: the smallest F2 day figure met so far, 30 at the start
  float absorptionDb = 0.0f;
  float groundLossDb = 0.0f;
  float signalBudgetDb = 0.0f;  // the start estimate, then the budget of the completed mode
  float signalDb = 0.0f;        // dB over 0.5 microvolt
  std::string modeLabel;        // " 2F", " 1E1F"
  float txEndAngleDeg = 0.0f;   // E refraction angle at the first hop, 0 = none
  float rxEndAngleDeg = 0.0f;   // E refraction angle at the last hop, 0 = none
  // Kept from one candidate to the next, never reset: the angle of the next E-layer absorption and the latest
  // E critical angle. The latest may be noted but not yet worked out (pending, with the frequency and foE it is
  // of) until the tracer reads it.
  float absorptionAngleDeg = 0.0f;
  float criticalAngleDeg = 0.0f;
  bool criticalAnglePending = false;
  float pendingFrequencyMhz = 0.0f;
  float pendingFoEMhz = 0.0f;
  ControlPoint controlPoint;  // the latest point evaluated
};

// Traces the search's current candidate (hop count, half-hop length L, hop arc, elevation) from its start:
// announces it to the observer, estimates its signal (below -10 dB it fails at once), then walks it hop by hop.
// A completed mode leaves its label, counts, days (0..30), losses and signal budget in dB in the trace state,
// with the antenna gains at the end angles (6 dB for an isotropic receiver). A best-mode run whose F2 layer fails
// outright on the first or last hop lowers the search's working maximum to the candidate's elevation.
[[nodiscard]] TraceOutcome TraceCandidate(RayObserver& observer, const RayPredictionInputs& in, ModeSearch& search,
                                          TraceState& trace, LayerModels& layers);

// Goes on with the last trace at its ground check with the days set to 0: it completes again if its last ground
// point reached the receiver, reports an overshoot, or fails with "MUF TOO LOW TO CONTINUE THIS PATH.".
[[nodiscard]] TraceOutcome ResumeAtGroundCheck(RayObserver& observer, const RayPredictionInputs& in, ModeSearch& search,
                                               TraceState& trace, LayerModels& layers);

}  // namespace hopwise
