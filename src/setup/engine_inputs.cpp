#include "setup/engine_inputs.h"

namespace hopwise {

RayPredictionInputs RayInputsOf(const PathSetup& state) {
  RayPredictionInputs in;
  in.path = state.path;
  in.station = state.station;
  in.run = state.run;
  in.solar = state.solar;
  in.month = state.date.month;
  in.fractionalMonth = state.date.fractionalMonth;
  in.transmitter = GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg};
  in.groundMap = state.groundMap;
  return in;
}

ZoneRunInputs ZoneInputsOf(const PathSetup& state) {
  return ZoneRunInputs{state.path,
                       GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg},
                       GeoPoint{state.receiver.latitudeDeg, state.receiver.longitudeDeg},
                       state.station,
                       state.run,
                       state.solar,
                       state.date.month,
                       state.date.fractionalMonth};
}

MufPathInputs MufInputsOf(const PathSetup& state) {
  MufPathInputs in;
  in.transmitter = GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg};
  in.path = state.path;
  in.fractionalMonth = state.date.fractionalMonth;
  in.sunspotNumber = state.solar.sunspotNumber;
  in.frequencyMhz = state.station.frequencyMhz;
  return in;
}

ReportContext ReportContextOf(const PathSetup& state, float highestAcceptedElevationDeg) {
  return ReportContext{state.transmitter,
                       state.receiver,
                       state.date,
                       state.pathDirection,
                       state.path,
                       state.solar,
                       state.station,
                       state.run,
                       state.graylineText,
                       state.graylinePresent,
                       highestAcceptedElevationDeg};
}

ReportContext MufReportContextOf(const PathSetup& state) {
  static const RunOptions noRun;
  return ReportContext{state.transmitter,
                       state.receiver,
                       state.date,
                       state.pathDirection,
                       state.path,
                       state.solar,
                       state.station,
                       noRun,
                       state.graylineText,
                       state.graylinePresent,
                       0.0f};
}

}  // namespace hopwise
