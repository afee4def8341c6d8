#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "charts/utf8_text.h"
#include "cli/answers.h"
#include "cli/options.h"
#include "cli/places.h"
#include "cli/spots_answer.h"
#include "cli/station_file.h"
#include "hopwise/operator_units.h"
#include "map/coverage.h"
#include "map/map_command.h"

namespace hopwise::cli {
namespace {

constexpr float kDefaultFluxSfu = 150.0f;
constexpr float kLowestSunspotNumber = 0.0f;
constexpr float kLatestTimeUtc = 24.0f;
constexpr int kLastChartHour = 23;

[[noreturn]] void Refuse(std::string_view option, const std::string& problem) {
  throw UsageError("option --" + std::string(option) + ": " + problem);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string BoundText(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// A number within [lowest, highest] (either end may be left open with infinity, though a number too large for
// single precision is never taken: nothing could compute with it).
float NumberWithin(std::string_view option, const std::string& text, float lowest, float highest,
                   std::string_view range) {
  const auto value = ReadNumber(text);
  if (!value || std::isnan(*value)) Refuse(option, "'" + text + "' is not a number");
  if (std::isinf(*value) && std::isinf(highest)) Refuse(option, "'" + text + "' is too large (beyond 3.4e38)");
  if (!(*value >= lowest && *value <= highest)) {
    Refuse(option, "'" + text + "' is out of range (" + std::string(range) + ")");
  }
  return *value;
}

api::Date DateOption(const std::string& text) {
  const auto date = api::ParseDate(text);
  if (!date) Refuse("date", "'" + text + "' is not a date YYYY-MM-DD from 1950 on");
  return *date;
}

std::optional<api::Polarisation> PolarisationNamed(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower == "horizontal" || lower == "h") return api::Polarisation::kHorizontal;
  if (lower == "vertical" || lower == "v") return api::Polarisation::kVertical;
  if (lower == "isotropic" || lower == "i") return api::Polarisation::kIsotropic;
  return std::nullopt;
}

std::optional<api::AmateurBand> BandNamed(std::string_view text) {
  const std::string lower = Lower(text);
  for (const api::AmateurBand& band : api::AmateurBands()) {
    if (Lower(band.name) == lower) return band;
  }
  return std::nullopt;
}

// What the command line says, each value checked where it stands.
struct Choices {
  std::optional<std::string> tx, rx;  // place texts, read once the station file is known
  std::optional<api::Date> date;
  bool longPath = false;
  std::optional<float> sunspotNumber, flux;
  Format format = Format::kText;
  std::optional<std::string> output, svg;
  bool localTime = false;
  std::optional<float> timeUtc, hops, angle;
  std::optional<float> frequencyMhz;
  std::optional<std::string> bandName;
  api::Method method = api::Method::kRay;
  bool allModes = false;
  std::optional<float> from, to, step, maxAngle;
  std::optional<api::Polarisation> txAntenna, rxAntenna;
  std::optional<float> txHeight, txGain, power, rxHeight, rxGain;
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

float HeightValue(std::string_view option, const std::string& text) {
  return NumberWithin(option, text, api::kLowestAntennaHeightM, kInfinity, "0 m or more");
}
float GainValue(std::string_view option, const std::string& text) {
  return NumberWithin(option, text, api::kLowestAntennaGainDbd, api::kHighestAntennaGainDbd, "-30..40 dBd");
}
float PowerValue(std::string_view option, const std::string& text) {
  return NumberWithin(option, text, 0.0f, api::kMostPowerKw, "0..10000 kW, 0 for the default");
}
api::Polarisation AntennaValue(std::string_view option, const std::string& text) {
  const auto polarisation = PolarisationNamed(text);
  if (!polarisation) Refuse(option, "expected horizontal, vertical or isotropic, got '" + text + "'");
  return *polarisation;
}

float WholeHour(std::string_view option, const std::string& text) {
  const auto hour = ReadNumber(text);
  if (!hour || std::isnan(*hour)) Refuse(option, "'" + text + "' is not a number");
  if (!(*hour >= 0.0f && *hour <= static_cast<float>(kLastChartHour) && *hour == std::floor(*hour))) {
    Refuse(option, "the chart's hours are whole UTC hours 0..23");
  }
  return *hour;
}

// Checks one option's value and keeps it.
void Take(const SubcommandRule& subcommand, const GivenOption& given, Choices& c) {
  const std::string_view name = given.name;
  const std::string& v = given.value;
  const bool chart = subcommand.name == "bands";
  // The coverage map reads its hours, grid and pictures itself.
  if (subcommand.name == "map" &&
      (name == "hour" || name == "from" || name == "to" || name == "step" || name == "show" || name == "projection")) {
    return;
  }
  if (name == "tx" || name == "rx") {
    if (v.empty()) Refuse(name, "needs a place");
    (name == "tx" ? c.tx : c.rx) = v;
  } else if (name == "date") {
    c.date = DateOption(v);
  } else if (name == "long") {
    c.longPath = true;
  } else if (name == "ssn") {
    if (c.flux) throw UsageError("options --flux and --ssn: give only one");
    c.sunspotNumber = NumberWithin(name, v, kLowestSunspotNumber, api::kMostSunspotNumber, "0..1000");
  } else if (name == "flux") {
    if (c.sunspotNumber) throw UsageError("options --ssn and --flux: give only one");
    const float flux = NumberWithin(name, v, api::kLeastFluxSfu, kInfinity, "63.7 or more, the flux of no sunspots");
    const float sunspots = api::SolarActivity::FromFlux(flux).sunspotNumber;
    if (!(std::fabs(sunspots) <= api::kMostSunspotNumber)) {
      Refuse(name, "'" + v + "' is out of range (its sunspot number is beyond 1000)");
    }
    c.flux = flux;
  } else if (name == "format") {
    if (v == "text") {
      c.format = Format::kText;
    } else if (v == "csv") {
      c.format = Format::kCsv;
    } else if (v == "json") {
      c.format = Format::kJson;
    } else {
      Refuse(name, "expected text, csv or json, got '" + v + "'");
    }
  } else if (name == "output" || name == "svg") {
    if (v.empty()) throw UsageError("option --" + std::string(name) + " needs a file name");
    (name == "output" ? c.output : c.svg) = v;
  } else if (name == "local-time") {
    c.localTime = true;
  } else if (name == "time") {
    c.timeUtc = NumberWithin(name, v, 0.0f, kLatestTimeUtc, "UTC hours 0..24");
  } else if (name == "hops") {
    const float hops = NumberWithin(name, v, 1.0f, api::kMostListedHops, "a whole number 1..1000");
    if (hops != std::floor(hops)) Refuse(name, "'" + v + "' is not a whole number of hops");
    c.hops = hops;
  } else if (name == "angle" || name == "max-angle") {
    (name == "angle" ? c.angle : c.maxAngle) = NumberWithin(name, v, 0.0f, api::kMostElevationDeg, "0..90 degrees");
  } else if (name == "freq") {
    if (c.bandName) throw UsageError("options --band and --freq: give the frequency with --freq F (MHz) or --band");
    const float frequency = NumberWithin(name, v, 0.0f, api::kHighestFrequencyMhz, "above 0, at most 1000 MHz");
    if (!(frequency > 0.0f)) Refuse(name, "'" + v + "' is out of range (above 0, at most 1000 MHz)");
    c.frequencyMhz = frequency;
  } else if (name == "band") {
    if (c.frequencyMhz) throw UsageError("options --freq and --band: give the frequency with --freq F (MHz) or --band");
    const auto band = BandNamed(v);
    if (!band) Refuse(name, "'" + v + "' is not a band (160m, 80m, 60m, 40m, 30m, 20m, 17m, 15m, 12m or 10m)");
    c.bandName = std::string(band->name);
    c.frequencyMhz = band->frequencyMhz;
  } else if (name == "method") {
    if (v == "ray") {
      c.method = api::Method::kRay;
    } else if (v == "zone") {
      c.method = api::Method::kZone;
    } else if (v == "zone-skew") {
      c.method = api::Method::kZoneSkewed;
    } else {
      Refuse(name, "expected ray, zone or zone-skew, got '" + v + "'");
    }
  } else if (name == "all-modes") {
    c.allModes = true;
  } else if (name == "from") {
    c.from = chart ? WholeHour(name, v)
                   : NumberWithin(name, v, api::kEarliestStartHourUtc, api::kLatestStartHourUtc, "-24..23 UTC");
  } else if (name == "to") {
    c.to = chart ? WholeHour(name, v) : NumberWithin(name, v, -kLatestTimeUtc, api::kLatestEndHourUtc, "-24..24 UTC");
  } else if (name == "step") {
    const float step = NumberWithin(name, v, api::kSmallestStepHours, kLatestTimeUtc, "0.01..24 hours");
    c.step = step;
  } else if (name == "tx-antenna") {
    c.txAntenna = AntennaValue(name, v);
  } else if (name == "rx-antenna") {
    c.rxAntenna = AntennaValue(name, v);
  } else if (name == "tx-height") {
    c.txHeight = HeightValue(name, v);
  } else if (name == "rx-height") {
    c.rxHeight = HeightValue(name, v);
  } else if (name == "tx-gain") {
    c.txGain = GainValue(name, v);
  } else if (name == "rx-gain") {
    c.rxGain = GainValue(name, v);
  } else if (name == "power") {
    c.power = PowerValue(name, v);
  }
}

// Where a value in effect comes from, for `hopwise station`.
struct Source {
  std::string text;  // "command line", "station file line 4", "HOPWISE.QTH", "default"
};

// The station file's values, checked by the rules of their options.
struct FileStation {
  StationFile file;
  std::optional<api::Place> transmitter;
  std::optional<api::Polarisation> antenna;
  std::optional<float> heightM, gainDbd, powerKw;
};

template <typename T>
T FromFile(const StationFile& file, const StationSetting& setting, std::string_view key,
           T (*check)(std::string_view, const std::string&)) {
  try {
    return check(key, setting.text);
  } catch (const UsageError& error) {
    // "option --power: ..." becomes "station file F line N: power_kw: ...".
    std::string message = error.what();
    const std::size_t colon = message.find(": ");
    throw UsageError(file.Where(setting.line) + ": " + std::string(key) +
                     (colon == std::string::npos ? message : message.substr(colon)));
  }
}

float FileHeight(std::string_view, const std::string& text) { return HeightValue("height_m", text); }
float FileGain(std::string_view, const std::string& text) { return GainValue("gain_dbd", text); }
float FilePower(std::string_view, const std::string& text) { return PowerValue("power_kw", text); }
api::Polarisation FileAntenna(std::string_view, const std::string& text) { return AntennaValue("antenna", text); }

FileStation ReadStation(const std::filesystem::path& path, bool namedInFull) {
  FileStation station;
  try {
    station.file = ReadStationFile(path, namedInFull);
  } catch (const StationFileError& error) {
    throw UsageError(error.what());
  }
  const StationFile& file = station.file;
  if (file.location) {
    try {
      station.transmitter = ReadPlace(file.location->text, "TRANSMITTER");
    } catch (const api::InvalidInput& error) {
      throw UsageError(file.Where(file.location->line) + ": location: " + error.what());
    }
    if (file.name) station.transmitter->name = file.name->text;
  }
  if (file.antenna) station.antenna = FromFile(file, *file.antenna, "antenna", FileAntenna);
  if (file.heightM) station.heightM = FromFile(file, *file.heightM, "height_m", FileHeight);
  if (file.gainDbd) station.gainDbd = FromFile(file, *file.gainDbd, "gain_dbd", FileGain);
  if (file.powerKw) station.powerKw = FromFile(file, *file.powerKw, "power_kw", FilePower);
  for (const StationFile::Receiver& receiver : file.receivers) {
    try {
      (void)ReadPlace(receiver.place.text, receiver.name, receiver.name);
    } catch (const api::InvalidInput& error) {
      throw UsageError(file.Where(receiver.place.line) + ": receiver " + receiver.name + ": " + error.what());
    }
  }
  return station;
}

api::Place PlaceOption(std::string_view option, const std::string& text, const FileStation& station) {
  if (option == "rx" && text.find(',') == std::string::npos) {
    for (const StationFile::Receiver& receiver : station.file.receivers) {
      if (Lower(receiver.name) == Lower(text)) return ReadPlace(receiver.place.text, receiver.name, receiver.name);
    }
  }
  try {
    return ReadPlace(text, option == "tx" ? "TRANSMITTER" : "RECEIVER");
  } catch (const api::InvalidInput& error) {
    Refuse(option, error.what());
  }
}

// The transmitter in effect and where it comes from.
api::Place Transmitter(const Choices& c, const FileStation& station, const CommandEnvironment& environment,
                       Source& source) {
  if (c.tx) {
    source.text = "command line";
    return PlaceOption("tx", *c.tx, station);
  }
  if (station.transmitter) {
    source.text = station.file.Where(station.file.location->line);
    return *station.transmitter;
  }
  std::string problem = "HOPWISE.QTH holds no transmitter location";
  if (environment.storedTransmitter) {
    if (const auto stored = environment.storedTransmitter(problem)) {
      source.text = "HOPWISE.QTH";
      return *stored;
    }
  }
  throw UsageError("option --tx is missing and " + problem);
}

// The station of one frequency: the defaults it implies, then the station file, then the options.
api::Station StationFor(float frequencyMhz, const Choices& c, const FileStation& file) {
  api::Station station = api::DefaultStation(frequencyMhz);
  const auto antenna = c.txAntenna ? c.txAntenna : file.antenna;
  if (antenna) {
    station.transmitter.polarisation = *antenna;
    if (*antenna != api::Polarisation::kHorizontal) station.transmitter.heightM = 0.0f;
  }
  if (const auto height = c.txHeight ? c.txHeight : file.heightM) station.transmitter.heightM = *height;
  if (const auto gain = c.txGain ? c.txGain : file.gainDbd) station.transmitter.gainDbd = *gain;
  if (const auto power = c.power ? c.power : file.powerKw; power && *power > 0.0f) station.powerKw = *power;
  if (c.rxAntenna) {
    station.receiver.polarisation = *c.rxAntenna;
    if (*c.rxAntenna != api::Polarisation::kHorizontal) station.receiver.heightM = 0.0f;
    if (*c.rxAntenna == api::Polarisation::kIsotropic) station.receiver.gainDbd = 0.0f;
  }
  if (c.rxHeight) station.receiver.heightM = *c.rxHeight;
  if (c.rxGain) station.receiver.gainDbd = *c.rxGain;
  return station;
}

// The local time at the start of each UTC hour of the date, in the system's time zone (or TZ).
charts::LocalHours LocalHoursOf(const api::Date& date, const std::vector<int>& hoursUtc) {
  charts::LocalHours local;
  std::tm day{};
  day.tm_year = date.year - 1900;
  day.tm_mon = date.month - 1;
  day.tm_mday = date.day;
  const std::time_t midnight = ::timegm(&day);
  for (const int hour : hoursUtc) {
    const std::time_t at = midnight + static_cast<std::time_t>(hour) * 3600;
    std::tm there{};
    if (::localtime_r(&at, &there) == nullptr) {
      local.hours.emplace_back("--");
      continue;
    }
    std::string text = std::to_string(there.tm_hour);
    if (there.tm_min != 0) text += ":" + std::string(there.tm_min < 10 ? "0" : "") + std::to_string(there.tm_min);
    local.hours.push_back(text);
    if (local.zoneName.empty() && there.tm_zone != nullptr) local.zoneName = there.tm_zone;
  }
  if (local.zoneName.empty()) local.zoneName = "LOCAL TIME";
  return local;
}

void WriteFile(std::string_view option, const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.flush();
  if (!file) throw UsageError("option --" + std::string(option) + ": cannot write '" + path + "'");
}

std::string PlaceText(const api::Place& place) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(3);
  text << place.name << "  " << std::fabs(place.latitudeDeg) << (place.latitudeDeg < 0.0f ? "S " : "N ")
       << std::fabs(place.longitudeDeg) << (place.longitudeDeg < 0.0f ? "E" : "W") << "  "
       << api::LocatorOfPlace(place, 6);
  return text.str();
}

// `hopwise station`: every value in effect, with where it comes from.
std::string StationReport(const Choices& c, const FileStation& station, const CommandEnvironment& environment) {
  std::string out;
  const auto line = [&](std::string_view what, const std::string& value, const std::string& source) {
    std::string text = std::string(what);
    text.resize(14, ' ');
    text += value;
    if (text.size() < 50) text.resize(50, ' ');
    out += text + "  (" + source + ")\n";
  };
  const StationFile& file = station.file;
  out += "station file  " +
         (file.path.empty() ? std::string("none (neither XDG_CONFIG_HOME nor HOME is set)")
                            : file.path.string() + (file.found ? "" : " (not there)")) +
         "\n";
  try {
    Source source;
    const api::Place transmitter = Transmitter(c, station, environment, source);
    line("transmitter", PlaceText(transmitter), source.text);
  } catch (const UsageError&) {
    line("transmitter", "none", "give --tx, or location in the station file");
  }
  const auto from = [&](bool option, const std::optional<StationSetting>& setting) {
    if (option) return std::string("command line");
    if (setting) return file.Where(setting->line);
    return std::string("default");
  };
  const auto antenna = c.txAntenna ? c.txAntenna : station.antenna;
  line("antenna",
       antenna ? Lower(api::PolarisationText(*antenna))
               : std::string("from the frequency: horizontal above 7.3 MHz, else vertical"),
       from(c.txAntenna.has_value(), file.antenna));
  const auto number = [](float value, std::string_view unit) { return BoundText(value) + " " + std::string(unit); };
  const auto height = c.txHeight ? c.txHeight : station.heightM;
  line("height", height ? number(*height, "m") : "from the antenna: 20 m horizontal, else 0 m",
       from(c.txHeight.has_value(), file.heightM));
  const auto gain = c.txGain ? c.txGain : station.gainDbd;
  line("gain", gain ? number(*gain, "dBd") : "from the frequency: 8 dBd above 7.3 MHz, else 0 dBd",
       from(c.txGain.has_value(), file.gainDbd));
  const auto power = c.power ? c.power : station.powerKw;
  line("power", power && *power > 0.0f ? number(*power, "kW") : "1 kW", from(c.power.has_value(), file.powerKw));
  for (const StationFile::Receiver& receiver : file.receivers) {
    line("receiver", receiver.name + " = " + PlaceText(ReadPlace(receiver.place.text, receiver.name, receiver.name)),
         file.Where(receiver.place.line));
  }
  return charts::WithVisibleControls(out, true);  // names and paths as typed, shown on a terminal
}

int ThreadsFor(const CommandEnvironment& environment) {
  return ChartThreadCount(environment.threadsSetting ? environment.threadsSetting->c_str() : nullptr);
}

// `hopwise map`: the coverage map of the transmitter; its own options are read by the map.
std::string MapAnswer(const CommandLine& line, const Choices& c, const FileStation& station,
                      const CommandEnvironment& environment) {
  std::map<std::string, std::string> values;
  for (const GivenOption& given : line.given) values[std::string(given.name)] = given.value;
  MapCommand command;
  api::CoverageRequest& coverage = command.coverage;
  Source source;
  coverage.transmitter = Transmitter(c, station, environment, source);
  coverage.date = c.date.value_or(environment.today);
  coverage.direction = c.longPath ? api::PathDirection::kLong : api::PathDirection::kShort;
  coverage.solar = c.sunspotNumber ? api::SolarActivity::FromSunspotNumber(*c.sunspotNumber)
                                   : api::SolarActivity::FromFlux(c.flux.value_or(kDefaultFluxSfu));
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  const int currentHour = ::gmtime_r(&now, &utc) != nullptr ? utc.tm_hour : 0;
  ReadMapOptions(values, currentHour, command);
  const api::Station stationOfMap = StationFor(coverage.station.frequencyMhz, c, station);
  coverage.station.transmitter = stationOfMap.transmitter;
  coverage.station.powerKw = stationOfMap.powerKw;
  coverage.station.receiver = stationOfMap.receiver;
  command.format = c.format == Format::kCsv ? "csv" : c.format == Format::kJson ? "json" : "text";
  if (c.svg) {
    command.svgPattern = *c.svg;
    const std::size_t placeholders = HourPlaceholderCount(command.svgPattern);
    if (placeholders > 1) throw UsageError("option --svg: the name may hold one hour placeholder (such as %02d)");
    if (placeholders == 0 && coverage.hoursUtc.size() > 1) {
      throw UsageError("option --svg: a window of hours needs an hour placeholder in the name, such as map-%02d.svg");
    }
  }
  command.colour = environment.colourTerminal && !c.output;
  command.columns = MapColumns(command.colour, std::getenv("COLUMNS"));
  const api::CoverageMap map = api::ComputeCoverageMap(coverage, ThreadsFor(environment));
  if (c.svg) {
    const std::vector<std::string> names = MapSvgFileNames(command);
    for (std::size_t h = 0; h < names.size(); ++h) {
      WriteFile("svg", names[h], CoverageMapSvg(map, h, command.show, command.projection));
    }
  }
  return MapAnswerText(map, command);
}

// Computes the answer of the command line and returns its text; writes the SVG file when asked.
std::string Answer(const CommandLine& line, const CommandEnvironment& environment) {
  const SubcommandRule& subcommand = *line.subcommand;
  const std::string_view name = subcommand.name;
  const FileStation station = ReadStation(environment.stationFile, environment.stationFileNamedInFull);
  Choices c;
  for (const GivenOption& given : line.given) Take(subcommand, given, c);
  if (!line.problem.empty()) throw UsageError(line.problem);
  if (name == "station") return StationReport(c, station, environment);
  if (name == "map") return MapAnswer(line, c, station, environment);
  if (name == "spots") {
    if (!line.operand) throw UsageError("the spot log is required (hopwise spots FILE)");
    spots::ScoringSettings settings;
    settings.solar = c.sunspotNumber ? api::SolarActivity::FromSunspotNumber(*c.sunspotNumber)
                                     : api::SolarActivity::FromFlux(c.flux.value_or(kDefaultFluxSfu));
    settings.stationFor = [&](float frequencyMhz) { return StationFor(frequencyMhz, c, station); };
    settings.threadCount = ThreadsFor(environment);
    return SpotsCommand(*line.operand, settings, c.svg, c.format);
  }

  // What must be given, in the order of the help.
  if (!c.rx) throw UsageError("option --rx is required (--rx PLACE)");
  if (name == "hops" && !c.timeUtc) throw UsageError("option --time is required (UTC hours, 0..24)");
  if (name == "predict" && !c.frequencyMhz) throw UsageError("option --freq or --band is required");

  Source source;
  api::PathRequest request;
  request.transmitter = Transmitter(c, station, environment, source);
  request.receiver = PlaceOption("rx", *c.rx, station);
  request.date = c.date.value_or(environment.today);
  request.direction = c.longPath ? api::PathDirection::kLong : api::PathDirection::kShort;
  request.solar = c.sunspotNumber ? api::SolarActivity::FromSunspotNumber(*c.sunspotNumber)
                                  : api::SolarActivity::FromFlux(c.flux.value_or(kDefaultFluxSfu));
  const api::Path path = api::SetUpPath(request);

  if (name == "sun") return Write(AnswerSun(path), c.format);
  if (name == "muf") {
    const MufAnswer answer = AnswerMuf(path);
    if (c.svg) {
      const charts::LocalHours local = LocalHoursOf(request.date, api::HoursFromTo(0, kLastChartHour));
      WriteFile("svg", *c.svg, MufSvg(answer, c.localTime ? &local : nullptr));
    }
    return Write(answer, c.format);
  }
  if (name == "hops") return Write(AnswerHops(path, *c.timeUtc, c.hops, c.angle), c.format);
  if (name == "predict") {
    api::PredictionRequest prediction;
    prediction.station = StationFor(*c.frequencyMhz, c, station);
    prediction.method = c.method;
    prediction.modes = c.allModes ? api::Modes::kAll : api::Modes::kBest;
    prediction.startHourUtc = c.from.value_or(0.0f);
    prediction.endHourUtc = c.to.value_or(static_cast<float>(kLastChartHour));
    prediction.stepHours = c.step.value_or(1.0f);
    prediction.maxAngleDeg = c.maxAngle.value_or(0.0f);
    const PredictAnswer answer = AnswerPredict(path, prediction);
    if (answer.prediction.outcome == api::PredictionOutcome::kZonePathTooShort) {
      throw UsageError("option --method: the zone method needs a path of 8000 km or more (this one is " +
                       std::to_string(static_cast<long>(path.Figures().distanceKm)) + " km)");
    }
    return Write(answer, c.format);
  }
  // bands
  api::BandChartRequest chart;
  for (std::size_t band = 0; band < api::kBandCount; ++band) {
    chart.stations[band] = StationFor(api::AmateurBands()[band].frequencyMhz, c, station);
  }
  chart.hoursUtc = api::HoursFromTo(static_cast<int>(c.from.value_or(0.0f)),
                                    static_cast<int>(c.to.value_or(static_cast<float>(kLastChartHour))));
  chart.maxAngleDeg = c.maxAngle.value_or(0.0f);
  const BandsAnswer answer = AnswerBands(path, chart, ThreadsFor(environment));
  const charts::LocalHours local = LocalHoursOf(request.date, chart.hoursUtc);
  const charts::LocalHours* shown = c.localTime ? &local : nullptr;
  if (c.svg) WriteFile("svg", *c.svg, BandsSvg(answer, shown));
  return Write(answer, c.format, environment.colourTerminal && !c.output, shown);
}

}  // namespace

bool IsSubcommand(std::string_view word) { return FindSubcommand(word) != nullptr; }

int ChartThreadCount(const char* environmentValue) {
  if (environmentValue == nullptr) return api::kThreadsFromWork;
  const auto value = ReadNumber(environmentValue);
  if (!value || !(*value >= 1.0f) || *value != std::floor(*value)) return api::kThreadsFromWork;
  return static_cast<int>(std::min(*value, static_cast<float>(kMostChartThreads)));
}

int RunSubcommand(std::span<const std::string> words, const CommandEnvironment& environment, std::ostream& out,
                  std::ostream& err) {
  const std::string subcommand = words.empty() ? std::string() : words[0];
  try {
    const CommandLine line = ReadCommandLine(words);
    if (line.help) {
      out << SubcommandHelp(*line.subcommand);
      return 0;
    }
    const std::string answer = Answer(line, environment);
    // The --output file is created only when there is an answer to put in it.
    if (const std::string* output = line.Value("output")) {
      WriteFile("output", *output, answer);
    } else {
      out << answer;
    }
    return 0;
  } catch (const UsageError& error) {
    err << "hopwise " << subcommand << ": " << error.what() << "\n";
  } catch (const api::InvalidInput& error) {
    // The library names the input by the option's own name.
    err << "hopwise " << subcommand << ": option --" << error.Field() << ": " << error.Reason() << "\n";
  } catch (const api::Error& error) {
    err << "hopwise " << subcommand << ": " << error.what() << "\n";
  }
  return 2;
}

}  // namespace hopwise::cli
