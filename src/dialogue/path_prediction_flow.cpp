#include <utility>

#include "dialogue/dialogues.h"
#include "dialogue/prediction_dialogues.h"
#include "dialogue/program.h"
#include "dialogue/report_devices.h"
#include "dialogue/zone_narration.h"
#include "report/output_channel.h"
#include "report/results.h"
#include "setup/engine_inputs.h"
#include "setup/headless_prediction.h"

namespace hopwise {

void RunPathPrediction(Console& console, ProgramState& state, const ChannelSettings& channels,
                       const ReportDeviceOpener& open) {
  // The main menu has cleared the screen for the method menu.
  ChoosePredictionMethod(console, state.run);
  ClearResultStore(state.results);
  TakeStationParameters(console, state.station);
  TakeRunOptions(console, state);
  // The run is the library's, watched by the path diagram or the zone narration.
  LayerModels layers;
  NullRayObserver noDiagram;
  NullZoneObserver noNarration;
  if (state.run.ZoneMethod()) {
    // The zone method over the window; it restarts the program when the path is too short for it.
    const ReportContext header = ReportContextOf(state, state.highestAcceptedElevationDeg);
    const auto run = [&](ZoneObserver& narration) {
      state.results = RunPrediction(state, RunWatchers{noDiagram, narration}, state.rayEngine, layers).store;
    };
    state.run.pauseWhenFull = RunZoneOnConsole(console, ZoneInputsOf(state), header, run).pauseWhenFull;
  } else {
    console.Clear();
    PathDiagramView diagram(console, state.rayDiagram, state.run.pauseWhenFull);
    PredictionOutcome outcome = RunPrediction(state, RunWatchers{diagram, noNarration}, state.rayEngine, layers);
    state.results = std::move(outcome.store);
    state.highestAcceptedElevationDeg = outcome.highestAcceptedElevationDeg;
  }
  ShowResults(console, state.results, ReportContextOf(state, state.highestAcceptedElevationDeg), channels, open);
}

}  // namespace hopwise
