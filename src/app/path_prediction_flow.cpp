#include "app/dialogues.h"
#include "app/prediction_dialogues.h"
#include "app/program.h"
#include "report/output_channel.h"
#include "report/results.h"
#include "zone/zone_prediction.h"

namespace hopwise {
namespace {

// What the report header of the results reads, as the program state holds it now.
ReportContext ResultsReportContext(const ProgramState& state) {
  const float highestAcceptedElevationDeg = state.highestAcceptedElevationDeg;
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

}  // namespace

void RunPathPrediction(Console& console, ProgramState& state, const ChannelSettings& channels) {
  // The main menu has cleared the screen for the method menu.
  ChoosePredictionMethod(console, state.run);
  ClearResultStore(state.results);
  TakeStationParameters(console, state.station);
  TakeRunOptions(console, state);
  if (state.run.zoneMethod) {
    // The zone method over the window; it restarts the program when the path is too short for it.
    const ReportContext header = ResultsReportContext(state);
    const ZoneRunInputs zoneInputs{state.path,
                                   GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg},
                                   GeoPoint{state.receiver.latitudeDeg, state.receiver.longitudeDeg},
                                   state.station,
                                   state.run,
                                   state.solar,
                                   state.date.month,
                                   state.date.fractionalMonth,
                                   header};
    state.run.pauseWhenFull = RunZonePrediction(console, zoneInputs, state.results).pauseWhenFull;
  } else {
    console.Clear();
    RayPredictionInputs in;
    in.path = state.path;
    in.station = state.station;
    in.run = state.run;
    in.solar = state.solar;
    in.month = state.date.month;
    in.fractionalMonth = state.date.fractionalMonth;
    in.transmitter = GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg};
    in.groundMap = state.groundMap;
    state.highestAcceptedElevationDeg = RunRayPrediction(console, in, state.rayEngine, state.results);
  }
  ShowResults(console, state.results, ResultsReportContext(state), channels);
}

}  // namespace hopwise
