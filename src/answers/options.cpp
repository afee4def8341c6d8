/*
 * Turns the words of a command line into a subcommand, its options and an operand, and writes the
 * help texts, all from two constant tables: option rules and subcommand rules. ReadCommandLine
 * finds the subcommand first, then looks up each option with FindOption and checks with Takes that
 * the subcommand lists it. Values are kept as text and not interpreted here. SubcommandHelp walks
 * the same rules, so what is accepted and what is explained change together. Neither table changes
 * once made, so pointers and spans into them stay good while the program runs.
 */
#include "answers/options.h"

#include <algorithm>
#include <array>

#include "answers/serve_options.h"
#include "charts/utf8_text.h"
#include "hopwise/coverage.h"
#include "hopwise/inputs.h"

namespace hopwise::answers {

// The conversion is done here, once for every message, so the places that throw can put the user's
// own words into the text as they came. CommandLine::problem, which is copied from what(), holds
// the converted text too.
UsageError::UsageError(const std::string& message) : std::runtime_error(charts::WithVisibleControls(message)) {}

namespace {

// The help's figures come from the bounds and defaults themselves, as the refusals show them.
std::string Figure(float value) { return api::FigureText(value); }
// Narrowed to single precision first, so a bound held as a double is shown with the digits of its
// nearest float, the same as the bounds held as floats.
std::string Figure(double value) { return api::FigureText(static_cast<float>(value)); }
std::string Range(float lowest, float highest) { return Figure(lowest) + ".." + Figure(highest); }
std::string LastHour() { return std::to_string(api::kLastHourUtc); }

// "a, b, c and d"
std::string Listed(const std::vector<std::string>& items, std::string_view last) {
  // An empty list gives an empty text. `last` is the word before the final item, which gets no
  // comma.
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item is tested for before the last one: in a list of one item both are true, and
    // the other order would put " and " in front of it.
    text += (i == 0 ? "" : i + 1 == items.size() ? " " + std::string(last) + " " : ", ") + items[i];
  }
  return text;
}

// "160, 80, ... 12 and 10 m at 1.85, 3.6, ... 24.94 and 28.5 MHz"
std::string BandsAndFrequencies() {
  std::vector<std::string> metres;
  std::vector<std::string> frequencies;
  // Both lists are filled in the order of kAmateurBands, so the n-th wavelength belongs to the
  // n-th frequency. The last character of a name is its unit (20m becomes 20), dropped because "
  // m" is written once after the whole list.
  for (const api::AmateurBand& band : api::kAmateurBands) {
    metres.emplace_back(band.name.substr(0, band.name.size() - 1));
    frequencies.push_back(Figure(band.frequencyMhz));
  }
  return Listed(metres, "and") + " m at " + Listed(frequencies, "and") + " MHz";
}

// Made once, before main; nothing reads it while the program's statics are made.
const std::vector<OptionRule> kOptionRules{
    OptionRule{"tx", "PLACE", "transmitter (default: the station file, else the location kept in HOPWISE.QTH)"},
    OptionRule{"rx", "PLACE", "receiver (required): a place, or a receiver named in the station file"},
    OptionRule{"date", "YYYY-MM-DD", "prediction date (default: today)"},
    OptionRule{"long", "", "long path instead of the short one"},
    OptionRule{"ssn", "R", "smoothed sunspot number, " + api::RangeText(api::kSunspotNumberRange)},
    OptionRule{"flux", "F", "10.7 cm solar flux instead (default: " + Figure(api::kDefaultFluxSfu) + ")"},
    OptionRule{"format", "text|csv|json", "report text (default), CSV with units in the column names, or JSON"},
    OptionRule{"output", "FILE", "write the answer to FILE instead of standard output"},
    OptionRule{"help", "", "this help (also -h)"},
    OptionRule{"time", "T", "UTC time, hours " + Range(0.0f, api::kLatestTimeUtc) + " (required)"},
    OptionRule{"hops", "N", "number of hops, a whole number of at least 1 (default: the minimum number of F hops)"},
    OptionRule{"angle", "A",
               "elevation angle, degrees " + Range(0.0f, api::kMostElevationDeg) +
                   " (default: that of the minimum-hop F mode)"},
    OptionRule{"freq", "F", "operating frequency, MHz"},
    OptionRule{"band", "NAME",
               "or an amateur band at the band chart's frequency: " + api::BandNamesText() +
                   " (one of --freq and --band is required)"},
    OptionRule{"method", "ray|zone|zone-skew",
               "ray tracing (default), zone method, zone method with skewed paths (the zone methods need a path of " +
                   Figure(api::kZoneMethodShortestKm) + " km or more)"},
    OptionRule{"from", "H", "first UTC hour (default 0)"},
    OptionRule{"to", "H",
               "last UTC hour (default " + Figure(api::kDefaultEndHourUtc) +
                   "); an end below the start runs into the next day"},
    OptionRule{"step", "S", "time step, hours (default " + Figure(api::kDefaultStepHours) + ")"},
    OptionRule{"all-modes", "", "every mode found, not only the best one (ray tracing)"},
    OptionRule{"max-angle", "A",
               "largest elevation angle to accept, degrees " + Range(0.0f, api::kMostElevationDeg) +
                   " (default 0: automatic)"},
    OptionRule{"tx-antenna", "horizontal|vertical|isotropic", "transmitting antenna"},
    OptionRule{"tx-height", "M",
               "its height above ground, metres (" + Figure(api::kLowestAntennaHeightM) + " or more)"},
    OptionRule{"tx-gain", "DBD",
               "its gain, dBd (" + Range(api::kLowestAntennaGainDbd, api::kHighestAntennaGainDbd) + ")"},
    OptionRule{"power", "KW",
               "transmitter power, kW (at most " + Figure(api::kMostPowerKw) + "; 0: the default of " +
                   Figure(api::kDefaultPowerKw) + " kW)"},
    OptionRule{"rx-antenna", "horizontal|vertical|isotropic", "receiving antenna"},
    OptionRule{"rx-height", "M",
               "its height above ground, metres (" + Figure(api::kLowestAntennaHeightM) + " or more)"},
    OptionRule{"rx-gain", "DBD",
               "its gain, dBd (" + Range(api::kLowestAntennaGainDbd, api::kHighestAntennaGainDbd) +
                   "; an isotropic receiver counts a fixed " + Figure(api::kIsotropicReceiveGainDb) + " dB)"},
    OptionRule{"svg", "FILE", "also draw the chart as an SVG file"},
    OptionRule{"mode", "NAME",
               "read the signal as a mode: wspr, ft8, ft4, cw, psk31, rtty, ssb or am; adds the\n"
               "noise, SNR and readable % days (the % days on which the SNR reaches the mode's)"},
    OptionRule{"noise", "city|residential|rural|quiet", "the receiver's surroundings (default residential)"},
    OptionRule{"required-snr", "DB",
               "the SNR needed, dB in " + Figure(api::kReferenceBandwidthHz) + " Hz (" +
                   Range(api::kLowestRequiredSnrDb, api::kHighestRequiredSnrDb) + "), instead of the mode's"},
    OptionRule{"local-time", "", "also show the local time (the system's time zone, or TZ) under the UTC hours"},
    // The coverage map's own options and meanings.
    OptionRule{"hour", "H", "the whole UTC hour mapped (default: the current hour; 12 when HOPWISE_DATE is set)"},
    OptionRule{"from", "H", "first whole UTC hour of a window, one map per hour", "map"},
    OptionRule{"to", "H", "last whole UTC hour; an end below the start runs into the next day", "map"},
    OptionRule{"step", "DEG",
               "grid step in degrees (default " + Figure(api::kDefaultGridStepDeg) +
                   "); it must divide 180 and be at least " + Figure(api::kSmallestGridStepDeg),
               "map"},
    OptionRule{"show", "days|signal|quality|readable",
               "what the shading shows (default: % days; readable: the readable % days of --mode)"},
    OptionRule{"rx", "PLACE",
               "a receiver to mark, with the great-circle path to it: a place, or a receiver\n"
               "named in the station file (the station file's receivers are marked in any case)",
               "map"},
    OptionRule{"projection", "equirectangular|azimuthal",
               "the SVG's projection (default equirectangular); azimuthal is centred on\n"
               "the transmitter, with range rings every 5000 km and bearings"},
    OptionRule{"hour", "H", "one whole UTC hour only, instead of --from and --to", "predict"},
    OptionRule{
        "method", "ray|zone|zone-skew",
        "ray tracing (default), or a zone method for paths of " + Figure(api::kZoneMethodShortestKm) + " km or more",
        "bands"},
    // The plan's own meanings.
    OptionRule{"rx", "PLACE",
               "a target (repeatable): a place, or a receiver named in the station file\n"
               "(default: every receiver of the station file)",
               "plan"},
    OptionRule{"date", "YYYY-MM-DD", "plan that whole UTC day (default: the next 24 hours from now)", "plan"},
    OptionRule{"from", "H", "first whole UTC hour of the 24 (default: the current hour, or 0 with --date)", "plan"},
    OptionRule{"svg", "FILE", "also draw the plan as an SVG file", "plan"},
    OptionRule{"svg", "FILE",
               "also draw the map as an SVG file; with a window of hours the name takes the\n"
               "hour in a placeholder such as %02d: --svg 'map-%02d.svg'",
               "map"},
    OptionRule{"mode", "NAME",
               "the mode of spots whose log names none: wspr, ft8, ft4, cw, psk31, rtty, ssb or\n"
               "am (the log's own mode counts first)",
               "spots"},
    OptionRule{"svg", "FILE",
               "also draw the busiest transmitter's coverage map of its busiest hour with the\n"
               "receivers that heard it (FILE), and the band chart of its busiest path with the\n"
               "hours that had spots framed (FILE with -bands before .svg)",
               "spots"},
    // The web server's.
    OptionRule{"port", "N", "port to listen on (default " + std::to_string(kDefaultPort) + "; 0 takes a free one)"},
    OptionRule{"bind", "ADDRESS",
               "address to listen on (default " + std::string(kLoopbackAddress) +
                   ", this machine only); any other address makes the page reachable from other machines"},
};

// One paragraph without line ends: SubcommandHelp fills it to the help's width, while PlaceHelp
// hands it out as it stands. Each piece of the literal but the last has to end in a blank, or two
// words would run together.
constexpr std::string_view kPlaceNotes =
    "PLACE is a Maidenhead locator (JO01, FN31pr, IO91wm45: the centre of its square); or latitude,longitude "
    "with suffixes (51.5N,0.1W 35.7N,139.7E 33.9S,151.2E); or signed degrees with the longitude WEST positive "
    "(east negative) and the latitude north positive, as in 51.5,0.1. Each may be followed by ,NAME "
    "(JO01,Oxford). Times are UTC.";

// Built from the station constants, so the help follows when a default changes. The line end at
// its close adds no empty line, since Filled takes it as a blank and ends the text itself.
std::string StationNotes() {
  return "Station defaults as the station dialogue derives them from the frequency: above " +
         Figure(api::kVerticalDefaultsUpToMhz) + " MHz horizontal antennas at " +
         Figure(api::kDefaultHorizontalHeightM) + " m with " + Figure(api::kDefaultHorizontalTxGainDbd) +
         " dBd (transmitter) and " + Figure(api::kDefaultHorizontalRxGainDbd) +
         " dBd (receiver), else vertical ones with 0 dBd; " + Figure(api::kDefaultPowerKw) +
         " kW. The station file sets the transmitting antenna, height, gain and power.\n";
}

// Made at the first call and kept. A row is name, summary (for ProgramHelp), synopsis,
// description, options, notes and, for spots alone, the name of its operand. The order of the rows
// is their order in the program's help, and the order of a row's options is their order in its own
// help. Every option named in a row needs a rule in kOptionRules that is general or for that
// subcommand, because SubcommandHelp uses the result of FindOption without a null test.
const std::vector<SubcommandRule>& Table() {
  static const std::vector<SubcommandRule> table{
      {"muf",
       "hourly LUF and MUF of the path",
       "--rx PLACE [options]",
       "The LUF and MUF of the whole path for every UTC hour 0.." + LastHour() + ".",
       {"tx", "rx", "date", "long", "ssn", "flux", "format", "output", "svg", "local-time", "help"},
       ""},
      {"hops",
       "F2 MUF, F2 height and E MUF of every hop at one time",
       "--rx PLACE --time T [--hops N] [--angle A] [options]",
       "The F2 MUF, F2 height and E MUF at the midpoint of every hop at UTC time T.",
       {"tx", "rx", "date", "long", "ssn", "flux", "time", "hops", "angle", "format", "output", "help"},
       ""},
      {"sun",
       "sunrise, sunset and grey-line openings at both ends",
       "--rx PLACE [options]",
       "Sunrise, sunset and grey-line half-width at both ends, and the possible grey-line openings.",
       {"tx", "rx", "date", "long", "ssn", "flux", "format", "output", "help"},
       ""},
      {"predict",
       "path prediction for one frequency",
       "--rx PLACE --freq F|--band NAME [options]",
       "The path prediction for one frequency: modes, angles, % days, signal and quality per time step.",
       {"tx",        "rx",         "date",      "long",         "ssn",    "flux",       "freq",
        "band",      "method",     "hour",      "from",         "to",     "step",       "all-modes",
        "max-angle", "tx-antenna", "tx-height", "tx-gain",      "power",  "rx-antenna", "rx-height",
        "rx-gain",   "mode",       "noise",     "required-snr", "format", "output",     "help"},
       StationNotes()},
      {"bands",
       "which amateur band opens when: the band chart",
       "--rx PLACE [options]",
       "Which amateur band opens when: the best mode of every HF band for each UTC hour, with the MUF\n"
       "and LUF of the path and the grey-line hours (" +
           BandsAndFrequencies() +
           "). On a terminal the % days are\n"
           "colour blocks (NO_COLOR=1 for plain characters); piped or with --output a plain-character scale.\n"
           "The hours --from and --to are whole UTC hours 0.." +
           LastHour() +
           ". The cells are computed on as many threads\n"
           "as the work is worth (a day's chart: one); HOPWISE_THREADS=N sets the number (1: none).",
       {"tx",        "rx",           "date",      "long",    "ssn",   "flux",       "method",    "from",    "to",
        "max-angle", "tx-antenna",   "tx-height", "tx-gain", "power", "rx-antenna", "rx-height", "rx-gain", "mode",
        "noise",     "required-snr", "format",    "output",  "svg",   "local-time", "help"},
       StationNotes()},
      {"plan",
       "the best band of every hour for all my targets at once",
       "[--rx PLACE]... [options]",
       "One strip per target (each --rx, else every receiver of the station file): the best band of\n"
       "each UTC hour, by % days, with its % days, the hours of a possible grey-line opening, and the\n"
       "current hour marked NOW. On a terminal the bands are shaded by % days (NO_COLOR=1 for plain\n"
       "text). CSV and JSON hold every band of every hour of every target.",
       {"tx",         "rx",           "date",    "from",   "long",       "ssn",        "flux",    "max-angle",
        "tx-antenna", "tx-height",    "tx-gain", "power",  "rx-antenna", "rx-height",  "rx-gain", "mode",
        "noise",      "required-snr", "format",  "output", "svg",        "local-time", "help"},
       StationNotes()},
      {"map",
       "where a frequency reaches from the transmitter: the coverage map",
       "--freq F|--band NAME [--hour H|--from H --to H] [options]",
       "Where the frequency reaches from the transmitter: every receiver of a world grid gets the best\n"
       "ray-tracing mode of the hour, exactly as hopwise predict --rx <cell> --freq F --from H --to H gives it.",
       {"tx",           "rx",      "date",   "long",       "ssn",       "flux",       "freq",      "band",
        "hour",         "from",    "to",     "step",       "show",      "projection", "max-angle", "tx-antenna",
        "tx-height",    "tx-gain", "power",  "rx-antenna", "rx-height", "rx-gain",    "mode",      "noise",
        "required-snr", "format",  "output", "svg",        "help"},
       "Text is a world map as wide as the terminal (COLUMNS when piped; at least 80 columns), land\n"
       "solid and sea every other character, X the transmitter, ~ the skip zone (nearer than the first\n"
       "hop reaches; short path only), | the day/night line, R the receivers and o the path to --rx.\n"
       "SVG maps hatch the cells without a usable mode and veil the night. CSV and JSON give one row\n"
       "per cell and hour: latitude, longitude, locator, distance, bearing, reach (open, closed or\n"
       "skip), mode, elevation, days, % days, signal, quality and S-meter reading. --long maps the\n"
       "long path.\n"
       "The cells are computed on as many threads as the work is worth (a world map: all cores);\n"
       "HOPWISE_THREADS=N sets the number of threads (1: none).\n"},
      {"noise",
       "the noise at a receiver through the day",
       "--rx PLACE --freq F|--band NAME [options]",
       "The radio noise at the receiver for every UTC hour 0.." + LastHour() +
           ": atmospheric noise (by season and local\n"
           "time), man-made noise of the surroundings and galactic noise, each as Fa in dB above kT0b with\n"
           "its upper and lower decile deviations, their total and its power in dBW in " +
           Figure(api::kReferenceBandwidthHz) + " Hz.",
       {"rx", "date", "freq", "band", "noise", "format", "output", "help"},
       ""},
      {"spots",
       "predictions against what was heard: a WSPR or PSK spot log scored",
       "FILE [options]",
       "Every heard path-hour of the spot log FILE (transmitter square, receiver square, band, UTC date\n"
       "and hour, mode: the spots of one hour make one group with their median SNR) against its\n"
       "prediction, as hopwise predict --tx <square> --rx <square> --freq F --from H --to H --power P\n"
       "gives it for the group's median frequency and the log's power; and how many heard path-hours\n"
       "the prediction called open, by band and by distance. FILE is the WSPR archive's CSV, the WSPR\n"
       "web query's table, or a CSV whose header names the time, the transmitter's and the receiver's\n"
       "locators, the frequency and the SNR (a PSK Reporter export, a log converted by hand).",
       {"ssn", "flux", "tx-antenna", "tx-height", "tx-gain", "power", "rx-antenna", "rx-height", "rx-gain", "mode",
        "noise", "required-snr", "format", "output", "svg", "help"},
       "Rows that cannot be read are counted and the first few named with their line numbers. Spots\n"
       "off the HF amateur bands, or with both ends in one square, are counted and left out. --power\n"
       "is for spots whose log gives no power. A group whose mode the noise model knows (the log's:\n"
       "WSPR, FT8, FT4, CW, PSK31, RTTY ...; --mode for a log that names none) also gets its predicted\n"
       "SNR in " +
           Figure(api::kReferenceBandwidthHz) +
           " Hz, its readable % days and the predicted less the observed SNR, with their median\n"
           "and quartiles in the summary. The predictions are computed on as many threads as the work is\n"
           "worth; HOPWISE_THREADS=N sets the number (1: none).\n",
       "FILE"},
      {"station",
       "the station in effect and where each value comes from",
       "[options]",
       "The station in effect and where each value comes from: the options given, the station file\n"
       "($XDG_CONFIG_HOME/hopwise/station.toml, else ~/.config/hopwise/station.toml), HOPWISE.QTH or\n"
       "the defaults; and the receivers the station file names.",
       {"tx", "tx-antenna", "tx-height", "tx-gain", "power", "help"},
       ""},
      // The program hopwise-serve, which `hopwise serve` starts.
      {"serve",
       "the predictions as a local web page: hopwise serve [--port N] [--bind ADDRESS]",
       "[--port N] [--bind ADDRESS]",
       "Serves the predictions as a web page on this machine: open the address it prints in a browser.\n"
       "The page takes the two ends, the date and the solar activity, and shows the band chart with the MUF and\n"
       "LUF curves, the path summary and the coverage map, following the hour, sunspot number and power sliders.\n"
       "The same answers are at /api/sun, /api/muf, /api/hops, /api/predict, /api/bands and /api/map (JSON) and\n"
       "/chart/bands.svg, /chart/muf.svg and /chart/map.svg, with the one-shot commands' options as query\n"
       "parameters (/api/bands?tx=JO01&rx=FN31pr&date=2026-12-24&ssn=150). A spot log dropped on the page, or\n"
       "sent as the body of a POST to /api/spots (JSON) or /chart/spots.svg, is scored as hopwise spots\n"
       "scores it, in memory: nothing of it is stored.",
       {"port", "bind", "help"},
       "Ctrl-C or SIGTERM stops the server.\n"},
  };
  return table;
}

// The options and their values stand to the left of this column. It leaves 79 - 24 = 55 characters
// a line for the help of an option.
constexpr std::size_t kHelpColumn = 24;

// Counted from column 0 with the indent included and the line end not.
constexpr std::size_t kHelpWidth = 79;

// Text filled into lines of at most kHelpWidth columns (words are not broken), the first from `firstColumn`, the
// others from `column`; the line ends of the text count as blanks.
std::string Filled(std::string_view text, std::size_t firstColumn, std::size_t column) {
  // `out` holds the finished lines, `line` the words of the one being filled and `at` the column
  // where that one starts. The indent of the first line is not written here: the caller's text
  // must already reach firstColumn. An empty text gives a bare line end.
  std::string out;
  std::string line;
  std::size_t at = firstColumn;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(" \n");
    const std::string_view word = text.substr(0, end);
    // The last word has no blank after it. Without this test npos + 1 would wrap to 0, substr(0)
    // would give the whole text back and the loop would not end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Two blanks in a row, or a blank at either end, give an empty word; skipping it makes any run
    // of blanks count as one.
    if (word.empty()) continue;
    // The 1 is the blank before the word. With at = 24 and 50 characters in the line, a word of 4
    // still fits (24 + 50 + 1 + 4 = 79) and one of 5 starts the next line. A word too long for any
    // line is put on an empty one and runs past the width, as breaking before it would only add a
    // blank line.
    if (!line.empty() && at + line.size() + 1 + word.size() > kHelpWidth) {
      out += line + "\n" + std::string(column, ' ');
      line.clear();
      at = column;
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  return out + line + "\n";
}

// The help lines of one option: the option and its value, then its help from column kHelpColumn.
std::string OptionLines(const OptionRule& rule) {
  // Two blanks and two dashes, so the name starts in column 4; an option without a value name is a
  // flag and shows its name alone.
  std::string head = "  --" + std::string(rule.name);
  if (!rule.valueName.empty()) head += " " + std::string(rule.valueName);
  // At least one blank must part the option from its help. "  --format text|csv|json" is exactly
  // 24 characters, which leaves none, so its help starts on a line of its own; "  --date
  // YYYY-MM-DD" is 19 and gets 5 blanks. The test also keeps the subtraction below from wrapping
  // around.
  if (head.size() + 1 > kHelpColumn) {
    head += "\n" + std::string(kHelpColumn, ' ');
  } else {
    head += std::string(kHelpColumn - head.size(), ' ');
  }
  // Both branches leave the text at kHelpColumn, which is what Filled expects of its first line.
  return head + Filled(rule.help, kHelpColumn, kHelpColumn);
}

}  // namespace

// Looks only at the subcommand's own list, by the exact name without dashes. Whether the option
// takes a value, and what its help says, is for FindOption.
bool Takes(const SubcommandRule& subcommand, std::string_view name) {
  return std::find(subcommand.options.begin(), subcommand.options.end(), name) != subcommand.options.end();
}

// Holds a name more than once where a subcommand gives it a meaning of its own ("svg" has four
// rules), so a search for one option should go through FindOption.
std::span<const OptionRule> OptionRules() { return kOptionRules; }

std::span<const SubcommandRule> SubcommandRules() { return Table(); }

// The subcommand's own rule wins wherever it stands, so the loop can't stop at a general one:
// "svg" for map passes the general rule and the plan's before it reaches the map's. Rules for
// other subcommands are passed over. The result does not say that the subcommand takes the option:
// "port" for muf finds the general rule, which is why ReadCommandLine also asks Takes. Null when
// there is neither kind of rule.
const OptionRule* FindOption(std::string_view name, std::string_view subcommand) {
  const OptionRule* general = nullptr;
  for (const OptionRule& rule : kOptionRules) {
    if (rule.name != name) continue;
    // An empty `subcommand` equals the empty `only` of a general rule, so asking without a
    // subcommand gives the general meaning here.
    if (rule.only == subcommand) return &rule;
    if (rule.only.empty() && general == nullptr) general = &rule;
  }
  return general;
}

// The name must match in full and in case; there are no abbreviations. Null when it is unknown.
// The pointer is into the static table, so a CommandLine may keep it.
const SubcommandRule* FindSubcommand(std::string_view name) {
  for (const SubcommandRule& rule : Table()) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// Works for flags as well, since they are kept with an empty value and Value then returns a
// pointer to that empty text, not null.
bool CommandLine::Has(std::string_view name) const { return Value(name) != nullptr; }

// The value of the first option of that name, or null when it was not given. For the plan's
// repeated --rx this is the first target only; the others have to be read from `given`. The
// pointer is into `given`, so it is lost when that list grows or the CommandLine goes away.
const std::string* CommandLine::Value(std::string_view name) const {
  for (const GivenOption& option : given) {
    if (option.name == name) return &option.value;
  }
  return nullptr;
}

// `words` starts with the subcommand, not with the program's name. A missing or unknown subcommand
// is thrown, as there is no rule to read the rest by; any later mistake is returned in `problem`
// along with the subcommand. The caller therefore has to look at `help` and `problem` before it
// uses the options.
CommandLine ReadCommandLine(std::span<const std::string> words) {
  CommandLine line;
  if (words.empty()) throw UsageError("no subcommand given (try --help)");
  line.subcommand = FindSubcommand(words[0]);
  if (line.subcommand == nullptr) throw UsageError("unknown subcommand '" + words[0] + "' (try --help)");
  const std::string subcommand(line.subcommand->name);
  // A pass of its own, so that help is given wherever it is asked for, even after a mistake. It
  // looks at every word, also one that would have been a value: "--output -h" asks for help. As
  // the function then returns at once, `given` is empty and "help" is not found with Has.
  // "--help=x" does not match here and is refused below as a flag with a value.
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "-h" || words[i] == "--help") line.help = true;
  }
  if (line.help) return line;
  try {
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string& word = words[i];
      // Only the first word without a leading dash is the operand; a second one goes on to be
      // refused as unexpected. Options may stand before or after it. A file whose name starts with
      // a dash has to be written with a path, such as ./-log.csv.
      if (!line.subcommand->operand.empty() && !line.operand && word.rfind('-', 0) != 0) {
        line.operand = word;
        continue;
      }
      // A bare "--" has no meaning here as an end of the options and is refused like any other
      // stray word. Words with a single dash get the hint on how options are written.
      if (word.rfind("--", 0) != 0 || word.size() == 2) {
        throw UsageError("unexpected argument '" + word + "'" +
                         (word.rfind('-', 0) == 0 ? " (options are written --name)" : ""));
      }
      // The first equals sign parts name from value, so the value may hold more of them. In
      // "--tx=JO01" it is at 4: the name is the 4 - 2 = 2 characters from 2 on, and the value
      // starts at 5. "--tx=" gives an empty value, which is not refused here.
      const std::size_t equals = word.find('=');
      const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionRule* rule = FindOption(name, line.subcommand->name);
      // Both tests are needed, because FindOption also finds general rules the subcommand does not
      // list. A misspelt option and one that belongs to another subcommand get the same message.
      if (rule == nullptr || !Takes(*line.subcommand, name)) {
        throw UsageError("unknown option '--" + name + "' for 'hopwise " + subcommand + "' (try --help)");
      }
      // The plan takes one --rx for each target. Everywhere else a second use is refused, which is
      // what lets Value return the first match without hiding a later one.
      const bool repeatable = rule->name == "rx" && line.subcommand->name == "plan";
      if (line.Has(rule->name) && !repeatable) throw UsageError("option --" + name + " is given more than once");
      GivenOption given{rule->name, ""};
      if (rule->valueName.empty()) {
        if (equals != std::string::npos) throw UsageError("option --" + name + " takes no value");
      } else if (equals != std::string::npos) {
        given.value = word.substr(equals + 1);
      } else {
        // The next word is taken whatever it looks like, so "--tx-gain -3" reads a negative gain
        // without an equals sign, and "--tx --rx" makes "--rx" the value of tx. The increment
        // keeps the loop from reading the value again as a word of its own.
        if (i + 1 >= words.size()) throw UsageError("option --" + name + " needs a value");
        given.value = words[++i];
      }
      // Kept in the order of the command line, so repeated targets stay in the order they were
      // typed.
      line.given.push_back(std::move(given));
    }
  } catch (const UsageError& problem) {
    // Reading stops at the first mistake. The options before it stay in `given`, the one at fault
    // and those after it are not there.
    line.problem = problem.what();
  }
  return line;
}

std::string SubcommandHelp(const SubcommandRule& subcommand) {
  std::string text = "Usage: hopwise " + std::string(subcommand.name) + " " + std::string(subcommand.synopsis) + "\n" +
                     Filled(subcommand.description, 0, 0) + "Options:\n";
  // Each name is looked up for this subcommand, so --step is explained in hours under predict and
  // in degrees under map. The result is used unchecked: a name in the table without a rule would
  // be a null pointer here.
  for (const std::string_view name : subcommand.options) text += OptionLines(*FindOption(name, subcommand.name));
  // Only of use where a place can be given; spots and serve take neither option and go without it.
  if (Takes(subcommand, "rx") || Takes(subcommand, "tx")) text += Filled(kPlaceNotes, 0, 0);
  // The test matters because Filled turns an empty text into a line end, which would leave an
  // empty line at the close of the help.
  if (!subcommand.notes.empty()) text += Filled(subcommand.notes, 0, 0);
  return text;
}

// The notes as one unbroken line, to be wrapped by the caller if need be; the view is of a
// constant and stays valid.
std::string_view PlaceHelp() { return kPlaceNotes; }

// Unlike the subcommands' help this text does not go through Filled: its line ends are printed
// where they stand, so a changed sentence has to be broken by hand. Only the list of subcommands
// comes from the table.
std::string ProgramHelp() {
  std::string text =
      "Usage: hopwise [--help | --version]\n"
      "       hopwise SUBCOMMAND [options]   (one-shot answers; each has --help)\n"
      "\n"
      "Predicts HF sky-wave radio propagation between two places on Earth: hourly MUF/LUF tables,\n"
      "MUFs per hop, a hop-by-hop ray-tracing path prediction, a zone method for long paths, and\n"
      "sunrise, sunset and grayline times. Without options it runs the interactive program.\n"
      "\n"
      "Subcommands:\n";
  for (const SubcommandRule& rule : Table()) {
    std::string name = "  " + std::string(rule.name);
    // Makes the summaries start in column 12. resize also cuts: with the two blanks in front, a
    // name of 10 characters would touch its summary and a longer one would lose its end. The
    // longest now, such as "predict", have 7 and leave 3 blanks.
    name.resize(12, ' ');
    text += name + std::string(rule.summary) + "\n";
  }
  text +=
      "\n"
      "Examples:\n"
      "  hopwise bands --tx JO01 --rx FN31pr --ssn 105\n"
      "  hopwise predict --tx 51.5N,0.1W,London --rx 35.7N,139.7E,Tokyo --band 20m\n"
      "  hopwise muf --tx 48.4,123.3,Victoria --rx 51.5,0.1,London --date 1990-06-21\n"

      "\n"
      "On a terminal (80x25 or larger) the program is interactive. When standard input or output\n"
      "is not a terminal, each answer is read as the next line of standard input and the screens\n"
      "of the session are written to standard output, one form feed per cleared screen:\n"
      "  hopwise < answers.txt > transcript.txt\n"
      "\n"
      "Files: HOPWISE.QTH (transmitter location, working directory); printed reports go to the\n"
      "file or device named by HOPWISE_PRINTER, else HOPWISE.PRN in the working directory.\n"
      "HOPWISE_DATE=YYYY-MM-DD replaces the system date as the default of the date questions.\n"
      "The one-shot commands also read the station file (see hopwise station --help).\n"
      "\n"
      "Options:\n"
      "  --help     show this help and exit (also -h)\n"
      "  --version  show the version and exit\n";
  return text;
}

}  // namespace hopwise::answers
