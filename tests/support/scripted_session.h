#pragma once
// A console driven by scripted answers, with its transcript and screen read back.
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/scripted_backend.h"

namespace hopwise::testing {

class ScriptedSession {
 public:
  explicit ScriptedSession(const std::string& answers) : in_(answers), backend_(in_, out_), console_(backend_) {}

  Console& console() { return console_; }
  ScriptedBackend& backend() { return backend_; }
  // The transcript so far, with whatever is still on the screen.
  std::string Transcript() {
    console_.Finish();
    std::string text = out_.str();
    out_.str("");
    return text;
  }
  std::string Line(int row) const { return console_.Screen().Line(row); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  ScriptedBackend backend_;
  Console console_;
};

}  // namespace hopwise::testing
