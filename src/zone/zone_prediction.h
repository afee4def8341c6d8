#pragma once

// The zone method: the prediction engine for long paths (8000 km or more). Per time step it tests the F2 layer
// at the mid-points of the minimum-hop path, finds where the ray gets through the E layer near each end
// (optionally skewed), combines the end angles into one path angle, divides the middle of the path into zones
// by the E layer seen at that angle, and records one results row. Its reasoning goes to an observer.

#include "geo/great_circle.h"
#include "hopwise/bounds.h"
#include "iono/solar_activity.h"
#include "prediction/prediction_records.h"
#include "zone/zone_observer.h"

namespace hopwise {

// The zone method needs a path at least api::kZoneMethodShortestKm long.
[[nodiscard]] bool ZoneMethodApplies(float distanceKm);

// What a zone run reads.
struct ZoneRunInputs {
  PathGeometry path;     // distance, both bearings, minimum F hops and their elevation, F2 height base, declination
  GeoPoint transmitter;  // latitude north, longitude west positive
  GeoPoint receiver;
  StationSetup station;
  RunOptions run;                // startHourUtc, endHourUtc, stepHours, skewOption
  SolarActivity solar;           // the sunspot number
  int month = 1;                 // 1..12, for the winter absorption
  float fractionalMonth = 0.0f;  // month + day / 31, for the F2 model
};

enum class ZoneRunResult {
  kComputed,
  kPathTooShort,  // shorter than api::kZoneMethodShortestKm (or with no usable distance): nothing was computed
};

// Runs the zone method over the window of `in.run` and adds one row per time step to `store`, telling the
// observer its reasoning. A step that cannot move the time (0, or too small for the times, or not finite) and a
// window that is not finite compute no step.
[[nodiscard]] ZoneRunResult RunZonePrediction(ZoneObserver& observer, const ZoneRunInputs& in, ResultStore& store);

}  // namespace hopwise
