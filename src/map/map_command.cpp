/*
 * Turns the option texts of the map command into a coverage request, and the computed map into the
 * answer as terminal text, CSV or JSON. ReadMapOptions comes first and refuses a bad option with
 * an api::InvalidInput that names it; once the map is computed from that request, MapAnswerText
 * picks the writer by the command's format. The CSV and JSON writers pass open cells through one
 * rounding step, so both give the same figures. They pair a cell with its receiver by index alone,
 * so every hour's cells must keep the order of the map's receivers.
 */
#include "map/map_command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "hopwise/operator_units.h"
#include "text/format.h"

namespace hopwise {
namespace {

// Serves both as the lower limit and as the width used when neither the terminal nor the variable
// gives one. CoverageMapText needs at least this many columns.
constexpr std::size_t kLeastColumns = 80;
constexpr std::size_t kMostColumns = 1000;
constexpr int kLocatorCharacters = 6;

using Json = nlohmann::ordered_json;

// The option must be present, since at() throws std::out_of_range for a missing name; callers test
// count() first. Blank text is refused by its own test, whatever ParseNumber makes of it.
float OptionNumber(const std::map<std::string, std::string>& values, const std::string& name) {
  const std::string& text = values.at(name);
  const auto value = ParseNumber(text);
  if (!value || TrimBlanks(text).empty()) {
    throw api::InvalidInput(name, "'" + text + "' is not a number");
  }
  return *value;
}

int WholeHour(const std::map<std::string, std::string>& values, const std::string& name) {
  const float hour = OptionNumber(values, name);
  // The condition is written as a negated "in range" so that a NaN, which fails every comparison,
  // is refused too. 23 passes; 12.5 fails because its floor is 12.
  if (!(hour >= 0.0f && hour <= 23.0f && hour == std::floor(hour))) {
    throw api::InvalidInput(name, "the map's hours are whole UTC hours 0..23");
  }
  return static_cast<int>(hour);
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Shortest text that reads back to the same single-precision value.
std::string FloatText(float value) {
  // An empty text leaves the CSV field blank. The JSON writers test for non-finite values
  // themselves and write null.
  if (!std::isfinite(value)) return "";
  char buffer[32];
  // to_chars writes no terminating zero, so the string is built up to result.ptr. 32 characters
  // hold the shortest form of any float.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A float as a JSON number written as its shortest text (null when not finite).
Json Number(float value) {
  if (!std::isfinite(value)) return nullptr;
  // Going through the text keeps the printed number short: 14.2f widened directly to double would
  // be written as 14.199999809..., while "14.2" read as a double is written as 14.2. The test
  // above must come first, as stod throws on the empty text of a non-finite value.
  return std::stod(FloatText(value));
}

// Quotes the field only when it holds a comma, quote or line break, and doubles the quotes inside:
// a"b becomes "a""b".
std::string CsvText(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// With no default label a compiler can warn about an enumerator added later. The return after the
// switch covers kClosed and any value outside the enumeration.
std::string_view ReachText(api::CellReach reach) {
  switch (reach) {
    case api::CellReach::kOpen:
      return "open";
    case api::CellReach::kInsideFirstHop:
      return "skip";
    case api::CellReach::kClosed:
      break;
  }
  return "closed";
}

std::string_view ShowText(MapQuantity quantity) {
  switch (quantity) {
    case MapQuantity::kSignal:
      return "signal";
    case MapQuantity::kQuality:
      return "quality";
    case MapQuantity::kDays:
      break;
  }
  return "days";
}

std::string_view PolarisationName(api::Polarisation polarisation) {
  switch (polarisation) {
    case api::Polarisation::kVertical:
      return "vertical";
    case api::Polarisation::kIsotropic:
      return "isotropic";
    case api::Polarisation::kHorizontal:
      break;
  }
  return "horizontal";
}

// Mode, rounded elevation, days, percent, rounded signal and quality as a prediction's rows show them.
// The S-meter reading is that of the shown signal.
struct ShownCell {
  float elevationDeg;
  float signalDb;
  std::string stars;
  api::SReading reading;
};
ShownCell Shown(const api::CoverageCell& cell) {
  // The signal is rounded once and the S-meter reading is taken from the rounded value, so that
  // the two shown figures cannot disagree at the edge of an S unit.
  const float signal = RoundHalfUp(cell.signalDb);
  return {RoundHalfEven(cell.elevationDeg), signal, cell.qualityStars, api::SReadingOf(signal)};
}

// The 6-character locator of a receiver's cell centre.
std::string CellLocator(const api::CoverageReceiver& r) {
  return api::LocatorOfPlace(api::Place{"", r.latitudeDeg, r.longitudeDeg}, kLocatorCharacters);
}

std::string Csv(const api::CoverageMap& map) {
  std::string out =
      "hour_utc,latitude_deg,longitude_deg,locator,distance_km,bearing_deg,reach,mode,elevation_deg,days,"
      "days_percent,signal_db,quality_index,quality_stars,s_meter,db_over_s9\n";
  // Formatting the numbers and the locator once per receiver saves repeating it for each hour, up
  // to 24 times on a full day's map.
  std::vector<std::string> places;  // the columns of a receiver that every hour repeats
  for (const api::CoverageReceiver& r : map.receivers) {
    places.push_back(FloatText(r.latitudeDeg) + "," + FloatText(r.longitudeDeg) + "," + CellLocator(r) + "," +
                     FloatText(r.distanceKm) + "," + FloatText(r.bearingDeg) + ",");
  }
  for (const api::CoverageHour& hour : map.hours) {
    const std::string hourText = std::to_string(hour.hourUtc) + ",";
    for (std::size_t i = 0; i < hour.cells.size(); ++i) {
      const api::CoverageCell& cell = hour.cells[i];
      out += hourText;
      out += places[i];
      out += ReachText(cell.reach);
      if (cell.reach == api::CellReach::kOpen) {
        const ShownCell shown = Shown(cell);
        out += "," + CsvText(cell.mode) + "," + FloatText(shown.elevationDeg) + "," + FloatText(cell.days) + "," +
               std::to_string(cell.daysPercent) + "," + FloatText(shown.signalDb) + "," +
               std::to_string(cell.qualityIndex) + "," + shown.stars + "," + shown.reading.text + "," +
               FloatText(shown.reading.dbOverS9) + "\n";
      } else {
        // Nine commas stand for the nine empty columns from mode to db_over_s9, so the row keeps
        // the header's 16 columns. A column added to the header must be added here and in the
        // branch above.
        out += ",,,,,,,,,\n";
      }
    }
  }
  return out;
}

// A JSON string of a text the program made (ASCII, no character that needs escaping but through the library).
std::string JsonString(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A float as JSON: its shortest text, null when not finite.
std::string JsonFloat(float value) { return std::isfinite(value) ? FloatText(value) : std::string("null"); }

// The answer's head: the command, its inputs and the grid (an object whose closing brace is left off).
std::string JsonHead(const api::CoverageMap& map, const MapCommand& command) {
  const api::CoverageRequest& request = map.request;
  const api::Station& station = request.station;
  const auto antenna = [](const api::Antenna& a) {
    return Json{{"polarisation", PolarisationName(a.polarisation)},
                {"heightM", Number(a.heightM)},
                {"gainDbd", Number(a.gainDbd)}};
  };
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", request.date.year, request.date.month, request.date.day);
  Json json;
  json["command"] = "map";
  json["inputs"] =
      Json{{"transmitter", Json{{"name", request.transmitter.name},
                                {"latitudeDeg", Number(request.transmitter.latitudeDeg)},
                                {"longitudeDeg", Number(request.transmitter.longitudeDeg)},
                                {"locator", api::LocatorOfPlace(request.transmitter, kLocatorCharacters)}}},
           {"date", date},
           {"path", request.direction == api::PathDirection::kLong ? "LONG" : "SHORT"},
           {"sunspotNumber", Number(request.solar.sunspotNumber)},
           {"fluxSfu", Number(request.solar.fluxSfu)},
           {"frequencyMhz", Number(station.frequencyMhz)},
           {"band", request.bandName.empty() ? Json(nullptr) : Json(request.bandName)},
           {"station", Json{{"transmitterAntenna", antenna(station.transmitter)},
                            {"powerKw", Number(station.powerKw)},
                            {"receiverAntenna", antenna(station.receiver)}}},
           {"maxAngleDeg", Number(request.maxAngleDeg)},
           {"show", ShowText(command.show)}};
  json["grid"] = Json{{"stepDeg", map.grid.stepDeg}, {"rows", map.grid.rows}, {"columns", map.grid.columns}};
  // The transmitter's name may hold bytes that are not valid UTF-8; the replace handler
  // substitutes them where the default handler would throw.
  std::string head = json.dump(2, ' ', false, Json::error_handler_t::replace);
  // The indented text ends in a line break and the brace. With both removed it ends at the grid's
  // closing brace, so JsonAnswer can go on with a comma and the "hours" key.
  head.pop_back();  // the closing brace
  while (!head.empty() && head.back() == '\n') head.pop_back();
  return head;
}

// The whole answer, the cells written one a line as they come (no document of a million cells in memory).
std::string JsonAnswer(const api::CoverageMap& map, const MapCommand& command) {
  std::string out = JsonHead(map, command) + ",\n  \"hours\": [";
  std::vector<std::string> places;
  for (const api::CoverageReceiver& r : map.receivers) {
    // Each fragment opens a cell's object and stops after the "reach" key. The loop below adds the
    // value, and both of its branches must close the object.
    places.push_back("{\"latitudeDeg\": " + JsonFloat(r.latitudeDeg) +
                     ", \"longitudeDeg\": " + JsonFloat(r.longitudeDeg) +
                     ", \"locator\": " + JsonString(CellLocator(r)) + ", \"distanceKm\": " + JsonFloat(r.distanceKm) +
                     ", \"bearingDeg\": " + JsonFloat(r.bearingDeg) + ", \"reach\": ");
  }
  for (std::size_t h = 0; h < map.hours.size(); ++h) {
    const api::CoverageHour& hour = map.hours[h];
    // The separator goes before every element but the first, because JSON allows no comma after
    // the last one.
    out += h == 0 ? "\n" : ",\n";
    out += "    {\"hourUtc\": " + std::to_string(hour.hourUtc) + ", \"cells\": [";
    for (std::size_t i = 0; i < hour.cells.size(); ++i) {
      const api::CoverageCell& cell = hour.cells[i];
      out += i == 0 ? "\n      " : ",\n      ";
      out += places[i];
      out += JsonString(ReachText(cell.reach));
      if (cell.reach == api::CellReach::kOpen) {
        const ShownCell shown = Shown(cell);
        out += ", \"mode\": " + JsonString(cell.mode) + ", \"elevationDeg\": " + JsonFloat(shown.elevationDeg) +
               ", \"days\": " + JsonFloat(cell.days) + ", \"daysPercent\": " + std::to_string(cell.daysPercent) +
               ", \"signalDb\": " + JsonFloat(shown.signalDb) +
               ", \"qualityIndex\": " + std::to_string(cell.qualityIndex) +
               ", \"qualityStars\": " + JsonString(shown.stars) + ", \"sMeter\": " + JsonString(shown.reading.text) +
               ", \"dbOverS9\": " + JsonFloat(shown.reading.dbOverS9) + "}";
      } else {
        // A cell that is not open carries the same keys with null values, so a reader finds one
        // shape of object throughout.
        out +=
            ", \"mode\": null, \"elevationDeg\": null, \"days\": null, \"daysPercent\": null, "
            "\"signalDb\": null, \"qualityIndex\": null, \"qualityStars\": null, \"sMeter\": null, "
            "\"dbOverS9\": null}";
      }
    }
    out += "\n    ]}";
  }
  // Closes the hours array and then the outer object whose brace JsonHead left off.
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace

// Options not given leave the command's values as they are, except that a frequency or band is
// required and the hour falls back to the current one. A refusal part of the way through leaves
// the command partly filled.
void ReadMapOptions(const std::map<std::string, std::string>& values, int currentHourUtc, MapCommand& command) {
  api::CoverageRequest& request = command.coverage;
  // The frequency, or a band at the band chart's frequency for it.
  const bool hasFreq = values.count("freq") != 0;
  const bool hasBand = values.count("band") != 0;
  // Equal flags mean that both or neither were given; exactly one is wanted.
  if (hasFreq == hasBand)
    throw api::InvalidInput("freq", "give the frequency with --freq F (MHz) or --band (e.g. 20m)");
  float frequency = 0.0f;
  if (hasFreq) {
    frequency = OptionNumber(values, "freq");
    // Negated so that a NaN is refused as well.
    if (!(frequency > 0.0f && frequency <= api::kHighestFrequencyMhz)) {
      throw api::InvalidInput("freq", "must be above 0 and at most 1000 MHz");
    }
  } else {
    const std::string wanted = Lower(TrimBlanks(values.at("band")));
    for (const api::AmateurBand& band : api::AmateurBands()) {
      if (Lower(std::string(band.name)) == wanted) {
        frequency = band.frequencyMhz;
        request.bandName = std::string(band.name);
      }
    }
    // An empty name is the sign that no band matched, so bandName must be empty on entry.
    if (request.bandName.empty()) {
      throw api::InvalidInput(
          "band", "'" + values.at("band") + "' is not a band (160m, 80m, 60m, 40m, 30m, 20m, 17m, 15m, 12m or 10m)");
    }
  }
  request.station.frequencyMhz = frequency;

  // Hours.
  if (values.count("hour") && (values.count("from") || values.count("to"))) {
    throw api::InvalidInput("hour", "give one hour or a window (--from, --to), not both");
  }
  if (values.count("hour")) {
    request.hoursUtc = {WholeHour(values, "hour")};
  } else if (values.count("from") || values.count("to")) {
    // A window with one end missing runs to the edge of the day: --from 18 alone gives 18 to 23,
    // --to 6 alone gives 0 to 6.
    const int from = values.count("from") ? WholeHour(values, "from") : 0;
    const int to = values.count("to") ? WholeHour(values, "to") : 23;
    request.hoursUtc = api::HoursFromTo(from, to);
  } else {
    request.hoursUtc = {std::clamp(currentHourUtc, 0, 23)};
  }

  // Grid step.
  if (values.count("step")) {
    const float step = OptionNumber(values, "step");
    // Testing the step here lets the message name the option, before any map is computed.
    if (!api::CoverageGridOfStep(static_cast<double>(step))) {
      throw api::InvalidInput("step", "the grid step must divide 180 degrees and be at least 0.25 (e.g. 0.5, 1, 2, 5)");
    }
    request.gridStepDeg = static_cast<double>(step);
  }

  if (values.count("show")) {
    const std::string show = Lower(values.at("show"));
    if (show == "days") {
      command.show = MapQuantity::kDays;
    } else if (show == "signal") {
      command.show = MapQuantity::kSignal;
    } else if (show == "quality") {
      command.show = MapQuantity::kQuality;
    } else {
      throw api::InvalidInput("show", "expected days, signal or quality, got '" + values.at("show") + "'");
    }
  }
  if (values.count("projection")) {
    const std::string projection = Lower(values.at("projection"));
    if (projection == "equirectangular") {
      command.projection = MapProjection::kEquirectangular;
    } else if (projection == "azimuthal") {
      command.projection = MapProjection::kAzimuthal;
    } else {
      throw api::InvalidInput("projection",
                              "expected equirectangular or azimuthal, got '" + values.at("projection") + "'");
    }
  }
  if (values.count("max-angle")) request.maxAngleDeg = OptionNumber(values, "max-angle");
}

// Any format other than csv and json gives the terminal map, with an empty line between hours.
std::string MapAnswerText(const api::CoverageMap& map, const MapCommand& command) {
  if (command.format == "csv") return Csv(map);
  if (command.format == "json") return JsonAnswer(map, command);
  std::string out;
  for (std::size_t h = 0; h < map.hours.size(); ++h) {
    if (h > 0) out += "\n";
    out += CoverageMapText(map, h, command.show, command.columns, command.colour);
  }
  return out;
}

// The names follow hoursUtc, the order of the computed map's hours, so name and hour share an
// index.
std::vector<std::string> MapSvgFileNames(const MapCommand& command) {
  std::vector<std::string> names;
  for (const int hour : command.coverage.hoursUtc) names.push_back(HourFileName(command.svgPattern, hour));
  return names;
}

std::size_t MapColumns(bool toTerminal, const char* columnsVariable) {
  std::size_t columns = kLeastColumns;
  winsize size{};
  // A terminal that does not know its size may report 0 columns; the variable is then tried
  // instead.
  if (toTerminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    columns = size.ws_col;
  } else if (columnsVariable != nullptr) {
    const auto value = ParseNumber(columnsVariable);
    // The upper limit is tested before the cast, since converting a float too large for size_t is
    // undefined. A variable of 1500 is therefore ignored and gives 80, while a terminal 1500 wide
    // is cut to 1000 below.
    if (value && *value >= 1.0f && *value == std::floor(*value) && *value <= static_cast<float>(kMostColumns)) {
      columns = static_cast<std::size_t>(*value);
    }
  }
  return std::clamp(columns, kLeastColumns, kMostColumns);
}

}  // namespace hopwise
