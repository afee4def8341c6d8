// The ten-band chart of Victoria to London (21 December 1990, sunspot number 105): 240 one-hour best-mode runs
// and the hourly MUF table, model work only on 1 thread and on all cores; then the whole `hopwise bands` process,
// started, run and waited for, on 1 thread and on all cores.
#include "app/band_chart.h"

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "app/dialogues.h"
#include "cli/command_line_output.h"
#include "process_timer.h"

extern char** environ;

namespace {

hopwise::ProgramState VictoriaToLondon() {
  hopwise::CommandRequest request;
  request.subcommand = "bands";
  request.transmitter = hopwise::Location{"VICTORIA", 48.4f, 123.3f, {}};
  request.receiver = hopwise::Location{"LONDON", 51.5f, 0.1f, {}};
  request.date = hopwise::CalendarDate{21, 12, 1990};
  request.sunspotNumber = 105.0f;
  request.flux = hopwise::FluxFromSunspotNumber(request.sunspotNumber);
  std::string sunText;
  return hopwise::SetUpPath(request, sunText);
}

int AllCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void BM_BandChartModel(benchmark::State& state) {
  const hopwise::ProgramState path = VictoriaToLondon();
  const hopwise::BandChartRequest request = hopwise::DefaultBandChartRequest();
  const int threads = state.range(0) == 0 ? AllCores() : static_cast<int>(state.range(0));
  for (auto _ : state) {
    hopwise::BandChart chart = hopwise::ComputeBandChart(path, request, threads);
    benchmark::DoNotOptimize(chart);
  }
  state.counters["threads"] = threads;
}
// 1 thread, and 0 = all cores.
BENCHMARK(BM_BandChartModel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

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
// HOPWISE_THREADS=1, and 0 = the default (all cores).
BENCHMARK(BM_BandsProcess)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
