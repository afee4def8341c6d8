/*
 * Turns the options of a command and the values of a station file into the requests that the
 * computations take. Each option is read and checked on its own into Inputs, and the station file
 * into FileStation, so a bad value is refused before a request is built. The builders then choose
 * each value in a fixed order: command line, station file where it has such a setting, then a
 * default. A required value that none of these gives ends in MissingInput. The last functions
 * place the current time and the receivers on charts and maps.
 */
#include "answers/requests.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "hopwise/inputs.h"

namespace hopwise::answers {
namespace {

// The cast to unsigned char is needed: tolower is undefined for negative values, which a plain
// char can hold for bytes outside ASCII.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

[[noreturn]] void Refuse(std::string_view field, const std::string& reason) {
  throw api::InvalidInput(std::string(field), reason);
}

// A whole UTC hour (the band chart's and the map's), or a time of a prediction window.
float HourValue(std::string_view subcommand, std::string_view name, const std::string& value) {
  // The hour is kept as a float because prediction windows allow fractions. For these subcommands
  // it is whole, so the later casts back to int lose nothing.
  if (subcommand == "bands" || subcommand == "map" || subcommand == "plan") return static_cast<float>(api::ReadWholeHour(name, value));
  return api::ReadFigure(name, value, name == "from" ? api::kStartHourRange : api::kEndHourRange);
}

// A station file's value read by its option's rule, the refusal naming the file, the line and the key.
template <typename Read>
auto FromFile(const StationFile& file, const StationSetting& setting, std::string_view key, Read read) {
  // The field of the new refusal is left empty because no command-line option is at fault; the
  // file, the line and the key go into the reason instead.
  try {
    return read(key, setting.text);
  } catch (const api::InvalidInput& error) {
    throw api::InvalidInput("", file.Where(setting.line) + ": " + std::string(key) + ": " + error.Reason());
  }
}

}  // namespace

// Called once per option, in any order. Options that exclude each other are both tested, so
// whichever comes second is refused, under the name of the one already taken. A name not listed
// here changes nothing.
void TakeInput(std::string_view subcommand, std::string_view name, const std::string& value, Inputs& c) {
  const std::string& v = value;
  if (name == "tx" || name == "rx") {
    if (v.empty()) Refuse(name, "needs a place");
    (name == "tx" ? c.tx : c.rx) = v;
  } else if (name == "date") {
    c.date = api::ReadDate(name, v);
  } else if (name == "long") {
    // An option that is a plain switch; its value is not looked at.
    c.longPath = true;
  } else if (name == "ssn") {
    if (c.flux) Refuse("flux", "give only one of --ssn and --flux");
    c.sunspotNumber = api::ReadFigure(name, v, api::kSunspotNumberRange);
  } else if (name == "flux") {
    if (c.sunspotNumber) Refuse("ssn", "give only one of --ssn and --flux");
    c.flux = api::ReadFlux(name, v);
  } else if (name == "local-time") {
    c.localTime = true;
  } else if (name == "time") {
    c.timeUtc = api::ReadFigure(name, v, api::kTimeRange);
  } else if (name == "hops") {
    c.hops = api::ReadFigure(name, v, api::kHopCountRange);
  } else if (name == "angle" || name == "max-angle") {
    (name == "angle" ? c.angle : c.maxAngle) = api::ReadFigure(name, v, api::kElevationRange);
  } else if (name == "freq") {
    // Tests the band name and not the frequency, because --band sets both. A frequency given twice
    // therefore passes, and the later one counts.
    if (c.bandName) Refuse("band", "give the frequency with --freq F (MHz) or --band, not both");
    c.frequencyMhz = api::ReadFigure(name, v, api::kFrequencyRange);
  } else if (name == "band") {
    if (c.frequencyMhz) Refuse("freq", "give the frequency with --freq F (MHz) or --band, not both");
    const api::AmateurBand band = api::ReadBand(name, v);
    c.bandName = std::string(band.name);
    // The band's frequency is stored as if given with --freq, so the request builders need to look
    // at one member only.
    c.frequencyMhz = band.frequencyMhz;
  } else if (name == "method") {
    c.method = api::ReadMethod(name, v);
  } else if (name == "all-modes") {
    c.allModes = true;
  } else if (name == "hour") {
    // One hour excludes both ends of a window; the branch for --from and --to makes the same test
    // the other way round.
    if (c.from || c.to) Refuse(name, "give one hour or a window (--from, --to), not both");
    c.hour = api::ReadWholeHour(name, v);
  } else if (name == "from" || name == "to") {
    if (c.hour) Refuse("hour", "give one hour or a window (--from, --to), not both");
    (name == "from" ? c.from : c.to) = HourValue(subcommand, name, v);
  } else if (name == "step") {
    // One option with two meanings: for the map the grid step in degrees, read by its own rule,
    // and otherwise the time step in hours.
    if (subcommand == "map") {
      c.gridStepDeg = api::ReadGridStep(name, v);
    } else {
      c.step = api::ReadFigure(name, v, api::kStepRange);
    }
  } else if (name == "show") {
    // Compared in lower case, so "Days" and "DAYS" are accepted, while the refusal quotes the
    // value as typed.
    const std::string show = Lower(v);
    if (show == "days") {
      c.show = MapQuantity::kDays;
    } else if (show == "signal") {
      c.show = MapQuantity::kSignal;
    } else if (show == "quality") {
      c.show = MapQuantity::kQuality;
    } else if (show == "readable") {
      c.show = MapQuantity::kReadable;
    } else {
      Refuse(name, "expected days, signal, quality or readable, got '" + v + "'");
    }
  } else if (name == "projection") {
    const std::string projection = Lower(v);
    if (projection == "equirectangular") {
      c.projection = MapProjection::kEquirectangular;
    } else if (projection == "azimuthal") {
      c.projection = MapProjection::kAzimuthal;
    } else {
      Refuse(name, "expected equirectangular or azimuthal, got '" + v + "'");
    }
  } else if (name == "tx-antenna" || name == "rx-antenna") {
    (name == "tx-antenna" ? c.txAntenna : c.rxAntenna) = api::ReadPolarisation(name, v);
  } else if (name == "tx-height" || name == "rx-height") {
    (name == "tx-height" ? c.txHeight : c.rxHeight) = api::ReadFigure(name, v, api::kAntennaHeightRange);
  } else if (name == "tx-gain" || name == "rx-gain") {
    (name == "tx-gain" ? c.txGain : c.rxGain) = api::ReadFigure(name, v, api::kAntennaGainRange);
  } else if (name == "power") {
    c.power = api::ReadFigure(name, v, api::kPowerRange);
  } else if (name == "mode") {
    c.mode = api::ReadMode(name, v);
  } else if (name == "noise") {
    c.noise = api::ReadNoiseEnvironment(name, v);
  } else if (name == "required-snr") {
    c.requiredSnrDb = api::ReadFigure(name, v, api::kRequiredSnrRange);
  }
}

// Checks every setting at once, even those the command will not use, so a mistake is reported with
// its file and line. The first one found ends the reading.
FileStation ReadStation(const std::filesystem::path& path, bool namedInFull) {
  FileStation station;
  try {
    station.file = ReadStationFile(path, namedInFull);
  } catch (const StationFileError& error) {
    // Turned into InvalidInput so that callers have one kind of refusal to handle; the field is
    // empty as the text already tells what is wrong.
    throw api::InvalidInput("", error.what());
  }
  const StationFile& file = station.file;
  if (file.location) {
    try {
      station.transmitter = api::ReadPlace("tx", file.location->text, "TRANSMITTER");
    } catch (const api::InvalidInput& error) {
      throw api::InvalidInput("", file.Where(file.location->line) + ": location: " + error.Reason());
    }
    // Set after the place is read, so the station's own name replaces the one ReadPlace gave. A
    // name without a location has no effect here.
    if (file.name) station.transmitter->name = file.name->text;
  }
  // Makes a reader for one range, in the form FromFile calls. The range is held by reference, so
  // it must outlive the reader; the ones passed are constants of the api namespace.
  const auto figure = [](const api::FigureRange& range) {
    return [&range](std::string_view key, const std::string& text) { return api::ReadFigure(key, text, range); };
  };
  if (file.antenna) station.antenna = FromFile(file, *file.antenna, "antenna", api::ReadPolarisation);
  if (file.heightM) station.heightM = FromFile(file, *file.heightM, "height_m", figure(api::kAntennaHeightRange));
  if (file.gainDbd) station.gainDbd = FromFile(file, *file.gainDbd, "gain_dbd", figure(api::kAntennaGainRange));
  if (file.powerKw) station.powerKw = FromFile(file, *file.powerKw, "power_kw", figure(api::kPowerRange));
  if (file.mode) station.mode = FromFile(file, *file.mode, "mode", api::ReadMode);
  if (file.noise) station.noise = FromFile(file, *file.noise, "noise", api::ReadNoiseEnvironment);
  if (file.requiredSnr) {
    station.requiredSnrDb = FromFile(file, *file.requiredSnr, "required_snr", figure(api::kRequiredSnrRange));
  }
  // The same rule as on the command line, but tested within the file alone: an ssn in the file and
  // a --flux option may stand together, and SolarOf then takes the option.
  if (file.sunspotNumber && file.flux) {
    throw api::InvalidInput("", file.Where(file.flux->line) + ": flux: give only one of ssn and flux");
  }
  if (file.sunspotNumber) {
    station.sunspotNumber = FromFile(file, *file.sunspotNumber, "ssn", figure(api::kSunspotNumberRange));
  }
  if (file.flux) station.flux = FromFile(file, *file.flux, "flux", api::ReadFlux);
  // The places are read only to find errors early and the results are dropped. PlaceOf and
  // MapReceiversOf read the same text again when they need it.
  for (const StationFile::Receiver& receiver : file.receivers) {
    try {
      (void)api::ReadPlace("rx", receiver.place.text, receiver.name, receiver.name);
    } catch (const api::InvalidInput& error) {
      throw api::InvalidInput("",
                              file.Where(receiver.place.line) + ": receiver " + receiver.name + ": " + error.Reason());
    }
  }
  return station;
}

api::Place PlaceOf(std::string_view field, const std::string& text, const FileStation& station) {
  // Only a receiver can be named from the station file, and a text with a comma is never looked up
  // as a name.
  if (field == "rx" && text.find(',') == std::string::npos) {
    for (const StationFile::Receiver& receiver : station.file.receivers) {
      // Compared without regard to case; if two names differ only in case, the first in the file
      // is taken.
      if (Lower(receiver.name) == Lower(text)) {
        return api::ReadPlace(field, receiver.place.text, receiver.name, receiver.name);
      }
    }
  }
  return api::ReadPlace(field, text, field == "tx" ? "TRANSMITTER" : "RECEIVER");
}

// Tries the command line, then the station file, then the stored location, and sets `source` to
// tell which one gave the place. If all fail it throws and `source` is left as it was.
api::Place TransmitterOf(const Inputs& c, const FileStation& station, const CommandEnvironment& environment,
                         std::string& source) {
  if (c.tx) {
    source = "command line";
    return PlaceOf("tx", *c.tx, station);
  }
  if (station.transmitter) {
    // The location can be read without a test, because ReadStation sets the transmitter only when
    // the file has one.
    source = station.file.Where(station.file.location->line);
    return *station.transmitter;
  }
  std::string problem = "HOPWISE.QTH holds no transmitter location";
  // The callback may be unset, in which case the reason prepared above goes into the refusal.
  if (environment.storedTransmitter) {
    if (const auto stored = environment.storedTransmitter(problem)) {
      source = "HOPWISE.QTH";
      return *stored;
    }
  }
  throw MissingInput("tx", "is missing and " + problem);
}

// Starts from the defaults for the frequency and overwrites what is given. The order matters: the
// antenna comes first because it can reset the height, and height and gain follow so that explicit
// values win.
api::Station StationOf(float frequencyMhz, const Inputs& c, const FileStation& file) {
  api::Station station = api::DefaultStation(frequencyMhz);
  const auto antenna = c.txAntenna ? c.txAntenna : file.antenna;
  if (antenna) {
    station.transmitter.polarisation = *antenna;
    // A height meant for a horizontal antenna is dropped when another kind is named. With such an
    // antenna and height_m 12 the height goes to 0 here and to 12 in the next step.
    if (*antenna != api::Polarisation::kHorizontal) station.transmitter.heightM = 0.0f;
  }
  if (const auto height = c.txHeight ? c.txHeight : file.heightM) station.transmitter.heightM = *height;
  if (const auto gain = c.txGain ? c.txGain : file.gainDbd) station.transmitter.gainDbd = *gain;
  // A power of 0 keeps the default. The choice between the sources comes first, so --power 0 with
  // power_kw 0.5 in the file gives the default and not 0.5.
  if (const auto power = c.power ? c.power : file.powerKw; power && *power > 0.0f) station.powerKw = *power;
  // The receiver's antenna, height and gain come from the command line or the defaults; the
  // station file's antenna settings describe the transmitter.
  if (c.rxAntenna) {
    station.receiver.polarisation = *c.rxAntenna;
    if (*c.rxAntenna != api::Polarisation::kHorizontal) station.receiver.heightM = 0.0f;
    // An isotropic antenna drops the default gain too, unless --rx-gain sets one below.
    if (*c.rxAntenna == api::Polarisation::kIsotropic) station.receiver.gainDbd = 0.0f;
  }
  if (c.rxHeight) station.receiver.heightM = *c.rxHeight;
  if (c.rxGain) station.receiver.gainDbd = *c.rxGain;
  return station;
}

// The values given, else the station file's, else the default flux.
api::SolarActivity SolarOf(const Inputs& c, const FileStation& station) {
  if (c.sunspotNumber) return api::SolarActivity::FromSunspotNumber(*c.sunspotNumber);
  // Both options are tried before either file value, so a flux on the command line wins over an
  // ssn in the file.
  if (c.flux) return api::SolarActivity::FromFlux(*c.flux);
  if (station.sunspotNumber) return api::SolarActivity::FromSunspotNumber(*station.sunspotNumber);
  return api::SolarActivity::FromFlux(station.flux.value_or(api::kDefaultFluxSfu));
}

api::PathRequest PathRequestOf(const Inputs& c, const FileStation& station, const CommandEnvironment& environment) {
  // Tested before the transmitter is looked for, so when both are lacking the refusal is about the
  // receiver.
  if (!c.rx) throw MissingInput("rx", "is required (--rx PLACE)");
  api::PathRequest request;
  // TransmitterOf needs somewhere to put the source; this request does not carry it.
  std::string source;
  request.transmitter = TransmitterOf(c, station, environment, source);
  request.receiver = PlaceOf("rx", *c.rx, station);
  request.date = c.date.value_or(environment.today);
  request.direction = c.longPath ? api::PathDirection::kLong : api::PathDirection::kShort;
  request.solar = SolarOf(c, station);
  return request;
}

api::PredictionRequest PredictionRequestOf(const Inputs& c, const FileStation& station) {
  if (!c.frequencyMhz) throw MissingInput("freq", "or --band is required: --freq F (MHz) or --band NAME (e.g. 20m)");
  api::PredictionRequest prediction;
  prediction.station = StationOf(*c.frequencyMhz, c, station);
  prediction.method = c.method;
  prediction.modes = c.allModes ? api::Modes::kAll : api::Modes::kBest;
  // A single hour is a window that starts and ends at the same time: --hour 14 gives 14 to 14.
  // Otherwise each end has its own default, so --from alone leaves the end at kDefaultEndHourUtc.
  prediction.startHourUtc = c.hour ? static_cast<float>(*c.hour) : c.from.value_or(0.0f);
  prediction.endHourUtc = c.hour ? static_cast<float>(*c.hour) : c.to.value_or(api::kDefaultEndHourUtc);
  prediction.stepHours = c.step.value_or(api::kDefaultStepHours);
  prediction.maxAngleDeg = c.maxAngle.value_or(0.0f);
  prediction.readability = ReadabilityRequestOf(c, station);
  return prediction;
}

std::optional<api::ReadabilityRequest> ReadabilityRequestOf(const Inputs& c, const FileStation& station) {
  const auto mode = c.mode ? c.mode : station.mode;
  const auto required = c.requiredSnrDb ? c.requiredSnrDb : station.requiredSnrDb;
  // A noise environment alone does not ask for readability; a mode or a required SNR must be
  // given.
  if (!mode && !required) return std::nullopt;
  // Mode and requirement are chosen separately, so a mode from the command line can be joined by a
  // required SNR from the file. With a requirement only, the mode is empty.
  return api::ReadabilityRequest{mode.value_or(""), required, NoiseEnvironmentOf(c, station)};
}

// Also used for the readability request above, so both name the same environment for the same
// inputs.
api::NoiseEnvironment NoiseEnvironmentOf(const Inputs& c, const FileStation& station) {
  return c.noise.value_or(station.noise.value_or(api::NoiseEnvironment::kResidential));
}

float HopsTimeOf(const Inputs& c) {
  if (!c.timeUtc)
    throw MissingInput("time", "is required (UTC hours, 0.." + api::FigureText(api::kLatestTimeUtc) + ")");
  return *c.timeUtc;
}

api::BandChartRequest BandChartRequestOf(const Inputs& c, const FileStation& station) {
  api::BandChartRequest chart;
  // Every band gets its own station, since the defaults depend on the frequency; values given by
  // the user apply to all bands alike.
  for (std::size_t band = 0; band < api::kBandCount; ++band) {
    chart.stations[band] = StationOf(api::AmateurBands()[band].frequencyMhz, c, station);
  }
  // A missing end is filled in by itself: --from 6 alone runs from 6 to kLastHourUtc, and no
  // window at all starts at 0.
  chart.hoursUtc = api::HoursFromTo(static_cast<int>(c.from.value_or(0.0f)),
                                    static_cast<int>(c.to.value_or(static_cast<float>(api::kLastHourUtc))));
  chart.maxAngleDeg = c.maxAngle.value_or(0.0f);
  chart.readability = ReadabilityRequestOf(c, station);
  return chart;
}

api::CoverageRequest CoverageRequestOf(const Inputs& c, const FileStation& station,
                                       const CommandEnvironment& environment) {
  api::CoverageRequest coverage;
  std::string source;
  coverage.transmitter = TransmitterOf(c, station, environment, source);
  // Comes after the transmitter, so when both are lacking the refusal is about the transmitter.
  if (!c.frequencyMhz) throw MissingInput("freq", "or --band is required: --freq F (MHz) or --band NAME (e.g. 20m)");
  coverage.date = c.date.value_or(environment.today);
  coverage.direction = c.longPath ? api::PathDirection::kLong : api::PathDirection::kShort;
  coverage.solar = SolarOf(c, station);
  coverage.readability = ReadabilityRequestOf(c, station);
  coverage.station = StationOf(*c.frequencyMhz, c, station);
  coverage.bandName = c.bandName.value_or("");
  coverage.maxAngleDeg = c.maxAngle.value_or(0.0f);
  // One hour if given, else a window if either end is given, else the current hour. The list
  // therefore does not fall back to the whole day, as the band chart does.
  if (c.hour) {
    coverage.hoursUtc = {*c.hour};
  } else if (c.from || c.to) {
    coverage.hoursUtc = api::HoursFromTo(static_cast<int>(c.from.value_or(0.0f)),
                                         static_cast<int>(c.to.value_or(static_cast<float>(api::kLastHourUtc))));
  } else {
    coverage.hoursUtc = {MapHourUtcOf(environment)};
  }
  coverage.gridStepDeg = c.gridStepDeg.value_or(api::kDefaultGridStepDeg);
  return coverage;
}

int MapHourUtcOf(const CommandEnvironment& environment) {
  // Kept within 0 to kLastHourUtc, so the result can be used as an hour of the map whatever the
  // environment holds.
  if (environment.now) return std::clamp(environment.now->hourUtc, 0, api::kLastHourUtc);
  // Without a clock the hour is the one a default request starts with, so the two cannot drift
  // apart.
  return api::CoverageRequest{}.hoursUtc.front();
}

std::vector<MapReceiver> MapReceiversOf(const Inputs& c, const FileStation& station) {
  std::optional<api::Place> target;
  if (c.rx) target = PlaceOf("rx", *c.rx, station);
  std::vector<MapReceiver> marked;
  for (const StationFile::Receiver& receiver : station.file.receivers) {
    const api::Place place = api::ReadPlace("rx", receiver.place.text, receiver.name, receiver.name);
    // Exact comparison of the floats works when the target was given by its name in the file,
    // since both places are then read from the same text. The match keeps the target from being
    // marked twice.
    const bool isTarget = target && target->name == place.name && target->latitudeDeg == place.latitudeDeg &&
                          target->longitudeDeg == place.longitudeDeg;
    if (!isTarget) marked.push_back(MapReceiver{place.name, place.latitudeDeg, place.longitudeDeg, false});
  }
  // The target last, so that it is drawn over the others.
  if (target) marked.push_back(MapReceiver{target->name, target->latitudeDeg, target->longitudeDeg, true});
  return marked;
}

std::optional<CurrentTime> NowOfChart(const Inputs& c, const CommandEnvironment& environment) {
  const auto& now = environment.now;
  if (!now) return std::nullopt;
  // A chart of another date has no current hour. Without a date option the chart counts as today's
  // and the time is returned.
  if (c.date && !(c.date->year == now->date.year && c.date->month == now->date.month && c.date->day == now->date.day)) {
    return std::nullopt;
  }
  return now;
}

std::optional<int> NowHourOfChart(const Inputs& c, const CommandEnvironment& environment) {
  if (const auto now = NowOfChart(c, environment)) return now->hourUtc;
  return std::nullopt;
}

std::optional<float> NowHoursOfChart(const Inputs& c, const CommandEnvironment& environment) {
  if (const auto now = NowOfChart(c, environment)) {
    // Minutes become a fraction of the hour: 14:45 gives 14.75.
    return static_cast<float>(now->hourUtc) + static_cast<float>(now->minuteUtc) / 60.0f;
  }
  return std::nullopt;
}

std::optional<std::size_t> NowColumnOf(const Inputs& c, const CommandEnvironment& environment,
                                       const std::vector<int>& hoursUtc) {
  const std::optional<int> hour = NowHourOfChart(c, environment);
  if (!hour) return std::nullopt;
  // The result is a position in the list and not the hour itself: for hours 6, 7, 8 and a current
  // hour of 8 it is 2. An hour outside the window gives no column.
  const auto at = std::find(hoursUtc.begin(), hoursUtc.end(), *hour);
  if (at == hoursUtc.end()) return std::nullopt;
  return static_cast<std::size_t>(at - hoursUtc.begin());
}

int ThreadsOf(const CommandEnvironment& environment) {
  // A null pointer tells ThreadCountOf that there is no setting, which is different from an empty
  // one.
  return api::ThreadCountOf(environment.threadsSetting ? environment.threadsSetting->c_str() : nullptr);
}

}  // namespace hopwise::answers
