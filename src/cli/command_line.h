#pragma once
// One-shot subcommands: the same computations as the interactive program, from options, with the answer on
// standard output as the program's own report text, as CSV or as JSON.
#include <ostream>
#include <string_view>

#include "app/program_state.h"

namespace hopwise {

[[nodiscard]] bool IsSubcommand(std::string_view word);

// Runs `hopwise <subcommand> [options]`. Returns the exit status: 0, or 2 after one line on `err` naming the bad
// option (nothing is written to `out` then). `colourTerminal`: `out` is a terminal that takes colour, so a text
// answer written there (not to --output) may colour its output.
int RunSubcommand(int argc, char** argv, const AppEnvironment& environment, std::ostream& out, std::ostream& err,
                  bool colourTerminal = false);

}  // namespace hopwise
