#include "cli/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dialogues.h"
#include "app/location_file.h"
#include "cli/command_line_output.h"
#include "console/failure.h"
#include "console/format.h"
#include "console/scripted_backend.h"
#include "geo/great_circle.h"
#include "geo/hop_plan.h"

namespace hopwise {
namespace {

// A bad option: one line naming it, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* kSubcommands[] = {"muf", "hops", "sun", "predict", "bands", "map"};

// Reads a whole number text as float; nullopt when it is not one number.
std::optional<float> NumberOption(std::string_view text) {
  if (TrimBlanks(text).empty()) return std::nullopt;
  return ParseNumber(text);
}

float RequireNumber(std::string_view option, std::string_view text) {
  const auto value = NumberOption(text);
  if (!value) throw UsageError("option " + std::string(option) + ": '" + std::string(text) + "' is not a number");
  return *value;
}

// One coordinate: a signed number in the program's convention, or a number with a hemisphere suffix.
float Coordinate(std::string_view option, std::string text, char positive, char negative) {
  text = TrimBlanks(text);
  float sign = 1.0f;
  if (!text.empty()) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    if (last == positive || last == negative) {
      sign = last == positive ? 1.0f : -1.0f;
      text.pop_back();
      const auto value = NumberOption(text);
      if (!value || *value < 0.0f) {
        throw UsageError("option " + std::string(option) + ": '" + text + std::string(1, last) +
                         "' is not a coordinate");
      }
      return sign * *value;
    }
  }
  return RequireNumber(option, text);
}

Location LocationOption(std::string_view option, const std::string& text) {
  const std::size_t first = text.find(',');
  if (first == std::string::npos) {
    throw UsageError("option " + std::string(option) + ": expected LAT,LON[,NAME], got '" + text + "'");
  }
  const std::size_t second = text.find(',', first + 1);
  Location location;
  location.latitudeDeg = Coordinate(option, text.substr(0, first), 'N', 'S');
  location.longitudeDeg = Coordinate(
      option, text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1), 'W', 'E');
  if (std::fabs(location.latitudeDeg) > 90.0f || std::fabs(location.longitudeDeg) > 360.0f) {
    throw UsageError("option " + std::string(option) + ": latitude must be within 90 and longitude within 360");
  }
  location.name = second == std::string::npos ? std::string(option == "--tx" ? "TRANSMITTER" : "RECEIVER")
                                              : TrimBlanks(text.substr(second + 1));
  if (location.name.empty()) location.name = option == "--tx" ? "TRANSMITTER" : "RECEIVER";
  return location;
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

CalendarDate DateOption(const std::string& text) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &year, &month, &day, &tail) != 3) {
    throw UsageError("option --date: expected YYYY-MM-DD, got '" + text + "'");
  }
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1950 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0)) {
    throw UsageError("option --date: '" + text + "' is not a date from 1950 on");
  }
  return {day, month, year};
}

struct Options {
  std::string subcommand;
  std::map<std::string, std::string> values;  // long option name -> argument ("" for flags)
  [[nodiscard]] bool Has(const std::string& name) const { return values.count(name) != 0; }
  [[nodiscard]] const std::string& Get(const std::string& name) const { return values.at(name); }
};

struct OptionRule {
  const char* name;
  bool takesValue;
  const char* subcommands;  // blank-separated, or "*" for all
};

constexpr OptionRule kOptionRules[] = {
    {"tx", true, "*"},
    {"rx", true, "muf hops sun predict bands"},
    {"date", true, "*"},
    {"long", false, "*"},
    {"ssn", true, "*"},
    {"flux", true, "*"},
    {"format", true, "*"},
    {"output", true, "*"},
    {"help", false, "*"},
    {"time", true, "hops"},
    {"hops", true, "hops"},
    {"angle", true, "hops"},
    {"freq", true, "predict map"},
    {"method", true, "predict"},
    {"from", true, "predict bands map"},
    {"to", true, "predict bands map"},
    {"step", true, "predict map"},
    {"all-modes", false, "predict"},
    {"max-angle", true, "predict bands map"},
    {"tx-antenna", true, "predict bands map"},
    {"tx-height", true, "predict bands map"},
    {"tx-gain", true, "predict bands map"},
    {"power", true, "predict bands map"},
    {"rx-antenna", true, "predict bands map"},
    {"rx-height", true, "predict bands map"},
    {"rx-gain", true, "predict bands map"},
    {"svg", true, "muf bands map"},
    {"band", true, "map"},
    {"hour", true, "map"},
    {"show", true, "map"},
    {"projection", true, "map"},
};

bool OptionApplies(const OptionRule& rule, const std::string& subcommand) {
  if (std::string_view(rule.subcommands) == "*") return true;
  std::istringstream words(rule.subcommands);
  std::string word;
  while (words >> word) {
    if (word == subcommand) return true;
  }
  return false;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.subcommand = argv[1];
  std::vector<option> longOptions;
  std::vector<std::string> names;
  for (const OptionRule& rule : kOptionRules) {
    if (!OptionApplies(rule, options.subcommand)) continue;
    longOptions.push_back(option{rule.name, rule.takesValue ? required_argument : no_argument, nullptr,
                                 static_cast<int>(1000 + longOptions.size())});
    names.emplace_back(rule.name);
  }
  longOptions.push_back(option{nullptr, 0, nullptr, 0});
  std::vector<char*> args(argv + 1, argv + argc);
  args.push_back(nullptr);
  optind = 1;
  opterr = 0;
  const int count = argc - 1;
  for (;;) {
    const int previous = optind;
    const int code = getopt_long(count, args.data(), "+", longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == '?' || code == ':') {
      const std::string word = previous < count ? args[static_cast<std::size_t>(previous)] : "";
      if (code == ':' || (optopt != 0 && optopt >= 1000)) throw UsageError("option " + word + " needs a value");
      throw UsageError("unknown option '" + word + "' for 'hopwise " + options.subcommand + "' (try --help)");
    }
    const std::string& name = names[static_cast<std::size_t>(code - 1000)];
    options.values[name] = optarg != nullptr ? optarg : "";
  }
  if (optind < count) {
    throw UsageError("unexpected argument '" + std::string(args[static_cast<std::size_t>(optind)]) + "'");
  }
  return options;
}

}  // namespace

bool IsSubcommand(std::string_view word) {
  for (const char* name : kSubcommands) {
    if (word == name) return true;
  }
  return false;
}

int RunSubcommand(int argc, char** argv, const AppEnvironment& environment, std::ostream& out, std::ostream& err,
                  bool colourTerminal) {
  try {
    const Options options = ParseOptions(argc, argv);
    if (options.Has("help")) {
      out << SubcommandHelp(options.subcommand);
      return 0;
    }
    CommandRequest request;
    request.subcommand = options.subcommand;
    // Path, date and sun.
    if (options.Has("tx")) {
      request.transmitter = LocationOption("--tx", options.Get("tx"));
    } else {
      try {
        const StoredLocation stored = ReadLocationFile(environment.locationFile);
        request.transmitter.name = stored.name;
        request.transmitter.latitudeDeg = stored.latitudeDeg;
        request.transmitter.longitudeDeg = stored.longitudeDeg;
      } catch (const ProgramFailure& failure) {
        // The failure says what is wrong with the file: missing, unreadable, not a file, or no location in it.
        throw UsageError(std::string("option --tx is missing and ") + failure.what());
      }
    }
    if (options.subcommand != "map") {
      if (!options.Has("rx")) throw UsageError("option --rx is required (--rx LAT,LON[,NAME])");
      request.receiver = LocationOption("--rx", options.Get("rx"));
      if (SamePlace(request.transmitter, request.receiver)) {
        throw UsageError("options --tx and --rx: the two ends are the same place");
      }
    }
    request.date = options.Has("date") ? DateOption(options.Get("date")) : environment.today;
    request.longPath = options.Has("long");
    if (options.Has("ssn") && options.Has("flux")) throw UsageError("options --ssn and --flux: give only one");
    if (options.Has("ssn")) {
      request.sunspotNumber = RequireNumber("--ssn", options.Get("ssn"));
      if (std::fabs(request.sunspotNumber) > 1000.0f) throw UsageError("option --ssn: out of range (-1000..1000)");
      request.flux = FluxFromSunspotNumber(request.sunspotNumber);
    } else {
      request.flux = options.Has("flux") ? RequireNumber("--flux", options.Get("flux")) : 150.0f;
      request.sunspotNumber = SunspotNumberFromFlux(request.flux);
      if (!std::isfinite(request.sunspotNumber) || std::fabs(request.sunspotNumber) > 1000.0f) {
        throw UsageError("option --flux: out of range");
      }
    }
    request.format = options.Has("format") ? options.Get("format") : "text";
    if (request.format != "text" && request.format != "csv" && request.format != "json") {
      throw UsageError("option --format: expected text, csv or json, got '" + request.format + "'");
    }
    if (options.Has("svg")) {
      request.svgPath = options.Get("svg");
      if (request.svgPath.empty()) throw UsageError("option --svg needs a file name");
    }
    request.colour = colourTerminal && !options.Has("output");
    ParseSubcommandOptions(options.values, request);

    std::ostringstream result;
    WriteSubcommand(request, result);
    if (options.Has("output")) {
      std::ofstream file(options.Get("output"), std::ios::binary | std::ios::trunc);
      file << result.str();
      file.flush();
      if (!file) throw UsageError("option --output: cannot write '" + options.Get("output") + "'");
    } else {
      out << result.str();
    }
    return 0;
  } catch (const UsageError& error) {
    err << "hopwise " << (argc > 1 ? argv[1] : "") << ": " << error.what() << "\n";
    return 2;
  } catch (const CommandError& error) {
    err << "hopwise " << (argc > 1 ? argv[1] : "") << ": " << error.what() << "\n";
    return 2;
  }
}

}  // namespace hopwise
