#pragma once
// The library's requests from named values, as the one-shot commands take them from their options and the web
// page from its query parameters: each value is read by the library's input layer where it stands, then the
// requests are made with the defaults of the surroundings (today, the stored transmitter, the station file).
// Every refusal is an api::InvalidInput whose field is the name of the value (an empty field: no one value).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answers/station_file.h"
#include "charts/coverage_map.h"
#include "hopwise/coverage.h"
#include "hopwise/hopwise.h"

namespace hopwise::answers {

// The current UTC time, which the charts of the day mark.
struct CurrentTime {
  api::Date date;
  int hourUtc = 0;    // 0..23
  int minuteUtc = 0;  // 0..59
};

// What a command needs of its surroundings.
struct CommandEnvironment {
  api::Date today;  // the date when --date is not given
  // The current time; nullopt when there is none to mark (HOPWISE_DATE fixes the date of the run).
  std::optional<CurrentTime> now;
  // The transmitter kept by the interactive program (HOPWISE.QTH in the working folder): nullopt when there is
  // none, with the reason in `problem`.
  std::function<std::optional<api::Place>(std::string& problem)> storedTransmitter;
  std::filesystem::path stationFile;          // where the station file is looked for; empty: there is none
  bool stationFileNamedInFull = true;         // messages give its whole path, else only its name
  bool colourTerminal = false;                // standard output is a terminal that takes colour
  std::optional<std::string> threadsSetting;  // HOPWISE_THREADS when it is set
  unsigned hardwareThreads = 1;
};

// A value that must be given and was not: the field is the missing value's name, the reason ends the sentence
// that starts with it ("is required (--rx PLACE)", "is missing and HOPWISE.QTH holds no transmitter location").
class MissingInput : public api::InvalidInput {
 public:
  using api::InvalidInput::InvalidInput;
};

// The values given, each checked where it stands.
struct Inputs {
  std::optional<std::string> tx, rx;  // place texts, read once the station file is known
  std::optional<api::Date> date;
  bool longPath = false;
  std::optional<float> sunspotNumber, flux;
  bool localTime = false;
  std::optional<float> timeUtc, hops, angle;
  std::optional<float> frequencyMhz;
  std::optional<std::string> bandName;
  api::Method method = api::Method::kRay;
  bool allModes = false;
  std::optional<float> from, to, step, maxAngle;
  std::optional<int> hour;  // the map's hour
  std::optional<double> gridStepDeg;
  MapQuantity show = MapQuantity::kDays;
  MapProjection projection = MapProjection::kEquirectangular;
  std::optional<api::Polarisation> txAntenna, rxAntenna;
  std::optional<float> txHeight, txGain, power, rxHeight, rxGain;
  // What the signal is to be read with (--mode, --noise, --required-snr).
  std::optional<std::string> mode;
  std::optional<api::NoiseEnvironment> noise;
  std::optional<float> requiredSnrDb;
};

// Reads the value of `name` for `subcommand` (one of the option table's names; a flag's value is ignored) into
// `inputs`. The names that a front end reads itself (format, output, svg, help) are left alone.
void TakeInput(std::string_view subcommand, std::string_view name, const std::string& value, Inputs& inputs);

// The station file's values, checked by the rules of their options.
struct FileStation {
  StationFile file;
  std::optional<api::Place> transmitter;
  std::optional<api::Polarisation> antenna;
  std::optional<float> heightM, gainDbd, powerKw;
  std::optional<std::string> mode;
  std::optional<api::NoiseEnvironment> noise;
  std::optional<float> requiredSnrDb;
  std::optional<float> sunspotNumber, flux;
};
// Refusals name the file (its whole path, or only its name unless `namedInFull`) and line, with an empty field.
[[nodiscard]] FileStation ReadStation(const std::filesystem::path& path, bool namedInFull);

// Where the transmitter in effect comes from: "command line", "station file F line N", "HOPWISE.QTH".
[[nodiscard]] api::Place TransmitterOf(const Inputs& inputs, const FileStation& station,
                                       const CommandEnvironment& environment, std::string& source);
// A place given as `field` ("tx" or "rx"); a receiver may be named in the station file.
[[nodiscard]] api::Place PlaceOf(std::string_view field, const std::string& text, const FileStation& station);
// The solar activity given (a sunspot number or a flux), else the station file's, else the default flux.
[[nodiscard]] api::SolarActivity SolarOf(const Inputs& inputs, const FileStation& station);
// The station of one frequency: the defaults it implies, then the station file, then the values given.
[[nodiscard]] api::Station StationOf(float frequencyMhz, const Inputs& inputs, const FileStation& station);

// The solar activity given (the sunspot number or the flux), else the station file's, else the default flux.
[[nodiscard]] api::SolarActivity SolarOf(const Inputs& inputs, const FileStation& station);

// The requests of the subcommands. The path needs "rx"; the map needs "freq" or "band".
[[nodiscard]] api::PathRequest PathRequestOf(const Inputs& inputs, const FileStation& station,
                                             const CommandEnvironment& environment);
[[nodiscard]] api::PredictionRequest PredictionRequestOf(const Inputs& inputs, const FileStation& station);
[[nodiscard]] api::BandChartRequest BandChartRequestOf(const Inputs& inputs, const FileStation& station);
// What the signal is to be read with: the values given over the station file's; nullopt unless a mode or a required
// SNR is given in either.
[[nodiscard]] std::optional<api::ReadabilityRequest> ReadabilityRequestOf(const Inputs& inputs,
                                                                          const FileStation& station);
// The receiver's surroundings in effect (the values given, else the station file, else residential).
[[nodiscard]] api::NoiseEnvironment NoiseEnvironmentOf(const Inputs& inputs, const FileStation& station);
// The time of the per-hop listing, which must be given.
[[nodiscard]] float HopsTimeOf(const Inputs& inputs);
// Without --hour, --from or --to the map is of MapHourUtcOf(environment).
[[nodiscard]] api::CoverageRequest CoverageRequestOf(const Inputs& inputs, const FileStation& station,
                                                     const CommandEnvironment& environment);

// The hour mapped when none is asked for: the current hour of the surroundings' clock (HOPWISE_NOW, else the
// system's), or, when there is no current time (HOPWISE_DATE fixes the date of the run), the map's usual hour,
// 12 UTC, so that such a run does not depend on the clock.
[[nodiscard]] int MapHourUtcOf(const CommandEnvironment& environment);

// The receivers a map marks: every receiver of the station file, and the target given (--rx) with its
// great-circle path; a target that is one of the station file's receivers is marked once.
[[nodiscard]] std::vector<MapReceiver> MapReceiversOf(const Inputs& inputs, const FileStation& station);

// The current time when a chart of the values given is of today (no date given, or the current UTC date);
// nullopt otherwise, and when the surroundings have no current time.
[[nodiscard]] std::optional<CurrentTime> NowOfChart(const Inputs& inputs, const CommandEnvironment& environment);
// The current UTC hour when a chart of the values given is of today (NowOfChart), for the charts that mark an
// hour: the band chart's column and the map's title.
[[nodiscard]] std::optional<int> NowHourOfChart(const Inputs& inputs, const CommandEnvironment& environment);
// The current UTC time in hours (17.5 at 17:30) when a chart of the values given is of today, for the MUF chart.
[[nodiscard]] std::optional<float> NowHoursOfChart(const Inputs& inputs, const CommandEnvironment& environment);
// The column of `hoursUtc` that is the current hour of a chart of today, if it has one.
[[nodiscard]] std::optional<std::size_t> NowColumnOf(const Inputs& inputs, const CommandEnvironment& environment,
                                                     const std::vector<int>& hoursUtc);

// The threads for a band chart or a map (HOPWISE_THREADS, else as many as the work is worth).
[[nodiscard]] int ThreadsOf(const CommandEnvironment& environment);

}  // namespace hopwise::answers
