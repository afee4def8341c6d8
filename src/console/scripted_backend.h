#pragma once
// Scripted console: each answer is the next line of the input stream, echoed into the screen as if typed; key
// waits go on at once without reading input; every screen line is written to the transcript stream when it leaves
// the screen, and each clearing of the screen is marked by a line holding only a form-feed character.
#include <istream>
#include <ostream>

#include "console/console.h"

namespace hopwise {

// Answers longer than this are cut, as a console line of this length is all an operator can type.
inline constexpr std::size_t kMaxAnswerLength = 255;

class ScriptedBackend : public ConsoleBackend {
 public:
  ScriptedBackend(std::istream& answers, std::ostream& transcript) : answers_(answers), transcript_(transcript) {}

  std::string ReadLine(ScreenModel& screen) override;
  void WaitKey(const ScreenModel& screen) override;
  void Finish(ScreenModel& screen) override;
  void LineLeft(std::string_view line) override;
  void ScreenCleared() override;

  [[nodiscard]] int KeyWaits() const { return keyWaits_; }
  [[nodiscard]] int LinesRead() const { return linesRead_; }

 private:
  std::istream& answers_;
  std::ostream& transcript_;
  int keyWaits_ = 0;
  int linesRead_ = 0;
};

}  // namespace hopwise
