#pragma once
// The two ends of a path and the date of a prediction, as the operator gave them.
#include <cstdint>
#include <string>

#include "geo/coordinates.h"
#include "geo/sun_times.h"

namespace hopwise {

// One end of the path: the name as typed, the position, and the sun times of the prediction date.
struct Location {
  std::string name;
  float latitudeDeg = 0.0f;   // north positive
  float longitudeDeg = 0.0f;  // west positive
  SunTimes sun;
};

// Where the location is, without its name and sun times.
[[nodiscard]] inline GeoPoint PointOf(const Location& location) {
  return GeoPoint{location.latitudeDeg, location.longitudeDeg};
}

// The prediction date as the operator gave it; monthName is empty until a date has been taken.
struct PredictionDate {
  int16_t day = 0;
  int16_t month = 0;
  int16_t year = 0;
  float fractionalMonth = 0.0f;  // month + day / 31
  std::string monthName;         // "JAN".."DEC"
  int16_t dayOfYear = 0;
};

}  // namespace hopwise
