#pragma once
// Runs the real program on a pseudo-terminal, as a person's terminal would show it, with a time bound.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace hopwise::testing {

// What `program args...` writes to an 80 × 25 pseudo-terminal, run in `workDir`, until it ends or `timeout` has
// passed. NO_COLOR and HOPWISE_NOW are unset first, so the test's own surroundings do not leak in; `environment`
// then sets NAME=VALUE entries.
std::string OutputOnTerminal(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& workDir, const std::vector<std::string>& environment,
                             std::chrono::seconds timeout);

// A text without its ANSI escape sequences: what the terminal shows of it.
std::string WithoutEscapes(const std::string& text);

}  // namespace hopwise::testing
