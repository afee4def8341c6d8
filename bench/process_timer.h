#pragma once
// Times whole runs of the program: each iteration starts `hopwise` with the arguments and environment given,
// its output discarded (its input read from `standardInput` when one is named), and waits for it to end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace hopwise::bench {

inline void TimeProcess(benchmark::State& state, std::vector<std::string> args, std::vector<std::string> environment,
                        const char* standardInput = nullptr) {
  args.insert(args.begin(), HOPWISE_BINARY);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (standardInput != nullptr) posix_spawn_file_actions_addopen(&actions, 0, standardInput, O_RDONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, HOPWISE_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) {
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

}  // namespace hopwise::bench
