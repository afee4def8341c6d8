// The interactive program on a pseudo-terminal: what the terminal shows at each wait, and that the terminal's
// modes are restored when the program ends, normally or by Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>

#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;

// Removes the terminal's control sequences, keeping the text and turning cursor moves into line breaks.
std::string PlainText(const std::string& raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < raw.size() && !(raw[j] >= '@' && raw[j] <= '~')) ++j;
      if (j < raw.size() && raw[j] == 'H') text += '\n';
      i = j;
      continue;
    }
    if (raw[i] != '\r') text += raw[i];
  }
  return text;
}

// How the program is started on the terminal: alone, or as a job of a small shell that can stop and continue it.
enum class Start { kAlone, kAsJob };

// The small shell: the program runs as a job in a process group of its own in the foreground. When the job stops,
// the shell takes the terminal back, writes "[stopped]" and waits for a line; then it gives the terminal back to
// the job and continues it, as `fg` does. It ends with the job's status.
[[noreturn]] void RunAsJob() {
  ::signal(SIGTTOU, SIG_IGN);
  ::signal(SIGTTIN, SIG_IGN);
  ::signal(SIGTSTP, SIG_IGN);
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    for (const int signal : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(signal, SIG_DFL);
    ::execl(HOPWISE_BINARY, HOPWISE_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(125);
    if (!WIFSTOPPED(status)) ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    const char notice[] = "[stopped]\n";
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, notice, sizeof notice - 1);
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
    ::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);
  }
}

class PtySession {
 public:
  explicit PtySession(const fs::path& workDir, Start start = Start::kAlone) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(workDir.c_str()) != 0) ::_exit(126);
      ::setenv("HOPWISE_DATE", "2026-12-22", 1);
      ::setenv("TERM", "xterm", 1);
      // The signals that dump a core leave none behind.
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (start == Start::kAsJob) RunAsJob();
      ::execl(HOPWISE_BINARY, HOPWISE_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PtySession() {
    if (pid_ > 0 && !exited_) {
      const pid_t foreground = ::tcgetpgrp(master_);
      if (foreground > 0 && foreground != pid_) ::kill(-foreground, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Reads until the plain text since the last wait holds each of `texts` (true) or the time runs out (false).
  bool WaitFor(std::initializer_list<std::string> texts, int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string plain = PlainText(raw_.substr(mark_));
      bool all = true;
      for (const std::string& text : texts) all = all && plain.find(text) != std::string::npos;
      if (all) {
        mark_ = raw_.size();
        return true;
      }
      Pump(50);
    }
    return false;
  }
  bool WaitFor(const std::string& text, int seconds = 10) { return WaitFor({text}, seconds); }
  void Send(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // The exit status, 128 + the signal that ended the program, or -1 when it has not ended in time.
  int Wait(int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      Pump(20);
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        endedBySignal_ = WIFSIGNALED(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  // The program ended by a signal (rather than by exiting with a status).
  bool EndedBySignal() const { return endedBySignal_; }
  void Signal(int signal) { ::kill(pid_, signal); }
  // A signal to the job in the terminal's foreground, as the terminal sends its own.
  void SignalForeground(int signal) { ::kill(-::tcgetpgrp(master_), signal); }
  // The terminal changes its size; the program in the foreground is told so.
  void Resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // What the program writes to the terminal during the next `milliseconds`.
  std::string OutputDuring(int milliseconds) {
    const std::size_t before = raw_.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) Pump(20);
    mark_ = raw_.size();
    return raw_.substr(before);
  }
  termios Modes() const {
    termios modes{};
    ::tcgetattr(master_, &modes);
    return modes;
  }
  const std::string& Raw() const { return raw_; }

 private:
  void Pump(int milliseconds) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, milliseconds) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) raw_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool endedBySignal_ = false;
  std::string raw_;
  std::size_t mark_ = 0;
};

class InteractiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_pty_");
  }
  void TearDown() override { fs::remove_all(work_); }
  fs::path work_;
};

TEST_F(InteractiveTest, TitleKeyWaitMenuAndExitRestoreTheTerminal) {
  PtySession session(work_);
  ASSERT_TRUE(session.WaitFor("PRESS ANY KEY WHEN READY TO BEGIN")) << PlainText(session.Raw());
  // The key of a key wait is not echoed: the menu follows and no 'x' shows.
  session.Send("x");
  ASSERT_TRUE(session.WaitFor("WHICH CHOICE?")) << PlainText(session.Raw());
  EXPECT_EQ(PlainText(session.Raw()).find("x"), std::string::npos);
  session.Send("4\r");
  EXPECT_EQ(session.Wait(), 0);
  // The modes a new terminal starts with (read after the exit: read at the start they may already be the
  // program's own, which it sets within a millisecond of starting).
  const termios after = session.Modes();
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG), static_cast<tcflag_t>(ECHO | ICANON | ISIG));
}

// A short whole session: the hourly MUF table on the screen, with its pause before the row on line 20 and the
// closing prompt, then exit.
TEST_F(InteractiveTest, HourlyMufTableOnTheScreen) {
  PtySession session(work_);
  ASSERT_TRUE(session.WaitFor("PRESS ANY KEY WHEN READY TO BEGIN"));
  session.Send(" ");
  ASSERT_TRUE(session.WaitFor("WHICH CHOICE?"));
  const char* answers[] = {"1",   "N",  "Victoria", "48.4", "123.3", "N", "London", "51.5",
                           "0.1", "21", "6",        "1990", "S",     "",  ""};
  for (const char* answer : answers) session.Send(std::string(answer) + "\r");
  ASSERT_TRUE(session.WaitFor("ENTER YOUR CHOICE (1 OR 2)")) << PlainText(session.Raw());
  session.Send("1\r");
  ASSERT_TRUE(session.WaitFor("(S/P)?"));
  session.Send("S\r");
  // The table stops before the row on line 20 (hour 7) with the prompt at line 24, column 56.
  ASSERT_TRUE(session.WaitFor("PRESS ANY KEY TO GO ON")) << PlainText(session.Raw());
  EXPECT_NE(session.Raw().find("\x1b[24;1H" + std::string(55, ' ') + "PRESS ANY KEY TO GO ON"), std::string::npos);
  EXPECT_EQ(PlainText(session.Raw()).find(" 7  "), std::string::npos);
  session.Send("k");
  ASSERT_TRUE(session.WaitFor({"23 ", "PRESS ANY KEY TO GO ON"}));
  session.Send("k");
  ASSERT_TRUE(session.WaitFor("WHICH CHOICE?"));
  session.Send("4\r");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_TRUE(session.Modes().c_lflag & ECHO);
}

TEST_F(InteractiveTest, TypedAnswersEchoWithBackspace) {
  PtySession session(work_);
  ASSERT_TRUE(session.WaitFor("PRESS ANY KEY WHEN READY TO BEGIN"));
  session.Send(" ");
  ASSERT_TRUE(session.WaitFor("WHICH CHOICE?"));
  session.Send(
      "9\x7f"
      "5\r");  // 9, backspace, 5: the answer is 5, asked again
  ASSERT_TRUE(session.WaitFor("WHICH CHOICE? 5"));
  session.Send("4\r");
  EXPECT_EQ(session.Wait(), 0);
}

TEST_F(InteractiveTest, CtrlCAtAPromptEndsTheProgramAndRestoresTheTerminal) {
  PtySession session(work_);
  ASSERT_TRUE(session.WaitFor("PRESS ANY KEY WHEN READY TO BEGIN"));
  session.Send("\r");
  ASSERT_TRUE(session.WaitFor("WHICH CHOICE?"));
  session.Send("\x03");
  EXPECT_EQ(session.Wait(), 130);
  const termios after = session.Modes();
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ISIG);
}

// Every signal that ends the program restores the terminal first, and the program then ends by that signal, so
// that whoever started it sees what ended it.
TEST_F(InteractiveTest, SignalsThatEndTheProgramRestoreTheTerminal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal));
    PtySession session(work_);
    ASSERT_TRUE(session.WaitFor("PRESS ANY KEY WHEN READY TO BEGIN"));
    session.Signal(signal);
    EXPECT_EQ(session.Wait(), 128 + signal);
    EXPECT_TRUE(session.EndedBySignal());
    const termios after = session.Modes();
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ICANON);
  }
}

// Ctrl-Z, or a SIGTSTP from outside, gives the shell a terminal in its own modes; after fg the program is back in
// raw mode with its whole screen, and the session goes on.
TEST_F(InteractiveTest, StoppedAndContinuedTheSessionGoesOn) {
  for (const bool key : {true, false}) {
    SCOPED_TRACE(key ? "Ctrl-Z" : "SIGTSTP");
    PtySession session(work_, Start::kAsJob);
    ASSERT_TRUE(session.WaitFor("PRESS ANY KEY WHEN READY TO BEGIN"));
    session.Send(" ");
    ASSERT_TRUE(session.WaitFor("WHICH CHOICE?"));
    session.Send("9");
    ASSERT_TRUE(session.WaitFor("WHICH CHOICE? 9"));
    if (key) {
      session.Send("\x1a");
    } else {
      session.SignalForeground(SIGTSTP);
    }
    ASSERT_TRUE(session.WaitFor("[stopped]")) << PlainText(session.Raw());
    const termios stopped = session.Modes();
    EXPECT_TRUE(stopped.c_lflag & ECHO);
    EXPECT_TRUE(stopped.c_lflag & ICANON);
    session.Send("fg\n");
    // The whole screen again, with the answer typed so far.
    ASSERT_TRUE(session.WaitFor({"OPTIONS:", "4. EXIT PROGRAM", "WHICH CHOICE? 9"})) << PlainText(session.Raw());
    EXPECT_FALSE(session.Modes().c_lflag & ECHO);
    session.Send(
        "\x7f"
        "4\r");
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_TRUE(session.Modes().c_lflag & ECHO);
  }
}

// The screen is written when it changes and when the terminal is resized, not while the program waits.
TEST_F(InteractiveTest, AnIdleScreenIsNotRedrawnButAResizeRedrawsIt) {
  PtySession session(work_);
  ASSERT_TRUE(session.WaitFor("PRESS ANY KEY WHEN READY TO BEGIN"));
  session.Send(" ");
  ASSERT_TRUE(session.WaitFor("WHICH CHOICE?"));
  EXPECT_EQ(session.OutputDuring(1500), "");
  session.Resize(20, 60);
  ASSERT_TRUE(session.WaitFor("This one has 60 by 20. Please enlarge it.")) << PlainText(session.Raw());
  EXPECT_EQ(session.OutputDuring(600), "");
  session.Resize(30, 100);
  ASSERT_TRUE(session.WaitFor({"OPTIONS:", "WHICH CHOICE?"})) << PlainText(session.Raw());
  EXPECT_EQ(session.OutputDuring(600), "");
  session.Send("4\r");
  EXPECT_EQ(session.Wait(), 0);
}

}  // namespace
}  // namespace hopwise
