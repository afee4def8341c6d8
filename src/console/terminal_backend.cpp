#include "console/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "console/scripted_backend.h"

namespace hopwise {
namespace {

termios gSavedModes;
volatile std::sig_atomic_t gRawActive = 0;

void WriteAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void RestoreModes() {
  if (gRawActive) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedModes);
    gRawActive = 0;
  }
}

extern "C" void OnFatalSignal(int signal) {
  // Only async-signal-safe calls here: restore the modes, show the cursor, leave.
  if (gRawActive) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedModes);
    gRawActive = 0;
  }
  const char reset[] = "\x1b[0m\x1b[?25h\r\n";
  [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, reset, sizeof reset - 1);
  ::_exit(128 + signal);
}

bool TerminalSize(int& rows, int& columns) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    rows = kScreenRows;
    columns = kScreenColumns;
    return false;
  }
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

}  // namespace

bool StandardStreamsAreTerminals() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

TerminalBackend::TerminalBackend() {
  if (::tcgetattr(STDIN_FILENO, &gSavedModes) == 0) {
    termios raw = gSavedModes;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) gRawActive = 1;
  }
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGQUIT, &action, nullptr);
  WriteAll("\x1b[0m\x1b[2J\x1b[H");
}

TerminalBackend::~TerminalBackend() { Restore(); }

void TerminalBackend::Restore() { RestoreModes(); }

void TerminalBackend::Present(const ScreenModel& screen) {
  int rows = 0;
  int columns = 0;
  TerminalSize(rows, columns);
  std::string frame = "\x1b[?25l\x1b[H";
  if (rows < kScreenRows || columns < kScreenColumns) {
    frame += "\x1b[2J\x1b[H";
    frame += "HOPWISE needs a terminal of at least 80 columns by 25 lines.\r\n";
    frame += "This one has " + std::to_string(columns) + " by " + std::to_string(rows) + ". Please enlarge it.";
    frame += "\x1b[?25h";
    WriteAll(frame);
    return;
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    frame += "\x1b[" + std::to_string(r) + ";1H";
    frame += screen.Line(r);
    frame += "\x1b[K";
  }
  frame += "\x1b[" + std::to_string(screen.Row()) + ";" + std::to_string(screen.Column()) + "H\x1b[?25h";
  WriteAll(frame);
}

unsigned char TerminalBackend::ReadKey(const ScreenModel& screen) {
  for (;;) {
    Present(screen);
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&fd, 1, 250);
    if (ready == 0) continue;  // redraw, so a resized terminal shows the screen again
    unsigned char key = 0;
    const ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n == 0) throw EndOfInput();
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw EndOfInput();
    }
    if (key == 3) throw Interrupted();
    if (key == 27) {
      // An escape sequence (arrow or function key): drop the rest of it.
      unsigned char rest = 0;
      pollfd more{STDIN_FILENO, POLLIN, 0};
      while (::poll(&more, 1, 20) > 0 && ::read(STDIN_FILENO, &rest, 1) == 1) {
      }
      continue;
    }
    int rows = 0;
    int columns = 0;
    TerminalSize(rows, columns);
    if (rows < kScreenRows || columns < kScreenColumns) continue;
    return key;
  }
}

std::string TerminalBackend::ReadLine(ScreenModel& screen) {
  std::string line;
  for (;;) {
    const unsigned char key = ReadKey(screen);
    if (key == '\r' || key == '\n') return line;
    if (key == 127 || key == 8) {
      if (!line.empty()) {
        line.pop_back();
        screen.Backspace();
      }
      continue;
    }
    if (key < 32) continue;
    if (line.size() >= kMaxAnswerLength) continue;
    line.push_back(static_cast<char>(key));
    screen.Put(static_cast<char>(key));
  }
}

void TerminalBackend::WaitKey(const ScreenModel& screen) {
  // Keys typed ahead of the wait still count; the key itself is discarded.
  (void)ReadKey(screen);
}

void TerminalBackend::Finish(ScreenModel& screen) {
  Present(screen);
  std::string tail = "\x1b[" + std::to_string(screen.UsedRows() + 1) + ";1H\r\n";
  WriteAll(tail);
  Restore();
}

}  // namespace hopwise
