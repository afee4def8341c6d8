#pragma once
// Interactive console on a real terminal: raw mode, the screen model drawn in the top-left 80x25 of the terminal,
// line input with echo and backspace, key waits reading one key without echo. The screen is drawn when it changes,
// and in full after a resize; an idle program writes nothing. The terminal's modes are restored on every way out:
// normal exit, a failure, Ctrl-C (reported as Interrupted), and every signal that ends the program (which then
// ends by that signal). Ctrl-Z or SIGTSTP restores the terminal before the program stops; when it is continued in
// the foreground, raw mode comes back and the screen is drawn again.
#include <string>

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
  // Reads one key byte, drawing the screen when it changed or a signal asked for it; throws Interrupted or
  // EndOfInput.
  unsigned char ReadKey(const ScreenModel& screen);

  std::string shownFrame_;  // what the terminal shows now, as last written
};

// True when standard input and standard output are both terminals.
[[nodiscard]] bool StandardStreamsAreTerminals();

}  // namespace hopwise
