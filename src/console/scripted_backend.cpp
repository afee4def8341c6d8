#include "console/scripted_backend.h"

#include <string>

namespace hopwise {

std::string ScriptedBackend::ReadLine(ScreenModel& screen) {
  std::string line;
  if (!std::getline(answers_, line)) throw EndOfInput();
  ++linesRead_;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxAnswerLength) line.resize(kMaxAnswerLength);
  screen.Write(line);
  return line;
}

void ScriptedBackend::WaitKey(const ScreenModel& /*screen*/) { ++keyWaits_; }

void ScriptedBackend::Finish(ScreenModel& screen) {
  screen.FlushToSink();
  transcript_.flush();
}

void ScriptedBackend::LineLeft(std::string_view line) { transcript_ << line << '\n'; }

void ScriptedBackend::ScreenCleared() { transcript_ << "\f\n"; }

}  // namespace hopwise
