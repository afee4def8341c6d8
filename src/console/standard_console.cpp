#include "console/standard_console.h"

#include <iostream>
#include <memory>

#include "console/scripted_backend.h"
#include "console/terminal_backend.h"

namespace hopwise {

int RunOnStandardConsole(const std::function<int(Console&)>& session) {
  std::unique_ptr<ConsoleBackend> backend;
  TerminalBackend* terminal = nullptr;
  if (StandardStreamsAreTerminals()) {
    auto owned = std::make_unique<TerminalBackend>();
    terminal = owned.get();
    backend = std::move(owned);
  } else {
    backend = std::make_unique<ScriptedBackend>(std::cin, std::cout);
  }
  Console console(*backend);
  int status = 0;
  try {
    status = session(console);
    console.Finish();
  } catch (const EndOfInput&) {
    console.Finish();
    std::cerr << "hopwise: standard input ended while the program was waiting for an answer\n";
    status = 1;
  } catch (const Interrupted&) {
    console.Finish();
    std::cerr << "hopwise: interrupted\n";
    status = 130;
  }
  if (terminal != nullptr) terminal->Restore();
  std::cout.flush();
  return status;
}

}  // namespace hopwise
