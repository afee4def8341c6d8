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
  // RAY ENGINE: the highest accepted elevation is the working maximum left by the search's last time step.
  const float highestAcceptedElevationDeg = 0.0f;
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
    // RAY ENGINE: RunRayPrediction from startHourUtc to endHourUtc in steps of stepHours.
  }
  ShowResults(console, state.results, ResultsReportContext(state), channels);
}

}  // namespace hopwise
