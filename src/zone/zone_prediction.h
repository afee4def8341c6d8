#pragma once

// The zone method: the prediction engine for long paths (8000 km or more). Per time step it tests the F2 layer
// at the mid-points of the minimum-hop path, finds where the ray gets through the E layer near each end
// (optionally skewed), combines the end angles into one path angle, divides the middle of the path into zones
// by the E layer seen at that angle, and records one results row. Its reasoning is printed on the console.

#include "console/console.h"
#include "geo/great_circle.h"
#include "report/records.h"
#include "report/results.h"

namespace hopwise {

// What a zone run reads; none of it is changed.
struct ZoneRunInputs {
  const PathGeometry& path;  // distance, both bearings, minimum F hops and their elevation, F2 height base,
                             // declination
  GeoPoint transmitter;      // latitude north, longitude west positive
  GeoPoint receiver;
  const StationSetup& station;
  const RunOptions& run;         // startHourUtc, endHourUtc, stepHours, skewOption
  const SolarActivity& solar;    // the sunspot number
  int month = 1;                 // 1..12, for the winter absorption
  float fractionalMonth = 0.0f;  // month + day / 31, for the F2 model
  const ReportContext& header;   // what the run's header shows
};

// What the run decided for the display of the results.
struct ZoneRunOutcome {
  bool pauseWhenFull = false;  // the operator's answer, or true with the skew option (no question asked)
};

// Runs the zone method over the window of `in.run` and adds one row per time step to `store`. A path shorter
// than 8000 km (or with no usable distance) is refused with its message and a key wait, then the program
// restarts: throws RestartRequested. A step that cannot move the time (0, or too small for the times, or not
// finite) and a window that is not finite compute no step.
ZoneRunOutcome RunZonePrediction(Console& console, const ZoneRunInputs& in, ResultStore& store);

}  // namespace hopwise
