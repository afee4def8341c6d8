#pragma once
// One-shot subcommands: the same computations as the interactive program, from options, with the answer on
// standard output as the program's own report text, as CSV or as JSON.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "hopwise/hopwise.h"

namespace hopwise::cli {

// What a command needs of its surroundings.
struct CommandEnvironment {
  api::Date today;  // the date when --date is not given
  // The transmitter kept by the interactive program (HOPWISE.QTH in the working folder): nullopt when there is
  // none, with the reason in `problem`.
  std::function<std::optional<api::Place>(std::string& problem)> storedTransmitter;
  std::filesystem::path stationFile;          // where the station file is looked for; empty: there is none
  bool stationFileNamedInFull = true;         // messages give its whole path, else only its name
  bool colourTerminal = false;                // standard output is a terminal that takes colour
  std::optional<std::string> threadsSetting;  // HOPWISE_THREADS when it is set
  unsigned hardwareThreads = 1;
};

[[nodiscard]] bool IsSubcommand(std::string_view word);

// Runs `hopwise <words...>` (words[0] is the subcommand). Returns the exit status: 0, or 2 after one line on
// `err` ("hopwise <subcommand>: ...") naming the first problem in the order of the command line; nothing is
// written to `out` then.
int RunSubcommand(std::span<const std::string> words, const CommandEnvironment& environment, std::ostream& out,
                  std::ostream& err);

// Threads for a band chart or a map: the value of HOPWISE_THREADS when it is a whole number of at least 1 (at most
// kMostChartThreads); unset or anything else leaves the count to the work (api::kThreadsFromWork: a day's band
// chart runs on the caller's thread, a large map on the machine's threads).
inline constexpr int kMostChartThreads = 64;
[[nodiscard]] int ChartThreadCount(const char* environmentValue);

}  // namespace hopwise::cli
