#include "console/terminal_backend.h"

#include <fcntl.h>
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

// The terminal's modes as the program found them and as it reads keys. Signal handlers read these, so they are
// plain globals set before the handlers are installed.
termios gSavedModes;
termios gRawModes;
// Raw mode is on at the terminal now.
volatile std::sig_atomic_t gRawActive = 0;
// The session wants raw mode: after a stop and continue it is put back.
volatile std::sig_atomic_t gRawWanted = 0;
// The screen must be drawn in full (the terminal was resized, or the program was continued after a stop).
volatile std::sig_atomic_t gRedrawWanted = 0;
// A pipe that the handlers write one byte to, so that a wait for a key wakes up for them.
int gWakeFds[2] = {-1, -1};

// Signals whose default action ends the program: the terminal is restored, then the signal takes its course.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};

void WriteAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: back to the modes the program found, colours off and the cursor shown below the screen.
void LeaveRawMode() {
  if (!gRawActive) return;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedModes);
  gRawActive = 0;
  const char reset[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, reset, sizeof reset - 1);
}

void Wake() {
  gRedrawWanted = 1;
  if (gWakeFds[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWakeFds[1], &byte, 1);
  }
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

extern "C" void OnEndingSignal(int signal) {
  LeaveRawMode();
  // The signal's own default action ends the program, so the shell sees what ended it (and a core is dumped where
  // the signal dumps one).
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

extern "C" void OnStop(int /*signal*/) {
  const int savedErrno = errno;
  LeaveRawMode();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(SIGTSTP);
  // Continued (or the stop was discarded): the key loop puts raw mode back and draws the screen again.
  Install(SIGTSTP, OnStop);
  Wake();
  errno = savedErrno;
}

extern "C" void OnWake(int /*signal*/) {
  const int savedErrno = errno;
  Wake();
  errno = savedErrno;
}

// Raw mode back on after a stop, once the program is in the foreground again (a program continued in the
// background leaves the terminal to the shell until it is brought to the foreground).
void ResumeRawMode() {
  if (!gRawWanted || gRawActive) return;
  if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gRawModes) == 0) {
    gRawActive = 1;
    gRedrawWanted = 1;
  }
}

void DrainWakes() {
  char bytes[64];
  while (::read(gWakeFds[0], bytes, sizeof bytes) > 0) {
  }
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
    gRawModes = gSavedModes;
    gRawModes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    gRawModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    gRawModes.c_cflag |= CS8;
    gRawModes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    gRawModes.c_cc[VMIN] = 1;
    gRawModes.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gRawModes) == 0) {
      gRawActive = 1;
      gRawWanted = 1;
    }
  }
  if (gWakeFds[0] < 0 && ::pipe2(gWakeFds, O_NONBLOCK | O_CLOEXEC) != 0) gWakeFds[0] = gWakeFds[1] = -1;
  for (const int signal : kEndingSignals) Install(signal, OnEndingSignal);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnWake);
  Install(SIGWINCH, OnWake);
  WriteAll("\x1b[0m\x1b[2J\x1b[H");
}

TerminalBackend::~TerminalBackend() { Restore(); }

void TerminalBackend::Restore() {
  gRawWanted = 0;
  if (gRawActive) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedModes);
    gRawActive = 0;
  }
}

void TerminalBackend::Present(const ScreenModel& screen) {
  const bool redraw = gRedrawWanted != 0;
  gRedrawWanted = 0;
  int rows = 0;
  int columns = 0;
  TerminalSize(rows, columns);
  std::string frame = "\x1b[?25l\x1b[H";
  if (rows < kScreenRows || columns < kScreenColumns) {
    frame += "\x1b[2J\x1b[H";
    frame += "HOPWISE needs a terminal of at least 80 columns by 25 lines.\r\n";
    frame += "This one has " + std::to_string(columns) + " by " + std::to_string(rows) + ". Please enlarge it.";
    frame += "\x1b[?25h";
  } else {
    for (int r = 1; r <= kScreenRows; ++r) {
      frame += "\x1b[" + std::to_string(r) + ";1H";
      frame += screen.Line(r);
      frame += "\x1b[K";
    }
    frame += "\x1b[" + std::to_string(screen.Row()) + ";" + std::to_string(screen.Column()) + "H\x1b[?25h";
  }
  // The terminal already shows this frame: nothing is written. After a resize or a stop the terminal may hold
  // anything around the screen, so it is cleared before the frame.
  if (!redraw && frame == shownFrame_) return;
  WriteAll(redraw ? "\x1b[2J" + frame : frame);
  shownFrame_ = frame;
}

unsigned char TerminalBackend::ReadKey(const ScreenModel& screen) {
  for (;;) {
    ResumeRawMode();
    Present(screen);
    // Waits for a key, or for a signal that wants the screen drawn again; never wakes up on its own. After a stop
    // and a continue in the background the keys are not ours until the program is in the foreground again.
    const bool keysAreOurs = gRawActive || !gRawWanted;
    pollfd fds[2] = {{keysAreOurs ? STDIN_FILENO : -1, POLLIN, 0}, {gWakeFds[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;  // interrupted by a signal: look again
    if (fds[1].revents != 0) DrainWakes();
    if (fds[0].revents == 0) continue;
    unsigned char key = 0;
    const ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n == 0) throw EndOfInput();
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw EndOfInput();
    }
    if (key == 3) throw Interrupted();
    if (key == 26) {
      // Ctrl-Z: the job stops as on any terminal; the terminal is restored first and raw mode comes back with fg.
      ::kill(0, SIGTSTP);
      continue;
    }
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
