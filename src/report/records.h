#pragma once
// What the reports read: the records of the path, the date, the solar activity and the prediction, and the
// context a report header shows. The program state owns one of each for the life of the program; a restart
// resets them to zeros and empty texts.
#include <string>

#include "geo/great_circle.h"
#include "geo/location.h"
#include "iono/solar_activity.h"
#include "muf/muf_computation.h"
#include "prediction/prediction_records.h"

namespace hopwise {

// Everything a report header shows, read at the time the report is written.
struct ReportContext {
  const Location& transmitter;
  const Location& receiver;
  const PredictionDate& date;
  PathDirection pathDirection;
  const PathGeometry& path;
  const SolarActivity& solar;
  const StationSetup& station;
  const RunOptions& run;
  const std::string& graylineText;
  bool graylinePresent;
  float highestAcceptedElevationDeg;  // as left by the last time step of the ray-tracing search
};

}  // namespace hopwise
