/*
 * Copies the fields of one set-up path into the input records that the ray tracer, the zone
 * method, the MUF products and the report headers take. The functions here compute no physics and
 * leave the state unchanged; both header builders go through ContextOf and differ in the run
 * options and elevation they pass.
 */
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
  in.transmitter = PointOf(state.transmitter);
  in.groundMap = state.groundMap;
  return in;
}

ZoneRunInputs ZoneInputsOf(const PathSetup& state) {
  // The values are matched to the record's members by position, so a change in the order of
  // ZoneRunInputs has to be repeated here; two neighbours of one type would swap unnoticed.
  return ZoneRunInputs{state.path,  PointOf(state.transmitter), PointOf(state.receiver),   state.station, state.run,
                       state.solar, state.date.month,           state.date.fractionalMonth};
}

MufPathInputs MufInputsOf(const PathSetup& state) {
  MufPathInputs in;
  in.transmitter = PointOf(state.transmitter);
  in.path = state.path;
  in.fractionalMonth = state.date.fractionalMonth;
  in.sunspotNumber = state.solar.sunspotNumber;
  in.frequencyMhz = state.station.frequencyMhz;
  return in;
}

namespace {

// The header of a report of `state` with the given run options (those of a prediction, or none for a MUF table).
ReportContext ContextOf(const PathSetup& state, const RunOptions& run, float highestAcceptedElevationDeg) {
  return ReportContext{state.transmitter,
                       state.receiver,
                       state.date,
                       state.pathDirection,
                       state.path,
                       state.solar,
                       state.station,
                       run,
                       state.graylineText,
                       state.graylinePresent,
                       highestAcceptedElevationDeg};
}

}  // namespace

ReportContext ReportContextOf(const PathSetup& state, float highestAcceptedElevationDeg) {
  return ContextOf(state, state.run, highestAcceptedElevationDeg);
}

ReportContext MufReportContextOf(const PathSetup& state) {
  // Default options stand in for state.run, and the elevation is passed as 0, so nothing of a
  // prediction's settings reaches this header.
  static const RunOptions noRun;
  return ContextOf(state, noRun, 0.0f);
}

}  // namespace hopwise
