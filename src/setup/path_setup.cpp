/*
 * Fills a PathSetup step by step from its two places, date and solar activity, and supplies the
 * default station. PlanHops refines the path that TracePath stored, so it runs after it;
 * ReceiverPaths does both at once for a receiver that keeps moving.
 */
#include "setup/path_setup.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "geo/hop_plan.h"
#include "geo/sun_position.h"

namespace hopwise {
bool SamePlace(const Location& a, const Location& b) {
  if (a.latitudeDeg != b.latitudeDeg) return false;
  if (std::fabs(a.latitudeDeg) == 90.0f) return true;
  // The difference is counted in whole turns: 180 and -180 give 360 / 360 = 1, a whole number, so
  // they are one meridian, while 10 and -10 give about 0.056 and differ.
  const float turns = (a.longitudeDeg - b.longitudeDeg) / 360.0f;
  return turns == std::round(turns);
}

void TracePath(PathSetup& setUp) {
  setUp.path = PathGeometryBetween(PointOf(setUp.transmitter), PointOf(setUp.receiver), setUp.pathDirection);
}

SunReport FindSunTimes(PathSetup& setUp) {
  const SunReport report = ComputeSunTimesAndGrayline(PointOf(setUp.transmitter), PointOf(setUp.receiver),
                                                      setUp.date.day, setUp.date.month, setUp.date.year);
  setUp.date.monthName = std::string(report.monthName);
  setUp.date.dayOfYear = report.dayOfYear;
  setUp.transmitter.sun = report.transmitter;
  setUp.receiver.sun = report.receiver;
  setUp.graylineText = report.graylineText;
  setUp.graylinePresent = report.graylinePresent;
  return report;
}

void PlanHops(PathSetup& setUp) {
  setUp.path = PlanPathHops(setUp.path, setUp.pathDirection, setUp.solar.sunspotNumber, setUp.date.fractionalMonth);
}

ReceiverPaths::ReceiverPaths(const PathSetup& setUp)
    : transmitter_(PointTrigOf(PointOf(setUp.transmitter))),
      declinationDeg_(SolarDeclination(setUp.date.fractionalMonth)) {}

void ReceiverPaths::TraceAndPlan(PathSetup& setUp) {
  const GeoPoint receiver = PointOf(setUp.receiver);
  // The latitudes are compared by their bits because == takes 0.0 and -0.0 as equal, and the kept
  // trigonometry has to be that of the exact value given.
  if (!receiver_ || std::bit_cast<std::uint32_t>(receiver_->point.latitudeDeg) !=
                        std::bit_cast<std::uint32_t>(receiver.latitudeDeg)) {
    receiver_ = PointTrigOf(receiver);
  }
  // The longitude is refreshed on each call, since the kept record may come from another cell of
  // the same latitude.
  receiver_->point.longitudeDeg = receiver.longitudeDeg;
  setUp.path = PlanPathHopsOfDeclination(PathGeometryOfTrig(transmitter_, *receiver_, setUp.pathDirection),
                                         setUp.pathDirection, setUp.solar.sunspotNumber, declinationDeg_);
}

StationSetup DefaultStation(float frequencyMhz) {
  StationSetup station;
  station.frequencyMhz = frequencyMhz;
  // The limit itself still counts as vertical: 7.3 MHz gets ground-level antennas, anything above
  // it horizontal ones.
  const bool horizontal = station.frequencyMhz > kVerticalDefaultsUpToMhz;
  station.txPolarisation = horizontal ? Polarisation::kHorizontal : Polarisation::kVertical;
  station.txHeightM = horizontal ? kDefaultHorizontalHeightM : 0.0f;
  station.txGainDbd = horizontal ? kDefaultHorizontalTxGainDbd : 0.0f;
  station.txPowerKw = kDefaultPowerKw;
  station.txPowerDb = 0.0f;
  station.rxPolarisation = horizontal ? Polarisation::kHorizontal : Polarisation::kVertical;
  station.rxHeightM = horizontal ? kDefaultHorizontalHeightM : 0.0f;
  station.rxGainDbd = horizontal ? kDefaultHorizontalRxGainDbd : 0.0f;
  return station;
}

}  // namespace hopwise
