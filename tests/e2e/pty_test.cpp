// The interactive program on a pseudo-terminal: what the terminal shows at each wait, and that the terminal's
// modes are restored when the program ends, normally or by Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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

class PtySession {
 public:
  explicit PtySession(const fs::path& workDir) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(workDir.c_str()) != 0) ::_exit(126);
      ::setenv("HOPWISE_DATE", "2026-12-22", 1);
      ::setenv("TERM", "xterm", 1);
      ::execl(HOPWISE_BINARY, HOPWISE_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PtySession() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Reads until the plain text holds `text` (true) or the time runs out (false).
  bool WaitFor(const std::string& text, int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (PlainText(raw_.substr(mark_)).find(text) != std::string::npos) {
        mark_ = raw_.size();
        return true;
      }
      Pump(50);
    }
    return false;
  }
  void Send(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  int Wait(int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      Pump(20);
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  void Signal(int signal) { ::kill(pid_, signal); }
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
  std::string raw_;
  std::size_t mark_ = 0;
};

class InteractiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() /
            ("hopwise_pty_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(work_);
    fs::create_directories(work_);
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
  ASSERT_TRUE(session.WaitFor("23 "));
  ASSERT_TRUE(session.WaitFor("PRESS ANY KEY TO GO ON"));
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

TEST_F(InteractiveTest, TerminationSignalsRestoreTheTerminal) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    PtySession session(work_);
    ASSERT_TRUE(session.WaitFor("PRESS ANY KEY WHEN READY TO BEGIN"));
    session.Signal(signal);
    EXPECT_EQ(session.Wait(), 128 + signal);
    const termios after = session.Modes();
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ICANON);
  }
}

}  // namespace
}  // namespace hopwise
