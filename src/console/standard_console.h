#pragma once
// Runs a session on the process's own standard streams: on a real terminal when standard input and standard
// output are both terminals, otherwise scripted (answers from standard input, transcript on standard output).
#include <functional>

#include "console/console.h"

namespace hopwise {

// Returns the session's exit status: its own, 1 when input ended where an answer was needed (with a one-line
// message on standard error), 130 after Ctrl-C. The terminal is restored on every way out.
int RunOnStandardConsole(const std::function<int(Console&)>& session);

}  // namespace hopwise
