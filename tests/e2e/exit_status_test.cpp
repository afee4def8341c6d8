// The exit status says what happened: output that could not be written and a HOPWISE_DATE that is no date end
// with one line on standard error and a status that is not 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;
using testing::WriteFile;

const std::vector<std::string> kSunCommand{"sun", "--tx", "48.4N,123.3W", "--rx", "51.5N,0.1W", "--date", "1990-06-21"};

// Starts the program with `args`, the descriptors `actions` sets up, the signal settings of `attributes` (or the
// test's own) and only HOPWISE_DATE in its environment; the process id, or -1.
pid_t SpawnProgram(const std::vector<std::string>& args, const posix_spawn_file_actions_t& actions,
                   const posix_spawnattr_t* attributes) {
  std::vector<std::string> argText{HOPWISE_BINARY};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string date = "HOPWISE_DATE=2026-12-22";
  char* envp[] = {date.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, HOPWISE_BINARY, &actions, attributes, argv.data(), envp), 0);
  return pid;
}

class ExitStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_status_");
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs the program with `input` on standard input and standard output on `output` ("" for a closed one);
  // returns the exit status and fills `err` with standard error.
  int RunWithOutput(const std::vector<std::string>& args, const std::string& input, const std::string& output,
                    std::string& err) {
    WriteFile(work_ / "in", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (work_ / "in").c_str(), O_RDONLY, 0);
    if (output.empty()) {
      posix_spawn_file_actions_addclose(&actions, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, (work_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
    const pid_t pid = SpawnProgram(args, actions, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(pid, &status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    err = ReadFile(work_ / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  fs::path work_;
};

TEST_F(ExitStatusTest, OutputThatCouldNotBeWrittenIsAFailure) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {"one-shot command", kSunCommand, "", 2},
      {"version", {"--version"}, "", 2},
      {"scripted session", {}, "4\n", 1},
  };
  for (const Case& c : cases) {
    for (const std::string output : {"/dev/full", ""}) {
      SCOPED_TRACE(std::string(c.what) + (output.empty() ? ", closed output" : ", full device"));
      std::string err;
      EXPECT_EQ(RunWithOutput(c.args, c.input, output, err), c.status);
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_EQ(err.rfind("hopwise: standard output could not be written", 0), 0u) << err;
    }
    // The same on a device that takes everything ends normally.
    std::string err;
    EXPECT_EQ(RunWithOutput(c.args, c.input, "/dev/null", err), 0);
    EXPECT_EQ(err, "");
  }
}

TEST_F(ExitStatusTest, AHopwiseDateThatIsNoDateIsAnErrorNamingIt) {
  for (const char* date : {"2026-02-30", "garbage", "2026-13-01", "1949-12-31", "2026-12-22x", "2025-02-29"}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, kSunCommand}) {
      SCOPED_TRACE(std::string(date) + (args.empty() ? " session" : " command"));
      const ProcessResult result = RunProcess(HOPWISE_BINARY, args, work_, "4\n", {{"HOPWISE_DATE", date}});
      EXPECT_EQ(result.exitStatus, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      EXPECT_NE(result.err.find("HOPWISE_DATE: '" + std::string(date) + "' is not a date"), std::string::npos)
          << result.err;
    }
  }
  // A real date, a leap day included, is the default of the date questions.
  const ProcessResult leapDay =
      RunProcess(HOPWISE_BINARY, {}, work_, "1\nN\n\nRx\n1\n2\n\n\n\n", {{"HOPWISE_DATE", "2024-02-29"}});
  EXPECT_NE(leapDay.out.find("DAY (1-31)?  29\n"), std::string::npos) << leapDay.out;
  EXPECT_NE(leapDay.out.find("YEAR?  2024\n"), std::string::npos) << leapDay.out;
}

// A reader that stops early (`hopwise bands | head -1`) ends a command as it ends other tools: by SIGPIPE, with
// nothing on standard error. Where SIGPIPE is ignored the write fails instead, and that is status 2 with its line.
TEST(ClosedPipeTest, AReaderThatStopsEndsTheCommandAsItEndsOtherTools) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE by default");
    const fs::path work = testing::FreshTestFolder("hopwise_pipe_");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[0]);  // the reader has gone before the first line
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, (work / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // An ignored signal stays ignored across exec; the test's own disposition is put back afterwards.
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    const pid_t pid = SpawnProgram(kSunCommand, actions, ignored ? nullptr : &attributes);
    ::sigaction(SIGPIPE, &previous, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string err = ReadFile(work / "err");
    if (ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
      EXPECT_EQ(err.rfind("hopwise: standard output could not be written", 0), 0u) << err;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
      EXPECT_EQ(err, "");
    }
    fs::remove_all(work);
  }
}

}  // namespace
}  // namespace hopwise
