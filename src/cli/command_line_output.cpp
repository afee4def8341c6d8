/*
 * Turns the option texts of a subcommand into checked request fields, then computes the answer and
 * writes it as text, CSV or JSON. ParseSubcommandOptions has to run first; it expects the
 * subcommand name, ends, date, solar figures and format to be in the CommandRequest already.
 * WriteSubcommand then builds a ProgramState with SetUpPath and passes request and state to one
 * writer, which may add its own results to the state. The map goes its own way, from the request
 * alone. Bad options and SVG files that cannot be written are reported by throwing CommandError.
 */
#include "cli/command_line_output.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/dialogues.h"
#include "app/engine_inputs.h"
#include "app/headless_prediction.h"
#include "app/prediction_dialogues.h"
#include "charts/band_chart_text.h"
#include "charts/svg_chart.h"
#include "console/format.h"
#include "console/scripted_backend.h"
#include "geo/great_circle.h"
#include "geo/hop_plan.h"
#include "geo/sun_times.h"
#include "iono/signal_budget.h"
#include "raytrace/ray_prediction.h"
#include "report/muf_tables.h"
#include "report/report_header.h"
#include "report/results.h"
#include "zone/zone_prediction.h"

namespace hopwise {
namespace {

// Appended to the help of every subcommand. SubcommandHelp searches this text for "  --rx " to
// drop that line for the map, so keep the line's beginning as it is and its "(required)" on the
// same line.
constexpr const char* kCommonHelp =
    "Common options:\n"
    "  --tx LAT,LON[,NAME]   transmitter (default: the location kept in HOPWISE.QTH)\n"
    "  --rx LAT,LON[,NAME]   receiver (required)\n"
    "                        latitude north positive, longitude WEST positive (east negative), degrees;\n"
    "                        or with suffixes: 51.5N,0.1W  35.7N,139.7E  33.9S,151.2E\n"
    "  --date YYYY-MM-DD     prediction date (default: today)\n"
    "  --long                long path instead of the short one\n"
    "  --ssn R | --flux F    sunspot number or 10.7 cm solar flux (default: flux 150)\n"
    "  --format text|csv|json  report text (default), CSV with units in the column names, or JSON\n"
    "  --output FILE         write the answer to FILE instead of standard output\n"
    "  --help                this help\n"
    "Times are UTC.\n";

// Runs console code against a backend that writes to memory and returns what it printed. The input
// stream is empty, so a writer that asks a question finds no answer there.
std::string Capture(const std::function<void(Console&)>& writer) {
  std::istringstream none;
  std::ostringstream transcript;
  ScriptedBackend backend(none, transcript);
  Console console(backend);
  writer(console);
  // The transcript is read only after Finish, so whatever the console writes on finishing is
  // included.
  console.Finish();
  std::string text = transcript.str();
  // Form feeds mark cleared screens in a transcript; an answer on standard output has no screens.
  std::string plain;
  std::istringstream lines(text);
  std::string line;
  // std::getline removes the line end and the loop puts it back, so the result ends in a newline
  // even when the transcript's last line had none.
  while (std::getline(lines, line)) {
    if (line == "\f") continue;
    plain += line + "\n";
  }
  // The line the cursor was left on is not part of the answer.
  if (plain.size() >= 2 && plain.compare(plain.size() - 2, 2, "\n\n") == 0) plain.pop_back();
  return plain;
}

}  // namespace

// Numbers of the CSV and JSON outputs: the shortest text that reads back to the same single-precision value.
std::string JsonNumber(float value) {
  // JSON has no notation for infinity or NaN. The CSV writers share this function, so such a value
  // reads "null" there too.
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  // std::to_chars writes no terminating zero, so the string is built from the returned end
  // pointer. The shortest form of a float fits easily into 32 characters; 0.1f gives "0.1".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Returns the text with its quotes, ready to be placed after a colon. Bytes from 0x80 up are
// copied unchanged, so UTF-8 names stay UTF-8.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string CsvField(std::string_view text) {
  // Quotes are added only where a comma, quote or line break would split the row; other text is
  // returned as it is.
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  // A quote inside a quoted field is doubled, so a"b is written as "a""b".
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Builds the state the writers share and hands back the sun report in `sunText`. The steps depend
// on each other: ends and date first, then the path geometry, the sun times, the solar figures,
// and the hop plan last.
ProgramState SetUpPath(const CommandRequest& request, std::string& sunText) {
  ProgramState state;
  state.quoteMark = "\"";
  state.groundMap = BuiltInGroundMap();
  state.transmitter = request.transmitter;
  state.receiver = request.receiver;
  state.date.day = static_cast<int16_t>(request.date.day);
  state.date.month = static_cast<int16_t>(request.date.month);
  state.date.year = static_cast<int16_t>(request.date.year);
  // The day counts as a fraction of a 31-day month: 15 June gives 6 + 15/31 = 6.48, and 31
  // December gives 13.0.
  state.date.fractionalMonth = static_cast<float>(state.date.month) + static_cast<float>(state.date.day) / 31.0f;
  state.pathDirection = request.longPath ? "LONG" : "SHORT";
  state.path =
      PathGeometryBetween(GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg},
                          GeoPoint{state.receiver.latitudeDeg, state.receiver.longitudeDeg}, state.pathDirection);
  // Run for every subcommand that has a path, even when the text is not wanted, because JsonHead
  // and the grey-line hours read sun data from the same state.
  sunText = Capture([&](Console& console) { SunTimesAndGrayline(console, state); });
  state.solar.sunspotNumber = request.sunspotNumber;
  state.solar.flux = request.flux;
  // Needs the geometry and the sunspot number set above. WriteHops takes its default hop count and
  // elevation from the path stored here.
  state.path = PlanPathHops(state.path, state.pathDirection, state.solar.sunspotNumber, state.date.fractionalMonth);
  return state;
}

// An unknown name is not refused; it gets the common options alone.
std::string SubcommandHelp(const std::string& subcommand) {
  std::string text;
  if (subcommand == "muf") {
    text =
        "Usage: hopwise muf --rx LAT,LON [options]\n"
        "The LUF and MUF of the whole path for every UTC hour 0..23.\n"
        "  --svg FILE            also draw the MUF and LUF curves as an SVG chart\n";
  } else if (subcommand == "hops") {
    text =
        "Usage: hopwise hops --rx LAT,LON --time T [--hops N] [--angle A] [options]\n"
        "The F2 MUF, F2 height and E MUF at the midpoint of every hop at UTC time T (0..24).\n"
        "  --hops N              number of hops (default: the minimum number of F hops)\n"
        "  --angle A             elevation angle, degrees (default: that of the minimum-hop F mode)\n";
  } else if (subcommand == "sun") {
    text =
        "Usage: hopwise sun --rx LAT,LON [options]\n"
        "Sunrise, sunset and grayline half-width at both ends, and the possible grayline openings.\n";
  } else if (subcommand == "predict") {
    text =
        "Usage: hopwise predict --rx LAT,LON --freq F [options]\n"
        "The path prediction for one frequency: modes, angles, % days, signal and quality per time step.\n"
        "  --freq F              operating frequency, MHz (required)\n"
        "  --method ray|zone|zone-skew  ray tracing (default), zone method, zone method with skewed paths\n"
        "                        (the zone methods need a path of 8000 km or more)\n"
        "  --from H --to H --step S  time window, UTC hours (default 0, 23, 1); an end below the start\n"
        "                        runs into the next day\n"
        "  --all-modes           every mode found, not only the best one (ray tracing)\n"
        "  --max-angle A         largest elevation angle to accept (default: automatic)\n"
        "  --tx-antenna horizontal|vertical|isotropic  --tx-height M  --tx-gain DBD  --power KW\n"
        "  --rx-antenna horizontal|vertical|isotropic  --rx-height M  --rx-gain DBD\n"
        "                        station (defaults as the station dialogue derives them from the frequency:\n"
        "                        above 7.3 MHz horizontal antennas at 20 m, 8 dBd and 6 dBd, else vertical\n"
        "                        ones with 0 dBd; 1 kW; an isotropic receiver counts a fixed 6 dB)\n";
  } else if (subcommand == "bands") {
    text =
        "Usage: hopwise bands --rx LAT,LON [options]\n"
        "Which amateur band opens when: the best mode of every HF band for each UTC hour, with the MUF and\n"
        "LUF of the path and the grey-line hours (160, 80, 60, 40, 30, 20, 17, 15, 12 and 10 m at 1.85, 3.6,\n"
        "5.35, 7.1, 10.12, 14.2, 18.1, 21.2, 24.94 and 28.5 MHz). On a terminal the % days are colour blocks\n"
        "(NO_COLOR=1 for plain characters); piped or with --output a plain-character scale.\n"
        "  --from H --to H       whole UTC hours shown (default 0 and 23); an end below the start runs into\n"
        "                        the next day\n"
        "  --max-angle A         largest elevation angle to accept (default: automatic)\n"
        "  --tx-antenna horizontal|vertical|isotropic  --tx-height M  --tx-gain DBD  --power KW\n"
        "  --rx-antenna horizontal|vertical|isotropic  --rx-height M  --rx-gain DBD\n"
        "                        station of every band (defaults as for predict, from each band's frequency)\n"
        "  --svg FILE            also draw the chart as an SVG file\n"
        "The cells are computed on all cores; HOPWISE_THREADS=N sets the number of threads (1: none).\n";
  } else if (subcommand == "map") {
    text =
        "Usage: hopwise map [--tx LAT,LON[,NAME]] (--freq F | --band B) [--hour H | --from H --to H] [options]\n"
        "Where the frequency reaches from the transmitter: every receiver of a world grid gets the best\n"
        "ray-tracing mode of the hour, exactly as hopwise predict --rx <cell> --freq F --from H --to H gives it.\n"
        "  --freq F              operating frequency, MHz\n"
        "  --band B              or an amateur band at the band chart's frequency: 160m, 80m, 60m, 40m, 30m,\n"
        "                        20m, 17m, 15m, 12m or 10m\n"
        "  --hour H              the whole UTC hour mapped (default: the current hour)\n"
        "  --from H --to H       a window of whole UTC hours, one map per hour; an end below the start runs\n"
        "                        into the next day\n"
        "  --step DEG            grid step in degrees (default 2); it must divide 180 and be at least 0.25\n"
        "  --show days|signal|quality  what the shading shows (default: % days)\n"
        "  --projection equirectangular|azimuthal  the SVG's projection (default equirectangular); azimuthal\n"
        "                        is centred on the transmitter, with range rings every 5000 km and bearings\n"
        "  --svg FILE            also draw the map as an SVG file; with a window of hours the name takes the\n"
        "                        hour in a placeholder such as %02d: --svg 'map-%02d.svg'\n"
        "  --max-angle A         largest elevation angle to accept (default: automatic)\n"
        "  --tx-antenna horizontal|vertical|isotropic  --tx-height M  --tx-gain DBD  --power KW\n"
        "  --rx-antenna horizontal|vertical|isotropic  --rx-height M  --rx-gain DBD\n"
        "                        station (defaults as for predict, from the frequency)\n"
        "Text is a world map as wide as the terminal (COLUMNS when piped; at least 80 columns), land\n"
        "solid and sea every other character, X the transmitter, ~ the skip zone (nearer than the first\n"
        "hop reaches). CSV and JSON give one row per cell: latitude, longitude, distance, bearing, reach\n"
        "(open, closed or skip), mode, elevation, days, % days, signal and quality. --long maps the long path.\n"
        "The cells are computed on all cores; HOPWISE_THREADS=N sets the number of threads (1: none).\n";
  }
  std::string common = kCommonHelp;
  if (subcommand == "map") {
    // The map has no receiver option: every cell is one.
    const std::size_t rx = common.find("  --rx ");
    // Erases from the start of the line through its newline, hence the + 1. The lines after it, on
    // signs and suffixes of coordinates, stay because they apply to --tx as well.
    if (rx != std::string::npos) common.erase(rx, common.find('\n', rx) + 1 - rx);
  }
  return text + common;
}

namespace {

// The option must be present, since values.at throws std::out_of_range for a missing key; callers
// test for it or go through OptionalNumber. Blank text is refused explicitly, whatever ParseNumber
// makes of it.
float OptionNumber(const std::map<std::string, std::string>& values, const std::string& name) {
  const auto value = ParseNumber(values.at(name));
  if (!value || TrimBlanks(values.at(name)).empty()) {
    throw CommandError("option --" + name + ": '" + values.at(name) + "' is not a number");
  }
  return *value;
}

// An empty result means the option was not given. An option given with bad text still throws, so a
// typing error never turns silently into a default.
std::optional<float> OptionalNumber(const std::map<std::string, std::string>& values, const std::string& name) {
  if (!values.count(name)) return std::nullopt;
  return OptionNumber(values, name);
}

// Accepts full names and first letters in either case, and returns the exact upper-case words that
// StationFromOptions and ParseMapOptions compare against.
std::string AntennaText(const std::string& option, const std::string& text) {
  const std::string upper = UpperCase(text);
  if (upper == "HORIZONTAL" || upper == "H") return "HORIZONTAL";
  if (upper == "VERTICAL" || upper == "V") return "VERTICAL";
  if (upper == "ISOTROPIC" || upper == "I") return "ISOTROPIC";
  throw CommandError("option --" + option + ": expected horizontal, vertical or isotropic, got '" + text + "'");
}

// The station options shared by predict and bands applied to the station the frequency implies, as the station
// dialogue would leave them.
StationSetup StationFromOptions(const std::map<std::string, std::string>& values, float frequencyMhz) {
  // Starts from the defaults for the frequency. For each end the antenna is applied before height
  // and gain, so an explicit number wins: --tx-antenna vertical alone sets the height to 0, and
  // adding --tx-height 5 gives 5.
  StationSetup station = DefaultStation(frequencyMhz);
  if (values.count("tx-antenna")) {
    station.txPolarisation = AntennaText("tx-antenna", values.at("tx-antenna"));
    if (station.txPolarisation != "HORIZONTAL") station.txHeightM = 0.0f;
  }
  if (auto height = OptionalNumber(values, "tx-height")) station.txHeightM = *height;
  if (auto gain = OptionalNumber(values, "tx-gain")) station.txGainDbd = *gain;
  if (auto power = OptionalNumber(values, "power")) {
    // Written as a negated comparison so that NaN is refused too. The logarithm below relies on a
    // power above zero.
    if (!(*power > 0.0f)) throw CommandError("option --power: the power must be above 0 kW");
    station.txPowerKw = *power;
  }
  // Derived from the final power, so it must follow the --power option: 1 kW gives 0 dB and 0.1 kW
  // gives -10 dB.
  station.txPowerDb = 10.0f * std::log10(station.txPowerKw);
  if (values.count("rx-antenna")) {
    station.rxPolarisation = AntennaText("rx-antenna", values.at("rx-antenna"));
    if (station.rxPolarisation != "HORIZONTAL") station.rxHeightM = 0.0f;
    // Choosing isotropic also clears the receiving gain that came from the frequency; a later
    // --rx-gain can still set one.
    if (station.rxPolarisation == "ISOTROPIC") station.rxGainDbd = 0.0f;
  }
  if (auto height = OptionalNumber(values, "rx-height")) station.rxHeightM = *height;
  if (auto gain = OptionalNumber(values, "rx-gain")) station.rxGainDbd = *gain;
  return station;
}

// Station and run options of predict, as the dialogues would leave them.
void ParseStationAndWindow(const std::map<std::string, std::string>& values, CommandRequest& request,
                           float frequencyMhz) {
  // The station depends on the operating frequency, so the caller has to read and check --freq
  // first.
  request.station = StationFromOptions(values, frequencyMhz);

  RunOptions& run = request.run;
  run.startHourUtc = OptionalNumber(values, "from").value_or(0.0f);
  run.endHourUtc = OptionalNumber(values, "to").value_or(23.0f);
  run.stepHours = OptionalNumber(values, "step").value_or(1.0f);
  // Checked before the end is moved, so the messages speak of the hours as typed.
  if (run.startHourUtc > 23.0f || run.startHourUtc < -24.0f) {
    throw CommandError("option --from: the start must be within -24..23 UTC");
  }
  if (run.endHourUtc > 24.0f) throw CommandError("option --to: the end must be 24 UTC or earlier");
  // An end below the start means the next day: --from 22 --to 4 becomes 22 to 28, a window of six
  // hours.
  if (run.endHourUtc < run.startHourUtc) run.endHourUtc += 24.0f;
  // The size of the step is tested, not its sign, so a negative step passes. The negated form also
  // refuses NaN.
  if (!(std::fabs(run.stepHours) >= 0.01f))
    throw CommandError("option --step: the step must not be 0 (at least 0.01 h)");
  // The flag and the text below describe the same choice and must change together; the trailing
  // blank belongs to the text.
  run.bestModeOnly = !values.count("all-modes");
  run.modeSelection = run.bestModeOnly ? "BEST MODE " : "ALL MODES ";
  // 0 stands for the automatic limit, which is the documented default.
  run.maxAngleDeg = OptionalNumber(values, "max-angle").value_or(0.0f);
  // The report is produced in one go with nobody at a console, so it must not stop for a key when
  // a page is full.
  run.pauseWhenFull = false;
}

// An hour of the band chart's columns: a whole number of hours 0..23.
int WholeHourOption(const std::map<std::string, std::string>& values, const std::string& name, int fallback) {
  // Returns `fallback` when the option is absent. 24 and 7.5 are both refused, and because the
  // value is known to be whole, the cast at the end loses nothing.
  const auto hour = OptionalNumber(values, name);
  if (!hour) return fallback;
  if (!(*hour >= 0.0f && *hour <= 23.0f && *hour == std::floor(*hour))) {
    throw CommandError("option --" + name + ": the chart's hours are whole UTC hours 0..23");
  }
  return static_cast<int>(*hour);
}

// The options of the map, with the transmitter, date and sun already read into the request.
void ParseMapOptions(const std::map<std::string, std::string>& values, CommandRequest& request) {
  // Both names refer into `request`, so the assignments below change the caller's object.
  MapCommand& command = request.map;
  CoverageRequest& coverage = command.coverage;
  coverage.transmitter = api::Place{request.transmitter.name, request.transmitter.latitudeDeg,
                                    request.transmitter.longitudeDeg};
  coverage.date = api::Date{request.date.year, request.date.month, request.date.day};
  coverage.direction = request.longPath ? api::PathDirection::kLong : api::PathDirection::kShort;
  coverage.solar = api::SolarActivity{request.sunspotNumber, request.flux};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // Used when no hour is given. If the clock time cannot be broken down, hour 0 takes its place.
  const int currentHour = gmtime_r(&now, &utc) != nullptr ? utc.tm_hour : 0;
  try {
    // InvalidInput is turned into CommandError so that callers have one kind of refusal to handle.
    ReadMapOptions(values, currentHour, command);
  } catch (const api::InvalidInput& error) {
    throw CommandError(error.what());
  }
  // Must come after ReadMapOptions, which reads --freq or --band: the station defaults depend on
  // the frequency found in `coverage`.
  const StationSetup station = StationFromOptions(values, coverage.station.frequencyMhz);
  // Text other than the two words tested becomes isotropic. That is sound for option values, since
  // AntennaText lets only three words through.
  const auto polarisation = [](const std::string& text) {
    return text == "HORIZONTAL" ? api::Polarisation::kHorizontal
           : text == "VERTICAL" ? api::Polarisation::kVertical
                                : api::Polarisation::kIsotropic;
  };
  coverage.station.transmitter =
      api::Antenna{polarisation(station.txPolarisation), station.txHeightM, station.txGainDbd};
  coverage.station.powerKw = station.txPowerKw;
  coverage.station.receiver =
      api::Antenna{polarisation(station.rxPolarisation), station.rxHeightM, station.rxGainDbd};
  command.format = request.format;
  command.svgPattern = request.svgPath;
  if (!command.svgPattern.empty()) {
    // Refuses a bad name here, before hours of the map are computed. A single hour may go without
    // a placeholder; a window may not, or its pictures would overwrite one another.
    const std::size_t placeholders = HourPlaceholderCount(command.svgPattern);
    if (placeholders > 1) throw CommandError("option --svg: the name may hold one hour placeholder (such as %02d)");
    if (placeholders == 0 && coverage.hoursUtc.size() > 1) {
      throw CommandError("option --svg: a window of hours needs an hour placeholder in the name, such as map-%02d.svg");
    }
  }
  command.colour = request.colour;
  // The colour flag also decides whether the terminal is asked for its width; otherwise COLUMNS is
  // tried, and 80 is used if that fails.
  command.columns = MapColumns(request.colour, std::getenv("COLUMNS"));
}

}  // namespace

// Fills only the parts of the request that belong to request.subcommand, which must be set
// beforehand. sun and muf have no options of their own here, so they pass straight through.
void ParseSubcommandOptions(const std::map<std::string, std::string>& values, CommandRequest& request) {
  if (request.subcommand == "hops") {
    if (!values.count("time")) throw CommandError("option --time is required (UTC hours, 0..24)");
    request.timeUtc = OptionNumber(values, "time");
    if (!(request.timeUtc >= 0.0f && request.timeUtc <= 24.0f)) throw CommandError("option --time: must be 0..24");
    // Left empty when not given; WriteHops then takes the minimum from the planned path, which is
    // not known yet at this point.
    request.hopCount = OptionalNumber(values, "hops");
    // The count decides how long the listing gets, so it has an upper limit. It does not have to
    // be whole.
    if (request.hopCount && !(*request.hopCount > 0.0f && *request.hopCount <= kMaxListedHops)) {
      throw CommandError("option --hops: must be above 0 and at most 1000");
    }
    request.angleDeg = OptionalNumber(values, "angle");
  }
  if (request.subcommand == "predict") {
    if (!values.count("freq")) throw CommandError("option --freq is required (MHz)");
    const float frequency = OptionNumber(values, "freq");
    if (!(frequency > 0.0f && frequency <= 1000.0f)) throw CommandError("option --freq: must be above 0 MHz");
    ParseStationAndWindow(values, request, frequency);
    const std::string method = values.count("method") ? values.at("method") : "ray";
    if (method == "ray") {
      // The method number and the two flags describe one choice and are set together. WritePredict
      // looks at the flags, and zone-skew needs both: zoneMethod for the distance check,
      // skewOption for the extra columns.
      request.run.method = 1;
    } else if (method == "zone") {
      request.run.method = 2;
      request.run.zoneMethod = true;
    } else if (method == "zone-skew") {
      request.run.method = 3;
      request.run.zoneMethod = true;
      request.run.skewOption = true;
    } else {
      throw CommandError("option --method: expected ray, zone or zone-skew, got '" + method + "'");
    }
  }
  if (request.subcommand == "map") ParseMapOptions(values, request);
  if (request.subcommand == "bands") {
    BandChartRequest& bands = request.bands;
    // Each band gets its own station because the defaults change with frequency: by the help text,
    // 7.1 MHz starts with vertical antennas and 10.12 MHz with horizontal ones. An option given
    // explicitly applies to all the bands.
    for (std::size_t band = 0; band < kBandCount; ++band) {
      bands.stations[band] = StationFromOptions(values, kAmateurBands[band].frequencyMhz);
    }
    const int from = WholeHourOption(values, "from", 0);
    const int to = WholeHourOption(values, "to", 23);
    bands.hoursUtc = ChartHours(from, to);
    bands.maxAngleDeg = OptionalNumber(values, "max-angle").value_or(0.0f);
    // The band chart has no --method here and uses the same number as "ray" in predict.
    request.run.method = 1;
  }
}

namespace {

// The report text that a file channel receives, with plain line ends and no form feed, made in memory.
std::string ReportText(const std::function<void(OutputChannel&)>& writer) {
  // The channel must be closed before the text is fetched, so that anything it writes on closing
  // is included. It lives only during this call, so the writer must not keep a reference to it.
  MemorySink sink("\n");
  OutputChannel channel(sink);
  writer(channel);
  channel.Close();
  return sink.Text();
}

std::string DateText(const CalendarDate& date) {
  char text[16];
  // Zero padding keeps the ISO form: 5 June 2024 gives "2024-06-05", ten characters and a
  // terminator in a buffer of sixteen.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Longitude keeps the program's own sign, west positive, so a place at 139.7E is written as
// -139.7.
std::string JsonEnd(const Location& end) {
  return "{\"name\": " + JsonString(end.name) + ", \"latitudeDeg\": " + JsonNumber(end.latitudeDeg) +
         ", \"longitudeDeg\": " + JsonNumber(end.longitudeDeg) + "}";
}

std::string JsonSun(const SunTimes& sun) {
  std::string text = "{\"sunriseUtc\": ";
  // With minutesValid false the texts and numbers are not meaningful, so all five members become
  // null but stay present, and readers see the same keys in every answer.
  text += sun.minutesValid ? JsonString(TrimBlanks(sun.sunriseText)) : "null";
  text += ", \"sunsetUtc\": ";
  text += sun.minutesValid ? JsonString(TrimBlanks(sun.sunsetText)) : "null";
  text += ", \"sunriseMinuteUtc\": " + (sun.minutesValid ? std::to_string(sun.sunriseMinute) : std::string("null"));
  text += ", \"sunsetMinuteUtc\": " + (sun.minutesValid ? std::to_string(sun.sunsetMinute) : std::string("null"));
  text += ", \"graylineHalfWidthMin\": " +
          (sun.minutesValid ? std::to_string(sun.graylineHalfWidthMin) : std::string("null"));
  return text + "}";
}

// The object's common part: inputs, path and sun times (no closing brace).
std::string JsonHead(const CommandRequest& request, const ProgramState& state) {
  // The text stops after the "sun" member with no comma or newline. A caller that adds members has
  // to begin with ",\n"; one that adds none closes with "\n}\n", as WriteSun does.
  std::string text = "{\n";
  text += "  \"command\": " + JsonString(request.subcommand) + ",\n";
  text += "  \"inputs\": {\"transmitter\": " + JsonEnd(state.transmitter) +
          ", \"receiver\": " + JsonEnd(state.receiver) + ", \"date\": " + JsonString(DateText(request.date)) +
          ", \"path\": " + JsonString(state.pathDirection) +
          ", \"sunspotNumber\": " + JsonNumber(state.solar.sunspotNumber) +
          ", \"fluxSfu\": " + JsonNumber(state.solar.flux) + "},\n";
  text += "  \"path\": {\"distanceKm\": " + JsonNumber(state.path.distanceKm) +
          ", \"txBearingDeg\": " + JsonNumber(state.path.txBearingDeg) +
          ", \"rxBearingDeg\": " + JsonNumber(state.path.rxBearingDeg) +
          ", \"minFHops\": " + JsonNumber(state.path.minFHops) +
          ", \"minHopElevationDeg\": " + JsonNumber(state.path.minHopElevationDeg) + "},\n";
  text += "  \"sun\": {\"transmitter\": " + JsonSun(state.transmitter.sun) +
          ", \"receiver\": " + JsonSun(state.receiver.sun) +
          ", \"graylineOpenings\": " + (state.graylinePresent ? JsonString(state.graylineText) : std::string("null")) +
          "}";
  return text;
}

void WriteSun(const CommandRequest& request, const ProgramState& state, const std::string& sunText, std::ostream& out) {
  // The text form was already produced by SetUpPath, so nothing is computed again here.
  if (request.format == "text") {
    out << sunText;
  } else if (request.format == "csv") {
    out << "end,name,latitude_deg,longitude_deg,sunrise_utc,sunset_utc,grayline_half_width_min\n";
    // The loop runs over addresses inside `state`, which is why comparing pointers is enough to
    // tell which end is being written.
    for (const Location* end : {&state.transmitter, &state.receiver}) {
      out << (end == &state.transmitter ? "transmitter" : "receiver") << "," << CsvField(end->name) << ","
          << JsonNumber(end->latitudeDeg) << "," << JsonNumber(end->longitudeDeg) << ",";
      if (end->sun.minutesValid) {
        out << TrimBlanks(end->sun.sunriseText) << "," << TrimBlanks(end->sun.sunsetText) << ","
            << end->sun.graylineHalfWidthMin << "\n";
      } else {
        // The row already ends in a comma after the longitude, so two more commas make the three
        // empty fields for sunrise, sunset and half-width.
        out << ",,\n";
      }
    }
  } else {
    out << JsonHead(request, state) << "\n}\n";
  }
}

// Writes an SVG document to the --svg file (created, or replaced when it exists).
void WriteSvgFile(const std::string& path, const std::string& svg) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // Writing to a stream that failed to open does nothing, so the check after the flush catches a
  // bad path and a full disk alike.
  file << svg;
  file.flush();
  if (!file) throw CommandError("option --svg: cannot write '" + path + "'");
}

void WriteMuf(const CommandRequest& request, ProgramState& state, std::ostream& out) {
  // Kept in the state, where the drawing, the report and the rows below all read the same table.
  state.mufTable = ComputeHourlyMufTable(MufInputsOf(state));
  // The picture is written before the answer, so if the file fails nothing has reached `out`. The
  // same order is used for bands and map.
  if (!request.svgPath.empty()) {
    const std::vector<bool> graylineHour = GraylineHours(state.transmitter.sun, state.receiver.sun, ChartHours(0, 23));
    WriteSvgFile(request.svgPath, MufChartSvg(state.mufTable, graylineHour, ChartCaptionOf(state)));
  }
  if (request.format == "text") {
    out << ReportText([&](OutputChannel& channel) {
      const RunOptions noRun;
      ReportContext context = ReportContextOf(state, 0.0f);
      // Repeats the context field by field, replacing just the run options with default ones and
      // the last value with 0, since this report belongs to no prediction run. `noRun` is declared
      // outside the header so that it lives as long as the header is in use.
      const ReportContext header{context.transmitter,
                                 context.receiver,
                                 context.date,
                                 context.pathDirection,
                                 context.path,
                                 context.solar,
                                 context.station,
                                 noRun,
                                 context.graylineText,
                                 context.graylinePresent,
                                 0.0f};
      WriteHourlyMufReport(channel, header, state.mufTable);
    });
  } else if (request.format == "csv") {
    out << "hour_utc,luf_mhz,muf_mhz\n";
    // Always 24 rows, hours 0 to 23, matching the size of the hourly table; there is no time
    // window for this command.
    for (std::size_t hour = 0; hour < 24; ++hour) {
      out << hour << "," << JsonNumber(state.mufTable.lufMhz[hour]) << "," << JsonNumber(state.mufTable.mufMhz[hour])
          << "\n";
    }
  } else {
    out << JsonHead(request, state) << ",\n  \"rows\": [\n";
    for (std::size_t hour = 0; hour < 24; ++hour) {
      // JSON allows no comma after the last element, so hour 23 is written without one.
      out << "    {\"hourUtc\": " << hour << ", \"lufMhz\": " << JsonNumber(state.mufTable.lufMhz[hour])
          << ", \"mufMhz\": " << JsonNumber(state.mufTable.mufMhz[hour]) << "}" << (hour < 23 ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
  }
}

void WriteHops(const CommandRequest& request, ProgramState& state, std::ostream& out) {
  // Missing options fall back to the minimum-hop mode planned in SetUpPath. The JSON answer prints
  // these effective values, so a reader sees what was used even when nothing was asked for.
  const float hops = request.hopCount.value_or(state.path.minFHops);
  const float angle = request.angleDeg.value_or(state.path.minHopElevationDeg);
  const HopMufListing listing = ComputeHopMufs(MufInputsOf(state), hops, angle, request.timeUtc);
  if (request.format == "text") {
    out << "\n" << HopMufNoteLine(angle) << "\n";
    for (const HopMufRow& row : listing.rows) out << HopMufLine(row) << "\n";
  } else if (request.format == "csv") {
    out << "hop,distance_km,f2_muf_mhz,f2_height_km,e_muf_mhz\n";
    for (const HopMufRow& row : listing.rows) {
      out << JsonNumber(row.hopNumber) << "," << JsonNumber(row.distanceKm) << "," << JsonNumber(row.f2MufMhz) << ","
          << JsonNumber(row.f2HeightKm) << "," << JsonNumber(row.eMufMhz) << "\n";
    }
  } else {
    out << JsonHead(request, state) << ",\n  \"timeUtc\": " << JsonNumber(request.timeUtc)
        << ",\n  \"hopCount\": " << JsonNumber(hops) << ",\n  \"elevationDeg\": " << JsonNumber(angle)
        << ",\n  \"rows\": [\n";
    // Counts by index, unlike the loops above, because the last row must be recognised to leave
    // out its comma.
    for (std::size_t i = 0; i < listing.rows.size(); ++i) {
      const HopMufRow& row = listing.rows[i];
      out << "    {\"hop\": " << JsonNumber(row.hopNumber) << ", \"distanceKm\": " << JsonNumber(row.distanceKm)
          << ", \"f2MufMhz\": " << JsonNumber(row.f2MufMhz) << ", \"f2HeightKm\": " << JsonNumber(row.f2HeightKm)
          << ", \"eMufMhz\": " << JsonNumber(row.eMufMhz) << "}" << (i + 1 < listing.rows.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
  }
}

// The fields mode .. quality_stars of a CSV row (empty when the row shows no values).
std::string CsvModeFields(const ModeResult& r) {
  // Seven commas separate eight empty fields, mode through quality_stars. A column added to the
  // full row below needs one more comma here and a new name in both CSV headers.
  if (!ShowsValues(r)) return ",,,,,,,";
  const int percent = DaysPercent(r.days);
  // The stars are worked out from the unrounded signal, so they can differ from what the rounded
  // signal in the same row would suggest.
  const std::string stars(QualityStars(QualityIndex(percent, r.signalDb)));
  // An end angle of 0 or less counts as absent and leaves its field empty. JsonModeFields has the
  // same rules and rounding, so change both together.
  return CsvField(TrimBlanks(r.modeLabel)) + "," + JsonNumber(RoundHalfEven(r.elevationDeg)) + "," +
         (r.txEndAngleDeg > 0.0f ? JsonNumber(RoundHalfEven(r.txEndAngleDeg)) : "") + "," +
         (r.rxEndAngleDeg > 0.0f ? JsonNumber(RoundHalfEven(r.rxEndAngleDeg)) : "") + "," + JsonNumber(r.days) + "," +
         std::to_string(percent) + "," + JsonNumber(RoundHalfUp(r.signalDb)) + "," + stars;
}

// The members "mode" .. "qualityStars" of a JSON row, each after ", " (null when the row shows no values).
std::string JsonModeFields(const ModeResult& r) {
  // Every member starts with ", ", so the caller must already have written at least one member of
  // the object. All eight keys appear in either case.
  if (!ShowsValues(r)) {
    return ", \"mode\": null, \"elevationDeg\": null, \"txEndAngleDeg\": null, \"rxEndAngleDeg\": null, "
           "\"days\": null, \"daysPercent\": null, \"signalDb\": null, \"qualityStars\": null";
  }
  const int percent = DaysPercent(r.days);
  const std::string stars(QualityStars(QualityIndex(percent, r.signalDb)));
  return ", \"mode\": " + JsonString(TrimBlanks(r.modeLabel)) +
         ", \"elevationDeg\": " + JsonNumber(RoundHalfEven(r.elevationDeg)) +
         ", \"txEndAngleDeg\": " + (r.txEndAngleDeg > 0.0f ? JsonNumber(RoundHalfEven(r.txEndAngleDeg)) : "null") +
         ", \"rxEndAngleDeg\": " + (r.rxEndAngleDeg > 0.0f ? JsonNumber(RoundHalfEven(r.rxEndAngleDeg)) : "null") +
         ", \"days\": " + JsonNumber(r.days) + ", \"daysPercent\": " + std::to_string(percent) +
         ", \"signalDb\": " + JsonNumber(RoundHalfUp(r.signalDb)) + ", \"qualityStars\": " + JsonString(stars);
}

void WritePredict(const CommandRequest& request, ProgramState& state, std::ostream& out) {
  // RunPrediction receives the state alone, so station and run options must be copied into it
  // first.
  state.station = request.station;
  state.run = request.run;
  // Can be checked only now, because the distance is unknown while the options are read. The
  // negated form refuses a NaN distance as well.
  if (state.run.zoneMethod && !(state.path.distanceKm >= kZoneMethodShortestKm)) {
    // The distance is cut to whole kilometres, not rounded, so 7999.6 km is reported as 7999 and
    // never as 8000, which would contradict the message.
    throw CommandError("option --method: the zone method needs a path of 8000 km or more (this one is " +
                       std::to_string(static_cast<long>(state.path.distanceKm)) + " km)");
  }
  const PredictionOutcome outcome = RunPrediction(state);
  if (request.format == "text") {
    out << ReportText([&](OutputChannel& channel) {
      WriteResultsReport(channel, outcome.store, ReportContextOf(state, outcome.highestAcceptedElevationDeg));
    });
    // The text form is complete here; what follows handles CSV and JSON, which share one loop over
    // the rows.
    return;
  }
  // Decides on two extra columns. The header and both row formats test the same flag, which keeps
  // names and values in step.
  const bool skew = state.run.skewOption;
  if (request.format == "csv") {
    out << "time_utc,mode,elevation_deg,tx_end_angle_deg,rx_end_angle_deg,days,days_percent,signal_db,quality_stars";
    if (skew) out << ",rx_skew_deg,tx_skew_deg";
    out << "\n";
  } else {
    out << JsonHead(request, state) << ",\n  \"frequencyMhz\": " << JsonNumber(state.station.frequencyMhz)
        << ",\n  \"method\": "
        << JsonString(skew                   ? "zone-skew"
                      : state.run.zoneMethod ? "zone"
                                             : "ray")
        << ",\n  \"rows\": [\n";
  }
  // A step can have several rows, and its time is taken from the first one. The rows after it
  // repeat that time: if the first row of a step says 6, the others are printed with 6 as well.
  float stepTime = 0.0f;
  for (std::size_t i = 0; i < outcome.store.rows.size(); ++i) {
    const ResultRow& row = outcome.store.rows[i];
    const ModeResult& r = row.result;
    if (row.firstOfStep) stepTime = r.timeUtc;
    const bool values = ShowsValues(r);
    if (request.format == "csv") {
      out << JsonNumber(stepTime) << "," << CsvModeFields(r);
      if (skew) {
        if (values) {
          out << "," << JsonNumber(RoundHalfEven(r.rxSkewDeg)) << "," << JsonNumber(RoundHalfEven(r.txSkewDeg));
        } else {
          // CsvModeFields leaves no comma at its end, so each comma here opens one empty field,
          // two in total for the two skews.
          out << ",,";
        }
      }
      out << "\n";
    } else {
      out << "    {\"timeUtc\": " << JsonNumber(stepTime) << JsonModeFields(r);
      if (skew) {
        if (values) {
          out << ", \"rxSkewDeg\": " << JsonNumber(RoundHalfEven(r.rxSkewDeg))
              << ", \"txSkewDeg\": " << JsonNumber(RoundHalfEven(r.txSkewDeg));
        } else {
          out << ", \"rxSkewDeg\": null, \"txSkewDeg\": null";
        }
      }
      out << "}" << (i + 1 < outcome.store.rows.size() ? "," : "") << "\n";
    }
  }
  // Closes the array and the object begun before the loop; CSV needs no ending.
  if (request.format == "json") out << "  ]\n}\n";
}

void WriteBands(const CommandRequest& request, ProgramState& state, std::ostream& out) {
  // HOPWISE_THREADS may be unset, which gives a null pointer, and hardware_concurrency may return
  // 0 when the number of cores is unknown. ChartThreadCount receives both as they are.
  const int threads = ChartThreadCount(std::getenv("HOPWISE_THREADS"), std::thread::hardware_concurrency());
  const BandChart chart = ComputeBandChart(state, request.bands, threads);
  const ChartCaption caption = ChartCaptionOf(state);
  if (!request.svgPath.empty()) WriteSvgFile(request.svgPath, BandChartSvg(chart, caption));
  const std::size_t columns = chart.hoursUtc.size();
  if (request.format == "text") {
    out << BandChartText(chart, caption, request.colour);
  } else if (request.format == "csv") {
    out << "band,frequency_mhz,hour_utc,mode,elevation_deg,tx_end_angle_deg,rx_end_angle_deg,days,days_percent,"
           "signal_db,quality_stars,muf_mhz,luf_mhz,grayline\n";
    // One row for each band and hour, with bands in the outer loop: ten bands over 24 hours make
    // 240 rows. MUF, LUF and grey line depend on the hour alone and are repeated for every band,
    // so that each row can be read by itself.
    for (std::size_t band = 0; band < kBandCount; ++band) {
      for (std::size_t c = 0; c < columns; ++c) {
        out << kAmateurBands[band].name << "," << JsonNumber(kAmateurBands[band].frequencyMhz) << ","
            << chart.hoursUtc[c] << "," << CsvModeFields(chart.Cell(band, c).best) << "," << JsonNumber(chart.mufMhz[c])
            << "," << JsonNumber(chart.lufMhz[c]) << "," << (chart.graylineHour[c] ? 1 : 0) << "\n";
      }
    }
  } else {
    out << JsonHead(request, state) << ",\n  \"maxAngleDeg\": " << JsonNumber(request.bands.maxAngleDeg)
        << ",\n  \"hours\": [\n";
    // In JSON the values that depend only on the hour are given once in this list; the cells of
    // each band carry hourUtc to refer back to it.
    for (std::size_t c = 0; c < columns; ++c) {
      out << "    {\"hourUtc\": " << chart.hoursUtc[c] << ", \"mufMhz\": " << JsonNumber(chart.mufMhz[c])
          << ", \"lufMhz\": " << JsonNumber(chart.lufMhz[c])
          << ", \"grayline\": " << (chart.graylineHour[c] ? "true" : "false") << "}" << (c + 1 < columns ? "," : "")
          << "\n";
    }
    out << "  ],\n  \"bands\": [\n";
    for (std::size_t band = 0; band < kBandCount; ++band) {
      out << "    {\"band\": " << JsonString(kAmateurBands[band].name)
          << ", \"frequencyMhz\": " << JsonNumber(kAmateurBands[band].frequencyMhz) << ", \"cells\": [\n";
      // Cells follow the same column order as the "hours" list, so they can be matched by position
      // as well as by hour.
      for (std::size_t c = 0; c < columns; ++c) {
        out << "      {\"hourUtc\": " << chart.hoursUtc[c] << JsonModeFields(chart.Cell(band, c).best) << "}"
            << (c + 1 < columns ? "," : "") << "\n";
      }
      out << "    ]}" << (band + 1 < kBandCount ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
  }
}

void WriteMap(const CommandRequest& request, std::ostream& out) {
  const MapCommand& command = request.map;
  const int threads = ChartThreadCount(std::getenv("HOPWISE_THREADS"), std::thread::hardware_concurrency());
  // Declared outside the try block because the pictures and the text below still need it. Only the
  // computation is guarded, and its refusal becomes a CommandError with the same message.
  CoverageMap map;
  try {
    map = ComputeCoverageMap(command.coverage, threads);
  } catch (const api::InvalidInput& error) {
    throw CommandError(error.what());
  }
  if (!command.svgPattern.empty()) {
    const std::vector<std::string> names = MapSvgFileNames(command);
    // The index selects both the file name and the hour of the map, so MapSvgFileNames must return
    // the names in the order of the map's hours.
    for (std::size_t h = 0; h < names.size(); ++h) {
      WriteSvgFile(names[h], CoverageMapSvg(map, h, command.show, command.projection));
    }
  }
  out << MapAnswerText(map, command);
}

}  // namespace

void WriteSubcommand(const CommandRequest& request, std::ostream& out) {
  // Handled before SetUpPath because a map has no single receiver, and so no path, sun times or
  // hop plan to prepare.
  if (request.subcommand == "map") {
    WriteMap(request, out);
    return;
  }
  std::string sunText;
  // The state is local to this call and passed on by reference, so a writer may change it freely
  // and nothing carries over to the next command.
  ProgramState state = SetUpPath(request, sunText);
  if (request.subcommand == "sun") {
    WriteSun(request, state, sunText, out);
  } else if (request.subcommand == "muf") {
    WriteMuf(request, state, out);
  } else if (request.subcommand == "hops") {
    WriteHops(request, state, out);
  } else if (request.subcommand == "predict") {
    WritePredict(request, state, out);
  } else if (request.subcommand == "bands") {
    WriteBands(request, state, out);
  } else {
    // Reached by a name that none of the branches above know. The path has been set up by then,
    // but nothing has been written to `out`.
    throw CommandError("'" + request.subcommand + "' is not built yet");
  }
}

}  // namespace hopwise
