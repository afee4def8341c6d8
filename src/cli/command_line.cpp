/*
 * Turns the words of one subcommand into an answer and an exit status. RunSubcommand parses the
 * words, wraps the output stream and the --output path in an AnswerSink, and calls Answer, which
 * reads the station file, gathers the options into Inputs and Output, and picks a computation by
 * subcommand name. Answers come back as finished text and reach the sink afterwards; a map in CSV
 * or JSON without an SVG goes to the sink piece by piece instead. Refusals travel as exceptions to
 * RunSubcommand, which turns them into a message on `err` and status 2.
 */
#include "cli/command_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "answers/answers.h"
#include "answers/map_answer.h"
#include "answers/options.h"
#include "answers/readability_answers.h"
#include "answers/place_note.h"
#include "answers/plan_answer.h"
#include "answers/requests.h"
#include "answers/spots_answer.h"
#include "answers/zone_band_chart.h"
#include "charts/coverage_map.h"
#include "charts/utf8_text.h"
#include "cli/spots_command.h"
#include "hopwise/inputs.h"
#include "hopwise/operator_units.h"

namespace hopwise::cli {
namespace {

using answers::Format;
using answers::UsageError;

// Both bounds clamp the width of the map. The upper one also limits what COLUMNS may say: a
// terminal 1200 wide is cut to 1000, but COLUMNS=1001 is ignored and gives 80.
constexpr std::size_t kLeastColumns = 80;
constexpr std::size_t kMostColumns = 1000;

std::string Lower(std::string_view text) {
  std::string out(text);
  // std::tolower is defined for unsigned char values and EOF, so a negative char has to be
  // converted first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Default stream formatting keeps six significant digits and drops trailing zeros, so 20.0f gives
// "20" and 7.3f gives "7.3".
std::string BoundText(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// What the command line says beyond the library's inputs: the form of the answer and the files it goes to.
struct Output {
  Format format = Format::kText;
  // Unset means the option was not given; TakeOutput refuses an empty name, so a set value is a
  // non-empty one.
  std::optional<std::string> output, svg;
};

// Runs on each given option beside TakeInput. A name that is not one of these three passes without
// complaint, and a repeated option replaces the earlier value.
void TakeOutput(std::string_view name, const std::string& v, Output& o) {
  if (name == "format") {
    if (v == "text") {
      o.format = Format::kText;
    } else if (v == "csv") {
      o.format = Format::kCsv;
    } else if (v == "json") {
      o.format = Format::kJson;
    } else {
      // InvalidInput carries the option name apart from the reason, and RunSubcommand puts "option
      // --format: " in front. A UsageError is printed as it stands, so its text has to name the
      // option itself.
      throw api::InvalidInput("format", "expected text, csv or json, got '" + v + "'");
    }
  } else if (name == "output" || name == "svg") {
    if (v.empty()) throw UsageError("option --" + std::string(name) + " needs a file name");
    (name == "output" ? o.output : o.svg) = v;
  }
}

void WriteFile(std::string_view option, const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // A file that failed to open ignores the write, so the single check below covers opening,
  // writing and flushing. The flush must come before it: an error met when the destructor empties
  // the buffer would go unreported.
  file << text;
  file.flush();
  if (!file) throw UsageError("option --" + std::string(option) + ": cannot write '" + path + "'");
}

// Where an answer goes: standard output, or the --output file, which is created with the answer's first piece (so
// not for a command that is refused before it has one).
class AnswerSink {
 public:
  // A null path means standard output. Both the stream and the path string are borrowed and must
  // outlive the sink.
  AnswerSink(std::ostream& out, const std::string* path) : out_(out), path_(path) {}

  void Write(std::string_view text) {
    if (path_ == nullptr) {
      out_ << text;
      return;
    }
    // Safe to repeat for every piece, because Open does nothing once the file is open.
    Open();
    file_ << text;
    if (!file_) Refuse();
  }
  // Must be called after the last piece. It opens the file even when no piece was written, and
  // flushes so that a late write error still becomes a refusal.
  void Finish() {
    if (path_ == nullptr) return;
    Open();
    file_.flush();
    if (!file_) Refuse();
  }
  // Opens the file now, before the first write (emptying a file of that name takes a while).
  void Open() {
    // Opening again would truncate what earlier pieces wrote, hence the is_open test.
    if (path_ == nullptr || file_.is_open()) return;
    file_.open(*path_, std::ios::binary | std::ios::trunc);
    if (!file_) Refuse();
  }

 private:
  // Dereferences path_, so it may be called only where path_ is known to be set; its callers
  // return early on a null path.
  [[noreturn]] void Refuse() const { throw UsageError("option --output: cannot write '" + *path_ + "'"); }

  std::ostream& out_;
  const std::string* path_;
  std::ofstream file_;
};

std::string PlaceText(const api::Place& place) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(3);
  // The letter carries the sign, so the number is printed without it. Longitude is west positive:
  // latitude -33.9 and longitude -151.2 give "33.900S 151.200E", and zero counts as N and W.
  text << place.name << "  " << std::fabs(place.latitudeDeg) << (place.latitudeDeg < 0.0f ? "S " : "N ")
       << std::fabs(place.longitudeDeg) << (place.longitudeDeg < 0.0f ? "E" : "W") << "  "
       << api::LocatorOfPlace(place, 6);
  return text.str();
}

// `hopwise station`: every value in effect, with where it comes from.
std::string StationReport(const answers::Inputs& c, const answers::FileStation& station,
                          const CommandEnvironment& environment) {
  std::string out;
  // Lays out one row: label padded to 14 characters, value padded so that the source starts in a
  // fixed column. A label over 14 would be cut, while a value over 36 (14 + 36 = 50) just pushes
  // its source to the right.
  const auto line = [&](std::string_view what, const std::string& value, const std::string& source) {
    std::string text = std::string(what);
    text.resize(14, ' ');
    text += value;
    if (text.size() < 50) text.resize(50, ' ');
    out += text + "  (" + source + ")\n";
  };
  const answers::StationFile& file = station.file;
  out += "station file  " +
         (file.path.empty() ? std::string("none (neither XDG_CONFIG_HOME nor HOME is set)")
                            : file.path.string() + (file.found ? "" : " (not there)")) +
         "\n";
  // A missing transmitter does not end this report: the row says "none" with a hint, and the
  // remaining settings are still listed.
  try {
    std::string source;
    const api::Place transmitter = answers::TransmitterOf(c, station, environment, source);
    line("transmitter", PlaceText(transmitter), source);
  } catch (const api::InvalidInput&) {
    line("transmitter", "none", "give --tx, or location in the station file");
  }
  // Names the source in the order of precedence: command line, then station file, then default.
  // The values below are picked in that same order, so the two must be changed together.
  const auto from = [&](bool option, const std::optional<answers::StationSetting>& setting) {
    if (option) return std::string("command line");
    if (setting) return file.Where(setting->line);
    return std::string("default");
  };
  const auto antenna = c.txAntenna ? c.txAntenna : station.antenna;
  line("antenna",
       antenna
           ? Lower(api::PolarisationText(*antenna))
           : "from the frequency: horizontal above " + BoundText(api::kVerticalDefaultsUpToMhz) + " MHz, else vertical",
       from(c.txAntenna.has_value(), file.antenna));
  const auto number = [](float value, std::string_view unit) { return BoundText(value) + " " + std::string(unit); };
  const auto height = c.txHeight ? c.txHeight : station.heightM;
  line("height",
       height ? number(*height, "m")
              : "from the antenna: " + number(api::kDefaultHorizontalHeightM, "m") + " horizontal, else 0 m",
       from(c.txHeight.has_value(), file.heightM));
  const auto gain = c.txGain ? c.txGain : station.gainDbd;
  line("gain",
       gain ? number(*gain, "dBd")
            : "from the frequency: " + number(api::kDefaultHorizontalTxGainDbd, "dBd") + " above " +
                  number(api::kVerticalDefaultsUpToMhz, "MHz") + ", else 0 dBd",
       from(c.txGain.has_value(), file.gainDbd));
  const auto power = c.power ? c.power : station.powerKw;
  // A power of zero or less is shown as the default power.
  line("power", power && *power > 0.0f ? number(*power, "kW") : number(api::kDefaultPowerKw, "kW"),
       from(c.power.has_value(), file.powerKw));
  // What the file sets for the other commands; nothing is shown for keys it leaves out.
  if (station.mode) line("mode", *station.mode, file.Where(file.mode->line));
  if (station.noise)
    line("noise", std::string(api::NoiseEnvironmentName(*station.noise)), file.Where(file.noise->line));
  if (station.requiredSnrDb) {
    line("required snr", number(*station.requiredSnrDb, "dB in " + api::FigureText(api::kReferenceBandwidthHz) + " Hz"),
         file.Where(file.requiredSnr->line));
  }
  // The value comes from `station` and its line number from `file`, so the matching setting in
  // `file` must be present whenever the value is.
  if (station.sunspotNumber) {
    line("solar", "sunspot number " + BoundText(*station.sunspotNumber), file.Where(file.sunspotNumber->line));
  }
  if (station.flux) line("solar", "flux " + BoundText(*station.flux), file.Where(file.flux->line));
  for (const answers::StationFile::Receiver& receiver : file.receivers) {
    line("receiver",
         receiver.name + " = " + PlaceText(api::ReadPlace("rx", receiver.place.text, receiver.name, receiver.name)),
         file.Where(receiver.place.line));
  }
  return charts::WithVisibleControls(out, true);  // names and paths as typed, shown on a terminal
}

// The width of the terminal for the map: the terminal's own when standard output is one, else COLUMNS when it is
// a whole number, else 80; never below 80.
std::size_t MapColumns(bool toTerminal, const char* columnsVariable) {
  std::size_t columns = kLeastColumns;
  winsize size{};
  // A failed query or a width of 0 falls through to COLUMNS instead of giving a zero-width map.
  if (toTerminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    columns = size.ws_col;
  } else if (columnsVariable != nullptr) {
    const auto value = api::NumberOfText(columnsVariable);
    // The range is tested before the conversion, so the cast cannot overflow. "120" gives 120;
    // "60" is accepted but raised to 80 below; "100.5" is ignored.
    if (value && *value >= 1.0f && *value == std::floor(*value) && *value <= static_cast<float>(kMostColumns)) {
      columns = static_cast<std::size_t>(*value);
    }
  }
  return std::clamp(columns, kLeastColumns, kMostColumns);
}

// `hopwise map`: the coverage map of the transmitter, and an SVG picture per hour when asked. Its CSV or JSON
// alone is written to `sink` as it is computed, and the text returned is then empty.
std::string MapAnswerText(const answers::Inputs& c, const Output& o, const answers::FileStation& station,
                          const CommandEnvironment& environment, AnswerSink& sink) {
  const api::CoverageRequest coverage = answers::CoverageRequestOf(c, station, environment);
  std::vector<MapReceiver> receivers = answers::MapReceiversOf(c, station);
  if (c.show == MapQuantity::kReadable && !coverage.readability) {
    throw UsageError("option --show: readable needs --mode or --required-snr");
  }
  if (o.svg) {
    // Checked before the map is computed. Without a placeholder, the hours of a window would all
    // be written to the same file, each replacing the one before.
    const std::size_t placeholders = HourPlaceholderCount(*o.svg);
    if (placeholders > 1) throw UsageError("option --svg: the name may hold one hour placeholder (such as %02d)");
    if (placeholders == 0 && coverage.hoursUtc.size() > 1) {
      throw UsageError("option --svg: a window of hours needs an hour placeholder in the name, such as map-%02d.svg");
    }
  }
  // An SVG needs the complete map, so streaming is kept for answers without one.
  if (!o.svg && o.format != Format::kText) {
    // The file is opened (and a file of that name emptied) once the map is accepted, beside its first cells.
    answers::StreamMap(coverage, c.show, o.format,
                       api::CoverageStreamSettings{answers::ThreadsOf(environment), nullptr, [&sink] { sink.Open(); }},
                       [&sink](std::string_view text) { sink.Write(text); });
    return "";
  }
  // Terminal colours must not end up in a file. The same flag tells MapColumns whether to ask the
  // terminal, so with --output the width comes from COLUMNS or is 80.
  const bool colour = environment.colourTerminal && !o.output;
  const std::size_t columns = MapColumns(colour, std::getenv("COLUMNS"));
  const std::optional<int> nowHour = answers::NowHourOfChart(c, environment);
  const answers::MapAnswer answer{api::ComputeCoverageMap(coverage, answers::ThreadsOf(environment)), c.show,
                                  std::move(receivers)};
  if (o.svg) {
    // The pictures are written before the text is returned, so a file that cannot be written
    // refuses the command while the sink is still untouched.
    for (std::size_t h = 0; h < answer.map.hours.size(); ++h) {
      WriteFile("svg", HourFileName(*o.svg, answer.map.hours[h].hourUtc),
                CoverageMapSvg(answer.map, h, answer.show, c.projection, nowHour, {}, {}, answer.receivers));
    }
  }
  return answers::Write(answer, o.format, colour, columns, nowHour);
}

// `hopwise plan`: the targets given, else the station file's receivers, over 24 hours.
std::string PlanAnswerText(const answers::CommandLine& line, const answers::Inputs& c, const Output& o,
                           const answers::FileStation& station, const CommandEnvironment& environment) {
  std::vector<std::string> targets;
  // Inputs has room for one rx, so the targets are collected from the options themselves, in the
  // order given.
  for (const answers::GivenOption& given : line.given) {
    if (given.name == "rx") targets.push_back(given.value);
  }
  const answers::PlanRequest request = answers::PlanRequestOf(c, targets, station, environment);
  const answers::PlanAnswer answer = answers::AnswerPlan(request, answers::ThreadsOf(environment));
  const charts::LocalHours local = answers::LocalHoursAt(answers::PlanColumns(answer));
  // Null stands for "no local time". The pointer refers to a local variable and is valid only
  // until this function returns.
  const charts::LocalHours* shown = c.localTime ? &local : nullptr;
  if (o.svg) WriteFile("svg", *o.svg, answers::PlanSvgOf(answer, shown));
  return answers::Write(answer, o.format, environment.colourTerminal && !o.output, shown);
}

// Computes the answer of the command line and returns its text; writes the SVG file when asked.
std::string Answer(const answers::CommandLine& line, const CommandEnvironment& environment, AnswerSink& sink) {
  const answers::SubcommandRule& subcommand = *line.subcommand;
  const std::string_view name = subcommand.name;
  const answers::FileStation station =
      answers::ReadStation(environment.stationFile, environment.stationFileNamedInFull);
  answers::Inputs c;
  Output o;
  // Values are read in the order given, and a problem kept by the parser is thrown after them, so
  // a bad value among the accepted options is reported first.
  for (const answers::GivenOption& given : line.given) {
    TakeOutput(given.name, given.value, o);
    answers::TakeInput(name, given.name, given.value, c);
  }
  if (!line.problem.empty()) throw UsageError(line.problem);
  if (name == "station") return StationReport(c, station, environment);
  if (name == "map") return MapAnswerText(c, o, station, environment, sink);
  if (name == "spots") {
    if (!line.operand) throw UsageError("the spot log is required (hopwise spots FILE)");
    return SpotsCommand(*line.operand, answers::SpotsSettingsOf(c, station, environment), o.svg, o.format);
  }
  if (name == "noise") {
    // RunSubcommand joins field and reason into one sentence, so the reason must read on from the
    // name: "option --rx is required (--rx PLACE)".
    if (!c.rx) throw answers::MissingInput("rx", "is required (--rx PLACE)");
    if (!c.frequencyMhz) {
      throw answers::MissingInput("freq", "or --band is required: --freq F (MHz) or --band NAME (e.g. 20m)");
    }
    const api::Place receiver = answers::PlaceOf("rx", *c.rx, station);
    return answers::WriteNoise(answers::AnswerNoise(receiver, c.date.value_or(environment.today), *c.frequencyMhz,
                                                    c.bandName.value_or(""), answers::NoiseEnvironmentOf(c, station)),
                               o.format);
  }
  if (name == "plan") return PlanAnswerText(line, c, o, station, environment);

  // What must be given, in the order of the help.
  const api::PathRequest request = answers::PathRequestOf(c, station, environment);
  // The results are dropped here and computed again below. These calls are made for their
  // refusals, so that a missing option is reported before the path is set up.
  if (name == "hops") (void)answers::HopsTimeOf(c);
  if (name == "predict") (void)answers::PredictionRequestOf(c, station);
  const api::Path path = api::SetUpPath(request);

  if (name == "sun") return answers::Write(answers::AnswerSun(path), o.format);
  if (name == "muf") {
    const answers::MufAnswer answer = answers::AnswerMuf(path);
    const charts::LocalHours local = answers::LocalHoursOf(request.date, api::HoursFromTo(0, api::kLastHourUtc));
    const charts::LocalHours* shown = c.localTime ? &local : nullptr;
    if (o.svg) WriteFile("svg", *o.svg, answers::MufSvg(answer, shown, answers::NowHoursOfChart(c, environment)));
    return answers::Write(answer, o.format, shown);
  }
  if (name == "hops")
    return answers::Write(answers::AnswerHops(path, answers::HopsTimeOf(c), c.hops, c.angle), o.format);
  if (name == "predict") {
    const answers::PredictAnswer answer = answers::AnswerPredict(path, answers::PredictionRequestOf(c, station));
    answers::RefuseZoneOnShortPath(answer);
    return answers::Write(answer, o.format);
  }
  // bands
  const api::BandChartRequest chart = answers::BandChartRequestOf(c, station);
  // Everything not matched above ends here without a name test, so a new subcommand needs its
  // branch earlier or it is answered as bands. The lambda lets the answer be const although the
  // ray and zone methods build it differently; an empty zone chart means the path is too short.
  const answers::BandsAnswer answer = [&] {
    if (c.method == api::Method::kRay) return answers::AnswerBands(path, chart, answers::ThreadsOf(environment));
    auto zoneChart = answers::ComputeZoneBandChart(path, chart, c.method);
    if (!zoneChart) {
      throw api::InvalidInput("method", answers::ZonePathTooShortReason(path.Figures().distanceKm) +
                                            "; shorter paths are ray traced, the default");
    }
    return answers::BandsAnswer{path, chart, std::move(*zoneChart)};
  }();
  const charts::LocalHours local = answers::LocalHoursOf(request.date, answer.request.hoursUtc);
  const charts::LocalHours* shown = c.localTime ? &local : nullptr;
  const std::optional<std::size_t> nowColumn = answers::NowColumnOf(c, environment, chart.hoursUtc);
  if (o.svg) WriteFile("svg", *o.svg, answers::BandsSvg(answer, shown, nowColumn));
  return answers::Write(answer, o.format, environment.colourTerminal && !o.output, shown, nowColumn);
}

}  // namespace

// serve is in the option table too, but it is the program hopwise-serve, not an answer of this one.
bool IsSubcommand(std::string_view word) { return word != "serve" && answers::FindSubcommand(word) != nullptr; }

int RunSubcommand(std::span<const std::string> words, const CommandEnvironment& environment, std::ostream& out,
                  std::ostream& err) {
  const std::string subcommand = words.empty() ? std::string() : words[0];
  // Handlers are tried from top to bottom, so an exception type derived from another one listed
  // here has to stand above it.
  try {
    const answers::CommandLine line = answers::ReadCommandLine(words);
    if (line.help) {
      out << answers::SubcommandHelp(*line.subcommand);
      return 0;
    }
    // The sink keeps the pointer returned by Value, so `line` is declared first and outlives it.
    AnswerSink sink(out, line.Value("output"));
    // Answer runs to its end before Write is entered, so an exception leaves `out` untouched.
    // After a streamed map the text is empty and this adds nothing.
    sink.Write(Answer(line, environment, sink));
    sink.Finish();
    // A place in signed degrees is echoed as read (west positive), once the command has answered.
    for (const answers::GivenOption& given : line.given) {
      if (given.name != "tx" && given.name != "rx") continue;
      if (const auto reading = answers::SignedDegreesReading(given.value)) {
        err << "hopwise " << subcommand << ": note: --" << given.name << " "
            << charts::WithVisibleControls(given.value, true) << " is read as " << *reading << " ("
            << answers::kSignedDegreesNote << ")\n";
      }
    }
    return 0;
  } catch (const UsageError& error) {
    err << "hopwise " << subcommand << ": " << error.what() << "\n";
  } catch (const answers::MissingInput& error) {
    err << "hopwise " << subcommand << ": "
        << charts::WithVisibleControls("option --" + error.Field() + " " + error.Reason()) << "\n";
  } catch (const api::InvalidInput& error) {
    // The inputs are named by their options; a refusal of no one option (the station file's) says where it is.
    const std::string option = error.Field().empty() ? std::string() : "option --" + error.Field() + ": ";
    // Field "format" gives "option --format: expected text, csv or json, got ...". Control
    // characters in quoted input are made visible before they reach the terminal.
    err << "hopwise " << subcommand << ": " << charts::WithVisibleControls(option + error.Reason()) << "\n";
  } catch (const api::Error& error) {
    err << "hopwise " << subcommand << ": " << error.what() << "\n";
  }
  // Reached only from the handlers, since both ways through the try block return 0.
  return 2;
}

}  // namespace hopwise::cli
