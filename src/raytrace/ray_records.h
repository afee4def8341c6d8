#pragma once
// What a ray-tracing prediction reads, and the search record that the prediction loop and the hop tracer share
// while they work through the candidate modes of one time step.
#include <string>

#include "geo/coordinates.h"
#include "geo/great_circle.h"
#include "iono/ground_map.h"
#include "iono/solar_activity.h"
#include "prediction/prediction_records.h"

namespace hopwise {

// The inputs of a run, read and never changed by it.
struct RayPredictionInputs {
  // Distance, central angle, transmitter bearing and the hop plan (minimum F hops, threshold, highest-order
  // elevation, F2 height base, declination).
  PathGeometry path;
  StationSetup station;
  RunOptions run;  // window, step, best mode or all, maximum angle, pause when full
  SolarActivity solar;
  int month = 1;                 // 1..12, for the absorption
  float fractionalMonth = 1.0f;  // month + day / 31, for the F2 layer
  GeoPoint transmitter;          // where every control point is measured from, along path.txBearingDeg
  GroundMap groundMap;
};

// The search at one time step: the candidate being tried and the step's selection of result rows.
struct ModeSearch {
  float timeUtc = 0.0f;          // the step time; the E layer raises a negative one by 24 in place
  float maxElevationDeg = 0.0f;  // working maximum of the step; lowered after two E hops on a short path and
                                 // by an F2 failure on the first or last hop (best mode)
  int hopCount = 1;              // n: the path measured in F-hop lengths
  int halfHopCount = 2;          // 2n, or 2n - 1
  float hopLengthKm = 0.0f;      // L = 2D / halfHopCount (2D for the single-E-hop candidate)
  float hopAngleDeg = 0.0f;      // the same as an arc
  float elevationDeg = 0.0f;     // elevation of the current candidate
  bool singleEHopTried = false;
  bool recordedThisStep = false;
  float stepTimeUtc = 0.0f;  // the step's time as its first row was recorded
  float bestDays = 0.0f;     // days (0..30) of the candidate that owns the step's row (best mode)
  float bestSignalDb = 0.0f;
};

}  // namespace hopwise
