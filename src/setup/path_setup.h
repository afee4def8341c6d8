#pragma once
// The set-up path: what the setup sequence (locations, date, direction, sun times, solar activity, hop plan)
// leaves for the MUF products and the prediction runs, and the steps that fill it. The interactive program and
// the library set a path up through the same steps.
#include <optional>
#include <string>

#include "geo/great_circle.h"
#include "geo/location.h"
#include "geo/sun_times.h"
#include "iono/ground_map.h"
#include "iono/solar_activity.h"
#include "prediction/prediction_records.h"

namespace hopwise {

struct PathSetup {
  Location transmitter;
  Location receiver;
  PredictionDate date;
  PathDirection pathDirection = PathDirection::kShort;
  PathGeometry path;
  SolarActivity solar;
  StationSetup station;
  RunOptions run;
  GroundMap groundMap;
  std::string graylineText;
  bool graylinePresent = false;
};

// The same point of the Earth: equal latitudes, and equal longitudes (a whole turn apart counts as equal) unless
// both are at the same pole. A path needs two different places.
[[nodiscard]] bool SamePlace(const Location& a, const Location& b);

// The path both ways between the two ends in the set-up direction: the transmitter's bearing outwards, the
// receiver's inwards. The hop plan is left for PlanHops, once the solar activity is known.
void TracePath(PathSetup& setUp);

// Sunrise, sunset and grayline of both ends for the set-up date: fills the ends' SunTimes, the month name, the day
// of year and the grayline text, and returns the report that the sun-times table shows.
SunReport FindSunTimes(PathSetup& setUp);

// The hop plan of the traced path for the set-up solar activity and date.
void PlanHops(PathSetup& setUp);

// TracePath and PlanHops for many receivers of one transmitter, date and solar activity (the cells of a coverage
// map), bit for bit what the two give: the transmitter's latitude trigonometry and the date's declination are
// worked out once, and a receiver's latitude trigonometry is kept while the receivers stay on one latitude (as the
// cells of a grid row do).
class ReceiverPaths {
 public:
  // For receivers of `setUp`'s transmitter, direction, date and solar activity.
  explicit ReceiverPaths(const PathSetup& setUp);
  // TracePath then PlanHops of `setUp`, whose receiver has moved (its transmitter, direction, date and solar
  // activity are the ones this was made for).
  void TraceAndPlan(PathSetup& setUp);

 private:
  PointTrig transmitter_;
  float declinationDeg_ = 0.0f;
  std::optional<PointTrig> receiver_;  // the last receiver's
};

// The station a frequency implies before any change: above 7.3 MHz horizontal antennas at 20 m with 8 dBd at the
// transmitter and 6 dBd at the receiver, else vertical ones at ground level with 0 dBd; 1 kW.
[[nodiscard]] StationSetup DefaultStation(float frequencyMhz);

// The defaults DefaultStation uses, which the station dialogue offers as well.
using api::kDefaultHorizontalHeightM;
using api::kDefaultHorizontalRxGainDbd;
using api::kDefaultHorizontalTxGainDbd;
using api::kDefaultPowerKw;
using api::kVerticalDefaultsUpToMhz;

}  // namespace hopwise
