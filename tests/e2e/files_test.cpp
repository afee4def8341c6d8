// The program's files as another user, another program or a hostile folder leaves them: things that are not
// files, files the user may not read or write, and two programs storing the location file at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/run_process.h"
#include "support/test_folder.h"

extern char** environ;

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;
using testing::WriteFile;

constexpr const char* kUseStored = "1\nY\n";
constexpr const char* kStoreNew = "1\nN\nNew\n1\n2\nY\n";
constexpr const char* kOldRecord = "\"Old\" 1  2 \r\n";
// The hourly MUF table on the printer, then the answers run out at the menu.
constexpr const char* kPrintTable =
    "1\nN\nVictoria\n48.4\n123.3\nN\nYangon\n16.8\n-96.2\n21\n6\n1990\nS\n\n\n1\nP\n4\n";

std::string Failure(int code, int step) {
  return "ERROR NUMBER = " + std::to_string(code) + "\nLAST LINE NUMBER = " + std::to_string(step) + "\n";
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_files_");
    // Open to every user, so that the program can also run as one without rights of its own.
    fs::permissions(work_, fs::perms::all);
  }
  void TearDown() override { fs::remove_all(work_); }

  ProcessResult Run(const std::string& answers, std::map<std::string, std::string> environment = {}) {
    environment.emplace("HOPWISE_DATE", "2026-12-22");
    return RunProcess(HOPWISE_BINARY, {}, work_, answers, environment, 20);
  }
  // Runs the program as a user who owns nothing here (the superuser may read and write every file).
  ProcessResult RunUnprivileged(const std::string& answers, const std::vector<std::string>& args = {}) {
    const std::map<std::string, std::string> environment{{"HOPWISE_DATE", "2026-12-22"}};
    if (::geteuid() != 0) return RunProcess(HOPWISE_BINARY, args, work_, answers, environment, 20);
    std::vector<std::string> command{"--reuid=65534", "--regid=65534", "--clear-groups", HOPWISE_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    return RunProcess("/usr/bin/setpriv", command, work_, answers, environment, 20);
  }

  fs::path work_;
};

TEST_F(FilesTest, ALocationFileThatIsNotAFileIsAFailureOfTheFileAndNeverBlocks) {
  ASSERT_EQ(::mkfifo((work_ / "fifo").c_str(), 0644), 0);
  fs::create_directory(work_ / "folder");
  const fs::path things[] = {work_ / "fifo", work_ / "folder", "/dev/zero"};
  for (const fs::path& thing : things) {
    SCOPED_TRACE(thing);
    fs::remove(work_ / "HOPWISE.QTH");
    fs::create_symlink(thing, work_ / "HOPWISE.QTH");
    const ProcessResult result = Run(kUseStored);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.out.find(Failure(75, 1430)), std::string::npos) << result.out;
  }
}

TEST_F(FilesTest, APrinterThatCannotTakeTheReportIsAPrinterFailureAndADeviceStillPrints) {
  ASSERT_EQ(::mkfifo((work_ / "no_reader").c_str(), 0644), 0);
  fs::create_directory(work_ / "folder");
  struct Case {
    fs::path printer;
    int status;
    bool printed;
  };
  const Case cases[] = {
      {work_ / "no_reader", 1, false},
      {work_ / "folder", 1, false},
      {"/dev/null", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    const ProcessResult result = Run(kPrintTable, {{"HOPWISE_PRINTER", c.printer.string()}});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out.find(Failure(25, 6410)) == std::string::npos, c.printed) << result.out;
  }
}

TEST_F(FilesTest, AFileTheUserMayNotReadOrWriteIsPermissionDeniedAndStaysAsItIs) {
  if (::geteuid() == 0 && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv to run without rights";
  const fs::path qth = work_ / "HOPWISE.QTH";
  struct Case {
    const char* what;
    fs::perms mode;
    const char* answers;
    int step;
  };
  const Case cases[] = {
      {"read-only file, store", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, kStoreNew,
       1470},
      {"unreadable file, read", fs::perms::none, kUseStored, 1430},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(qth, kOldRecord);
    fs::permissions(qth, c.mode);
    const ProcessResult result = RunUnprivileged(c.answers);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.out.find(Failure(70, c.step)), std::string::npos) << result.out << result.err;
    fs::permissions(qth, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(qth), kOldRecord);
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1);
  }
  // A one-shot command says why the stored transmitter cannot be used.
  fs::permissions(qth, fs::perms::none);
  const ProcessResult result = RunUnprivileged("", {"sun", "--rx", "51.5N,0.1W"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "hopwise sun: option --tx is missing and HOPWISE.QTH cannot be read (permission denied)\n");
}

// Starts the program with `answers` on standard input and its output thrown away.
pid_t Start(const fs::path& workDir, const fs::path& answers) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, answers.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  char* argv[] = {const_cast<char*>(HOPWISE_BINARY), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, HOPWISE_BINARY, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// The exit status, or -1 when the program has not ended within the time (it is then killed).
int Finish(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(FilesTest, TwoProgramsStoringAtOnceBothEndNormallyAndLeaveOneWholeRecord) {
  // Each session stores its own transmitter 50 times: menu 2, a new transmitter stored, a receiver and date, and
  // the zone method, which on this short path starts the program again.
  const std::string names[] = {"Alpha", "Bravo"};
  std::vector<pid_t> programs;
  for (const std::string& name : names) {
    std::string answers;
    for (int store = 0; store < 50; ++store) {
      answers += "2\nN\n" + name + "\n10\n20\nY\nLondon\n51.5\n0.1\n21\n6\n1990\nS\n\n\n2\n14.2\n\n\n\n\n";
    }
    answers += "4\n";
    WriteFile(work_ / (name + ".answers"), answers);
  }
  ::setenv("HOPWISE_DATE", "2026-12-22", 1);
  for (const std::string& name : names) programs.push_back(Start(work_, work_ / (name + ".answers")));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (const pid_t pid : programs) {
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Finish(pid, deadline), 0);
  }
  const std::string stored = ReadFile(work_ / "HOPWISE.QTH");
  EXPECT_TRUE(stored == "\"Alpha\" 10  20 \r\n" || stored == "\"Bravo\" 10  20 \r\n") << stored;
  EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace hopwise
