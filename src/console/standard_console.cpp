/*
 * Runs a session on the process's standard streams and turns its outcome into an exit status. The
 * backend is chosen once, and the ways a session can end early are caught here, so that the screen
 * is finished before the message goes to standard error. GuardStandardStreams belongs before all
 * this, StandardOutputWritten after the last output.
 */
#include "console/standard_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "console/scripted_backend.h"
#include "console/terminal_backend.h"

namespace hopwise {

int RunOnStandardConsole(const std::function<int(Console&)>& session) {
  std::unique_ptr<ConsoleBackend> backend;
  // Restore is not part of ConsoleBackend, so this non-owning pointer keeps the concrete type.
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
  // A status the session already set is kept.
  if (!StandardOutputWritten() && status == 0) status = 1;
  return status;
}

void GuardStandardStreams() {
  // Going upwards matters: lower descriptors are already filled when a closed one is reached.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor, which is this one.
    const int placeholder = ::open("/dev/null", O_RDONLY);
    if (placeholder != fd && placeholder >= 0) {
      ::dup2(placeholder, fd);
      ::close(placeholder);
    }
  }
}

bool StandardOutputWritten() {
  std::cout.flush();
  // Cleared so that an older error is not reported as the reason.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::cout.good() && !std::ferror(stdout)) return true;
  std::cerr << "hopwise: standard output could not be written";
  if (!flushed && error != 0) std::cerr << " (" << std::strerror(error) << ")";
  std::cerr << "\n";
  return false;
}

}  // namespace hopwise
