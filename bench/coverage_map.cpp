// The coverage map from London on 20 m at 18 UTC (21 June 2025, sunspot number 105): the model work of a world
// grid of 2 and 1 degrees for one hour and of 2 degrees for 24 hours, on 1, 2, 4 threads and all cores; the cost
// of one receiver next to that of a 24-step path prediction; and the whole `hopwise map` process.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "hopwise/hopwise.h"
#include "charts/coverage_map.h"
#include "process_timer.h"

extern char** environ;

namespace {

hopwise::api::CoverageRequest London(double step, std::vector<int> hours) {
  hopwise::api::CoverageRequest request;
  request.transmitter = hopwise::api::Place{"LONDON", 51.5f, 0.1f};
  request.date = hopwise::api::Date{2025, 6, 21};
  request.solar = hopwise::api::SolarActivity::FromSunspotNumber(105.0f);
  request.station = hopwise::api::DefaultStation(14.2f);
  request.hoursUtc = std::move(hours);
  request.gridStepDeg = step;
  return request;
}

int AllCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

std::vector<int> WholeDay() {
  std::vector<int> hours;
  for (int hour = 0; hour < 24; ++hour) hours.push_back(hour);
  return hours;
}

// Arguments: grid step in tenths of a degree, hours (1 or 24), threads (0 = all cores).
void BM_CoverageMap(benchmark::State& state) {
  const double step = static_cast<double>(state.range(0)) / 10.0;
  const hopwise::api::CoverageRequest request = London(step, state.range(1) == 24 ? WholeDay() : std::vector<int>{18});
  const int threads = state.range(2) == 0 ? AllCores() : static_cast<int>(state.range(2));
  std::size_t receivers = 0;
  for (auto _ : state) {
    hopwise::api::CoverageMap map = hopwise::api::ComputeCoverageMap(request, threads);
    receivers = map.receivers.size();
    benchmark::DoNotOptimize(map);
  }
  state.counters["threads"] = threads;
  state.counters["receivers"] = static_cast<double>(receivers);
  // Receivers times hours per second of wall time.
  state.counters["cells_per_s"] =
      benchmark::Counter(static_cast<double>(receivers) * static_cast<double>(request.hoursUtc.size()),
                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CoverageMap)
    ->ArgNames({"step10", "hours", "threads"})
    ->Args({20, 1, 1})
    ->Args({20, 1, 2})
    ->Args({20, 1, 4})
    ->Args({20, 1, 0})
    ->Args({10, 1, 1})
    ->Args({10, 1, 2})
    ->Args({10, 1, 4})
    ->Args({10, 1, 0})
    ->Args({20, 24, 2})
    ->Args({20, 24, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One receiver of the map (set up and one hour predicted), next to the 24-step best-mode prediction of the same
// path: what a map cell costs against what `hopwise predict` does for one path.
void BM_OneReceiverOneHour(benchmark::State& state) {
  const hopwise::api::PathRequest path{hopwise::api::Place{"LONDON", 51.5f, 0.1f},
                                       hopwise::api::Place{"NEW YORK", 40.7f, 74.0f}, hopwise::api::Date{2025, 6, 21},
                                       hopwise::api::PathDirection::kShort,
                                       hopwise::api::SolarActivity::FromSunspotNumber(105.0f)};
  hopwise::api::PredictionRequest run = hopwise::api::DefaultPredictionRequest(14.2f);
  run.startHourUtc = run.endHourUtc = 18.0f;
  for (auto _ : state) {
    const hopwise::api::Prediction prediction = hopwise::api::Predict(hopwise::api::SetUpPath(path), run);
    benchmark::DoNotOptimize(prediction);
  }
}
BENCHMARK(BM_OneReceiverOneHour)->Unit(benchmark::kMicrosecond);

void BM_PathPrediction24Steps(benchmark::State& state) {
  const hopwise::api::PathRequest path{hopwise::api::Place{"LONDON", 51.5f, 0.1f},
                                       hopwise::api::Place{"NEW YORK", 40.7f, 74.0f}, hopwise::api::Date{2025, 6, 21},
                                       hopwise::api::PathDirection::kShort,
                                       hopwise::api::SolarActivity::FromSunspotNumber(105.0f)};
  const hopwise::api::PredictionRequest run = hopwise::api::DefaultPredictionRequest(14.2f);
  for (auto _ : state) {
    const hopwise::api::Prediction prediction = hopwise::api::Predict(hopwise::api::SetUpPath(path), run);
    benchmark::DoNotOptimize(prediction);
  }
}
BENCHMARK(BM_PathPrediction24Steps)->Unit(benchmark::kMicrosecond);

// The whole process: `hopwise map` of the 1 degree grid at one hour, on 2 threads and on all cores.
void BM_MapProcess(benchmark::State& state) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("HOPWISE_THREADS=", 0) != 0) environment.emplace_back(*entry);
  }
  if (state.range(0) != 0) environment.push_back("HOPWISE_THREADS=" + std::to_string(state.range(0)));
  hopwise::bench::TimeProcess(state,
                              {"map", "--tx", "51.5N,0.1W", "--freq", "14.2", "--hour", "18", "--date", "2025-06-21",
                               "--ssn", "105", "--step", "1"},
                              environment);
}
BENCHMARK(BM_MapProcess)->ArgName("threads")->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
