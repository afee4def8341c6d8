// The ten-band chart of Victoria to London (21 December 1990, sunspot number 105): 240 one-hour best-mode runs
// and the hourly MUF table, model work only on 1 thread, on all cores and on as many threads as the work is worth;
// then the whole `hopwise bands` process, started, run and waited for, on 1 thread and with the default threads.
// The time_per_cell counter is the model work of one band-hour cell (the chart's time over its cells). The bands
// answer as the web page's /api/bands makes it (the path set up, the chart on one thread and its JSON text), and its
// JSON text alone.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "answers/answers.h"
#include "hopwise/hopwise.h"
#include "process_timer.h"

extern char** environ;

namespace {

hopwise::api::PathRequest VictoriaToLondonRequest() {
  hopwise::api::PathRequest request;
  request.transmitter = hopwise::api::Place{"VICTORIA", 48.4f, 123.3f};
  request.receiver = hopwise::api::Place{"LONDON", 51.5f, 0.1f};
  request.date = hopwise::api::Date{1990, 12, 21};
  request.solar = hopwise::api::SolarActivity::FromSunspotNumber(105.0f);
  return request;
}

hopwise::api::Path VictoriaToLondon() { return hopwise::api::SetUpPath(VictoriaToLondonRequest()); }

int AllCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void BM_BandChartModel(benchmark::State& state) {
  const hopwise::api::Path path = VictoriaToLondon();
  const hopwise::api::BandChartRequest request = hopwise::api::DefaultBandChartRequest();
  const int threads = state.range(0) < 0 ? AllCores() : static_cast<int>(state.range(0));
  for (auto _ : state) {
    hopwise::api::BandChart chart = hopwise::api::ComputeBandChart(path, request, threads);
    benchmark::DoNotOptimize(chart);
  }
  state.counters["threads"] = threads;
  state.counters["time_per_cell"] =
      benchmark::Counter(static_cast<double>(request.stations.size() * request.hoursUtc.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 1 thread, -1 = all cores, and 0 = as many as the work is worth (hopwise::api::kThreadsFromWork).
BENCHMARK(BM_BandChartModel)->Arg(1)->Arg(-1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BandsAnswerJson(benchmark::State& state) {
  const hopwise::api::PathRequest pathRequest = VictoriaToLondonRequest();
  const hopwise::api::BandChartRequest request = hopwise::api::DefaultBandChartRequest();
  for (auto _ : state) {
    const hopwise::answers::BandsAnswer answer =
        hopwise::answers::AnswerBands(hopwise::api::SetUpPath(pathRequest), request, 1);
    std::string text = hopwise::answers::Write(answer, hopwise::answers::Format::kJson);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BandsAnswerJson)->Unit(benchmark::kMicrosecond);

void BM_BandsJsonText(benchmark::State& state) {
  const hopwise::answers::BandsAnswer answer =
      hopwise::answers::AnswerBands(VictoriaToLondon(), hopwise::api::DefaultBandChartRequest(), 1);
  for (auto _ : state) {
    std::string text = hopwise::answers::Write(answer, hopwise::answers::Format::kJson);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BandsJsonText)->Unit(benchmark::kMicrosecond);

void BM_BandsProcess(benchmark::State& state) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("HOPWISE_THREADS=", 0) != 0) environment.emplace_back(*entry);
  }
  if (state.range(0) == 1) environment.emplace_back("HOPWISE_THREADS=1");
  hopwise::bench::TimeProcess(
      state, {"bands", "--tx", "48.4N,123.3W", "--rx", "51.5N,0.1W", "--date", "1990-12-21", "--ssn", "105"},
      environment);
}
// HOPWISE_THREADS=1, and 0 = the default (as many threads as the work is worth).
BENCHMARK(BM_BandsProcess)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
