#pragma once
// One-shot subcommands: the same computations as the interactive program, from options, with the answer on
// standard output as the program's own report text, as CSV or as JSON.
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "answers/requests.h"

namespace hopwise::cli {

using answers::CommandEnvironment;

[[nodiscard]] bool IsSubcommand(std::string_view word);

// Runs `hopwise <words...>` (words[0] is the subcommand). Returns the exit status: 0, or 2 after one line on
// `err` ("hopwise <subcommand>: ...") naming the first problem in the order of the command line; nothing is
// written to `out` then.
int RunSubcommand(std::span<const std::string> words, const CommandEnvironment& environment, std::ostream& out,
                  std::ostream& err);

}  // namespace hopwise::cli
