#pragma once
// Runs a session on the process's own standard streams: on a real terminal when standard input and standard
// output are both terminals, otherwise scripted (answers from standard input, transcript on standard output).
#include <functional>

#include "console/console.h"

namespace hopwise {

// Returns the session's exit status: its own, 1 when input ended where an answer was needed or the transcript
// could not be written to standard output (each with a one-line message on standard error), 130 after Ctrl-C.
// The terminal is restored on every way out.
int RunOnStandardConsole(const std::function<int(Console&)>& session);

// Makes sure that standard input, output and error are open, so that no file the program opens later takes one of
// their places: a closed one is replaced by /dev/null opened for reading only, which reads as the end of input and
// refuses every write, so that output to a closed stream is still found out. Call first thing in main.
void GuardStandardStreams();

// Flushes standard output after the last write to it. True when everything written reached it; otherwise false
// after one line on standard error that says so.
[[nodiscard]] bool StandardOutputWritten();

}  // namespace hopwise
