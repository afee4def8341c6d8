#pragma once
// The console: the one seam between the program and the platform's text screen and keyboard.
// Dialogues, the trace diagram and the reports write through a Console and read answers from it; the backend
// decides where keys come from and where the screen goes (a real terminal, or a script on standard input with a
// transcript on standard output, or a test).
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace hopwise {

// Standard input ended where an answer was needed.
class EndOfInput : public std::runtime_error {
 public:
  EndOfInput() : std::runtime_error("end of input while waiting for an answer") {}
};

// The operator pressed Ctrl-C at a prompt or key wait.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

class ConsoleBackend : public LineSink {
 public:
  // Reads one answer line; echoes what is typed into the screen as it is typed. Throws EndOfInput.
  virtual std::string ReadLine(ScreenModel& screen) = 0;
  // Waits for any key without echo; the key is discarded.
  virtual void WaitKey(const ScreenModel& screen) = 0;
  // The session ends: whatever is still on the screen is handed on.
  virtual void Finish(ScreenModel& screen) = 0;
};

class Console {
 public:
  explicit Console(ConsoleBackend& backend) : backend_(backend), screen_(&backend) {}

  void Write(std::string_view text) { screen_.Write(text); }
  void EndLine() { screen_.NewLine(); }
  void Clear() { screen_.Clear(); }
  void Locate(int row, int column) { screen_.Locate(row, column); }
  [[nodiscard]] int Row() const { return screen_.Row(); }
  [[nodiscard]] int Column() const { return screen_.Column(); }

  // One whole answer line as typed; the cursor is left at the end of the echoed answer.
  std::string ReadLine() { return backend_.ReadLine(screen_); }
  void WaitKey() { backend_.WaitKey(screen_); }
  void Finish() { backend_.Finish(screen_); }

  [[nodiscard]] const ScreenModel& Screen() const { return screen_; }

 private:
  ConsoleBackend& backend_;
  ScreenModel screen_;
};

}  // namespace hopwise
