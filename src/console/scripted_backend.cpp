#include "console/scripted_backend.h"

#include <string>

namespace hopwise {

std::string ScriptedBackend::ReadLine(ScreenModel& screen) {
  // Only the start of a long line is kept (one character more than an answer holds, for its CR); the rest is
  // read and dropped as it comes, so a line of any length costs no more memory than an answer.
  std::string line;
  std::streambuf* input = answers_.rdbuf();
  bool anything = false;
  for (;;) {
    const std::streambuf::int_type c = input == nullptr ? std::streambuf::traits_type::eof() : input->sbumpc();
    if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
      answers_.setstate(std::ios::eofbit);
      if (!anything) throw EndOfInput();
      break;
    }
    anything = true;
    const char character = std::streambuf::traits_type::to_char_type(c);
    if (character == '\n') break;
    if (line.size() <= kMaxAnswerLength) line.push_back(character);
  }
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
