// Cost of a whole ray-tracing prediction without a screen to look at: 24 hourly steps of the 21 June 1990 setup
// at flux 150 on 14.2 MHz, best mode and all modes, on a short, a medium and a long path from 48.2 N 123.3 W.
// The diagram is still drawn into the console's screen, as it is in an interactive run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <ostream>
#include <sstream>

#include "dialogue/path_diagram.h"
#include "console/scripted_backend.h"
#include "geo/hop_plan.h"
#include "raytrace/ray_prediction.h"

namespace {

using hopwise::GeoPoint;

constexpr GeoPoint kTransmitter{48.2f, 123.3f};
constexpr GeoPoint kReceivers[] = {
    {37.8f, 122.4f},    // about 1200 km
    {51.5f, 0.1f},      // about 7700 km
    {-33.9f, -151.2f},  // about 12500 km
};

hopwise::RayPredictionInputs Inputs(GeoPoint receiver, bool bestModeOnly) {
  hopwise::RayPredictionInputs in;
  in.solar.fluxSfu = 150.0f;
  in.solar.sunspotNumber = (std::sqrt(0.5329f + 0.0036f * (in.solar.fluxSfu - 63.7f)) - 0.73f) / 0.0018f;
  in.month = 6;
  in.fractionalMonth = 6.0f + 21.0f / 31.0f;
  in.path = hopwise::PlanPathHops(hopwise::PathGeometryBetween(kTransmitter, receiver, hopwise::PathDirection::kShort),
                                  hopwise::PathDirection::kShort, in.solar.sunspotNumber, in.fractionalMonth);
  in.transmitter = kTransmitter;
  in.groundMap = hopwise::BuiltInGroundMap();
  in.station = hopwise::StationSetup{14.2f, hopwise::Polarisation::kHorizontal, 20.0f, 8.0f, 1.0f,
                                     0.0f,  hopwise::Polarisation::kHorizontal, 20.0f, 6.0f, "",
                                     ""};
  in.run.startHourUtc = 0.0f;
  in.run.endHourUtc = 23.0f;
  in.run.stepHours = 1.0f;
  in.run.modes = bestModeOnly ? hopwise::Modes::kBest : hopwise::Modes::kAll;
  return in;
}

// Argument 0: the receiver (0 short, 1 medium, 2 long); argument 1: 1 for best mode, 0 for all modes.
void BM_RayPrediction(benchmark::State& state) {
  const hopwise::RayPredictionInputs in =
      Inputs(kReceivers[static_cast<std::size_t>(state.range(0))], state.range(1) != 0);
  std::istringstream noAnswers;
  std::ostream discarded(nullptr);
  hopwise::ScriptedBackend backend(noAnswers, discarded);
  hopwise::Console console(backend);
  hopwise::RayEngineState engine;
  hopwise::DiagramState diagram;
  std::size_t rows = 0;
  for (auto _ : state) {
    hopwise::ClearDayWrapped(engine);
    hopwise::StartDiagramAtTop(diagram);
    console.Clear();
    hopwise::PathDiagramView view(console, diagram, in.run.pauseWhenFull);
    hopwise::ResultStore store;
    benchmark::DoNotOptimize(hopwise::RunRayPrediction(view, in, engine, store));
    rows = store.rows.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["km"] = static_cast<double>(in.path.distanceKm);
}
BENCHMARK(BM_RayPrediction)
    ->ArgNames({"path", "best"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
