#pragma once
// Interactive console on a real terminal: raw mode, the screen model drawn in the top-left 80x25 of the terminal,
// line input with echo and backspace, key waits reading one key without echo. The terminal's modes are restored on
// every way out: normal exit, a failure, Ctrl-C (reported as Interrupted), SIGTERM, SIGHUP and SIGINT.
#include "console/console.h"

namespace hopwise {

class TerminalBackend : public ConsoleBackend {
 public:
  // Puts the terminal (standard input and output) in raw mode.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  std::string ReadLine(ScreenModel& screen) override;
  void WaitKey(const ScreenModel& screen) override;
  void Finish(ScreenModel& screen) override;
  void LineLeft(std::string_view /*line*/) override {}
  void ScreenCleared() override {}

  // Restores the terminal's original modes (idempotent).
  void Restore();

 private:
  void Present(const ScreenModel& screen);
  // Reads one key byte, redrawing while the terminal is too small; throws Interrupted or EndOfInput.
  unsigned char ReadKey(const ScreenModel& screen);
};

// True when standard input and standard output are both terminals.
[[nodiscard]] bool StandardStreamsAreTerminals();

}  // namespace hopwise
