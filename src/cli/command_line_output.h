#pragma once
// What a one-shot subcommand computes and how it writes its answer (report text, CSV or JSON).
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/band_chart.h"
#include "cli/map_command.h"
#include "app/headless_prediction.h"
#include "app/program_state.h"
#include "report/muf_tables.h"
#include "report/results.h"

namespace hopwise {

// A request that is well formed but cannot be answered (a zone method on a path shorter than 8000 km).
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandRequest {
  std::string subcommand;
  Location transmitter;
  Location receiver;
  CalendarDate date;
  bool longPath = false;
  float sunspotNumber = 0.0f;
  float flux = 0.0f;
  std::string format = "text";
  std::string svgPath;
  // hops
  float timeUtc = 0.0f;
  std::optional<float> hopCount;
  std::optional<float> angleDeg;
  // predict and bands
  StationSetup station;
  RunOptions run;
  // bands: the station of every band, the hours and the maximum angle
  BandChartRequest bands;
  // map
  MapCommand map;
  // Text answers may colour their output (standard output is a terminal that accepts colour).
  bool colour = false;
};

[[nodiscard]] std::string SubcommandHelp(const std::string& subcommand);

// Reads the options of the subcommand itself into the request; throws CommandError naming a bad option.
void ParseSubcommandOptions(const std::map<std::string, std::string>& values, CommandRequest& request);

// Computes the answer and writes it in the request's format.
void WriteSubcommand(const CommandRequest& request, std::ostream& out);

// Numbers and texts of the CSV and JSON outputs.
[[nodiscard]] std::string JsonNumber(float value);
[[nodiscard]] std::string JsonString(std::string_view text);
[[nodiscard]] std::string CsvField(std::string_view text);

// The shared setup of every subcommand: the path both ways, the sun times, the solar activity and the hop plan,
// exactly as the setup sequence of the dialogue leaves them. The sun-times report text is returned in `sunText`.
[[nodiscard]] ProgramState SetUpPath(const CommandRequest& request, std::string& sunText);

}  // namespace hopwise
