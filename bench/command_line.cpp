// Whole processes, each started, run and waited for: the one-shot commands `hopwise predict` (24 hours, one
// frequency, best mode) and `hopwise muf`; and the bare start-up: `hopwise --version`, and a scripted session that
// leaves at the main menu.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "process_timer.h"

extern char** environ;

namespace {

std::vector<std::string> Environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

void RunHopwise(benchmark::State& state, std::vector<std::string> args, const char* standardInput = nullptr) {
  hopwise::bench::TimeProcess(state, std::move(args), Environment(), standardInput);
}

void BM_PredictProcess(benchmark::State& state) {
  RunHopwise(state, {"predict", "--tx", "48.4N,123.3W", "--rx", "51.5N,0.1W", "--date", "1990-06-21", "--freq", "14.2",
                     "--from", "0", "--to", "23"});
}
BENCHMARK(BM_PredictProcess)->Unit(benchmark::kMillisecond);

void BM_MufProcess(benchmark::State& state) {
  RunHopwise(state, {"muf", "--tx", "48.4N,123.3W", "--rx", "51.5N,0.1W", "--date", "1990-06-21"});
}
BENCHMARK(BM_MufProcess)->Unit(benchmark::kMillisecond);

void BM_VersionProcess(benchmark::State& state) { RunHopwise(state, {"--version"}); }
BENCHMARK(BM_VersionProcess)->Unit(benchmark::kMillisecond);

void BM_ExitAtMenuProcess(benchmark::State& state) {
  RunHopwise(state, {}, HOPWISE_SOURCE_DIR "/tests/e2e/sessions/exit_at_once/answers.txt");
}
BENCHMARK(BM_ExitAtMenuProcess)->Unit(benchmark::kMillisecond);

}  // namespace
