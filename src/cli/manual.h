#pragma once
// The manual page and the bash completion of the program, made from the same tables and help texts as
// `hopwise --help` and `hopwise <subcommand> --help`, so they never tell a different story.
#include <string>
#include <string_view>

namespace hopwise::cli {

// hopwise(1) in man(7) format.
[[nodiscard]] std::string ManualPage(std::string_view version);

// A bash completion script for the subcommands, their options and the values those take.
[[nodiscard]] std::string BashCompletion();

}  // namespace hopwise::cli
