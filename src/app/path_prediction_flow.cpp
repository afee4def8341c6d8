#include "app/dialogues.h"
#include "app/prediction_dialogues.h"
#include "app/program.h"
#include "app/report_devices.h"
#include "app/zone_narration.h"
#include "report/output_channel.h"
#include "report/results.h"
#include "setup/engine_inputs.h"

namespace hopwise {

void RunPathPrediction(Console& console, ProgramState& state, const ChannelSettings& channels,
                       const ReportDeviceOpener& open) {
  // The main menu has cleared the screen for the method menu.
  ChoosePredictionMethod(console, state.run);
  ClearResultStore(state.results);
  TakeStationParameters(console, state.station);
  TakeRunOptions(console, state);
  if (state.run.ZoneMethod()) {
    // The zone method over the window; it restarts the program when the path is too short for it.
    const ReportContext header = ReportContextOf(state, state.highestAcceptedElevationDeg);
    state.run.pauseWhenFull = RunZoneOnConsole(console, ZoneInputsOf(state), header, state.results).pauseWhenFull;
  } else {
    console.Clear();
    PathDiagramView diagram(console, state.rayDiagram, state.run.pauseWhenFull);
    state.highestAcceptedElevationDeg = RunRayPrediction(diagram, RayInputsOf(state), state.rayEngine, state.results);
  }
  ShowResults(console, state.results, ReportContextOf(state, state.highestAcceptedElevationDeg), channels, open);
}

}  // namespace hopwise
