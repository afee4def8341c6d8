// Whole processes of the one-shot commands: `hopwise predict` (24 hours, one frequency, best mode) and
// `hopwise muf`, each started, run and waited for.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

void RunHopwise(benchmark::State& state, std::vector<std::string> args) {
  args.insert(args.begin(), HOPWISE_BINARY);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /* O_WRONLY */, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, HOPWISE_BINARY, &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start hopwise");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("hopwise failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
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

}  // namespace
