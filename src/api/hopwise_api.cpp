/*
 * Checks a caller's requests, converts them to the engines' types, runs the engines and converts
 * what they return into the library's own types. SetUpPath comes first: it turns a request into a
 * Path, whose traced path, hop plan and sun times are read-only from then on. The MUF, prediction,
 * chart and report functions take that Path, and where a station or run settings are needed they
 * go into a copy or a separate request, so one Path can serve many calls. Input that breaks a rule
 * raises InvalidInput with the name of the field before the engines are run. The MUF and
 * prediction reports are written from results the caller hands back, so these must belong to the
 * same Path.
 */
#include "hopwise/hopwise.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "api/input_rules.h"
#include "api/path_state.h"
#include "api/readability_rows.h"
#include "geo/calendar.h"
#include "geo/coordinates.h"
#include "geo/sun_times.h"
#include "iono/signal_budget.h"
#include "iono/solar_activity.h"
#include "raytrace/ray_prediction.h"
#include "report/muf_tables.h"
#include "report/report_header.h"
#include "report/results.h"
#include "report/sun_report.h"
#include "setup/band_chart.h"
#include "setup/engine_inputs.h"
#include "setup/headless_prediction.h"
#include "setup/path_setup.h"
#include "text/format.h"
#include "zone/zone_prediction.h"

namespace hopwise::api {

namespace {

// The message with each control character written out as \xNN: what() is a C string, and a NUL in an input the
// message quotes would end it there.
std::string WithControlsWrittenOut(const std::string& message) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : message) {
    // As a signed char, a byte of 0x80 or more would be negative: it would pass the test below
    // 0x20, and its shifted value would index before the digits. Through unsigned char such bytes,
    // as in accented UTF-8 names, are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // The high four bits give the first digit and the low four the second: a line feed, 0x0A,
      // becomes the four characters \x0a.
      out += std::string("\\x") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Error::Error(const std::string& message) : std::runtime_error(WithControlsWrittenOut(message)) {}

// The reference points into the state the path holds, so it must not be used after that state is
// gone.
const PathFigures& Path::Figures() const { return state_->figures; }

namespace detail {

// The functions below build a Path and reach its setup through this struct. Make takes the state
// as const, so whatever has to be filled in must be filled in before the call.
struct PathAccess {
  static Path Make(std::shared_ptr<const PathState> state) { return Path(std::move(state)); }
  static const PathState& State(const Path& path) { return *path.state_; }
};

}  // namespace detail

namespace {

using detail::PathAccess;
using detail::PathState;

// The caller builds the reason text before the condition is looked at, so that text must be valid
// to build for good input too. The first rule that fails throws, so the order of the calls decides
// which field is reported.
void Require(bool condition, const char* field, const std::string& reason) {
  if (!condition) throw InvalidInput(field, reason);
}

// The field names the input for the caller, while end is the word put into the message. Both
// limits are inclusive.
void CheckPlace(const Place& place, const char* field, const char* end) {
  Require(std::isfinite(place.latitudeDeg) && std::fabs(place.latitudeDeg) <= kMostLatitudeDeg, field,
          std::string("the ") + end + "'s latitude must be within " + FigureText(kMostLatitudeDeg) + " degrees north or south");
  Require(std::isfinite(place.longitudeDeg) && std::fabs(place.longitudeDeg) <= kMostLongitudeDeg, field,
          std::string("the ") + end + "'s longitude must be within " + FigureText(kMostLongitudeDeg) + " degrees east or west");
}

void CheckDate(const Date& date) {
  Require(IsCalendarDate(CalendarDate{date.day, date.month, date.year}), "date",
          "the date must be a day of the calendar from " + std::to_string(kEarliestYear) + " to " +
              std::to_string(kLatestYear));
}

// Both solar figures are checked together and reported under the one field "ssn", so the message
// states the range of each.
void CheckSolar(const SolarActivity& solar) {
  Require(hopwise::AcceptableSunspotNumber(solar.sunspotNumber) && hopwise::AcceptableFlux(solar.fluxSfu), "ssn",
          "the sunspot number must be within " + FigureText(kLeastTypedSunspotNumber) + ".." +
              FigureText(kMostSunspotNumber) + " and the flux " + FigureText(kLeastFluxSfu) +
              " or more (and give one in that range)");
}

// An end of the engines' path also carries its sun times, which SetUpPath finds later.
Location InternalLocation(const Place& place) {
  return Location{place.name, place.latitudeDeg, place.longitudeDeg, {}};
}

// When the minutes are not valid the figures keep the values EndSun starts with, so a reader must
// look at valid before using them.
EndSun PublicSun(const SunTimes& sun) {
  EndSun end;
  end.valid = sun.minutesValid;
  if (sun.minutesValid) {
    end.sunriseMinuteUtc = sun.sunriseMinute;
    end.sunsetMinuteUtc = sun.sunsetMinute;
    end.graylineHalfWidthMin = sun.graylineHalfWidthMin;
  }
  return end;
}

// The engines' polarisation has a value the library's has not: kUnrecognised, a dialogue answer that named none
// of the three (its report repeats the answer as typed), so the two are not one type. The three map one to one.
hopwise::Polarisation InternalPolarisation(Polarisation polarisation) {
  switch (polarisation) {
    case Polarisation::kVertical:
      return hopwise::Polarisation::kVertical;
    case Polarisation::kIsotropic:
      return hopwise::Polarisation::kIsotropic;
    // Leaves the switch for the return below it, which also gives a value outside the three a
    // defined result.
    case Polarisation::kHorizontal:
      break;
  }
  return hopwise::Polarisation::kHorizontal;
}

Polarisation PublicPolarisation(hopwise::Polarisation polarisation) {
  if (polarisation == hopwise::Polarisation::kVertical) return Polarisation::kVertical;
  if (polarisation == hopwise::Polarisation::kIsotropic) return Polarisation::kIsotropic;
  // This also takes in kUnrecognised, for which the public type has no value, so the way back is
  // not exact for it.
  return Polarisation::kHorizontal;
}

// Checks the station and converts it in one go, so no caller gets a StationSetup from unchecked
// figures. Heights and gains need only be finite: no range is set for them here.
StationSetup InternalStation(const Station& station) {
  Require(std::isfinite(station.frequencyMhz) && station.frequencyMhz > 0.0f &&
              station.frequencyMhz <= kHighestFrequencyMhz,
          "freq", "the frequency must be above 0 MHz and at most " + FigureText(kHighestFrequencyMhz) + " MHz");
  // The logarithm below needs a power above 0, as 0 would give minus infinity. The finite test is
  // needed as well, because plus infinity is above 0.
  Require(std::isfinite(station.powerKw) && station.powerKw > 0.0f, "power", "the power must be above 0 kW");
  for (const bool transmitter : {true, false}) {
    const Antenna& antenna = transmitter ? station.transmitter : station.receiver;
    Require(std::isfinite(antenna.heightM), transmitter ? "tx-height" : "rx-height", "antenna heights must be numbers");
    Require(std::isfinite(antenna.gainDbd), transmitter ? "tx-gain" : "rx-gain", "antenna gains must be numbers");
  }
  StationSetup setup;
  setup.frequencyMhz = station.frequencyMhz;
  setup.txPolarisation = InternalPolarisation(station.transmitter.polarisation);
  setup.txHeightM = station.transmitter.heightM;
  setup.txGainDbd = station.transmitter.gainDbd;
  setup.txPowerKw = station.powerKw;
  // Decibels relative to 1 kW: 1 kW gives 0 dB, 0.1 kW gives -10 dB. The setup carries the power
  // in both forms, so a change to one must be made to the other.
  setup.txPowerDb = 10.0f * std::log10(station.powerKw);
  setup.rxPolarisation = InternalPolarisation(station.receiver.polarisation);
  setup.rxHeightM = station.receiver.heightM;
  setup.rxGainDbd = station.receiver.gainDbd;
  return setup;
}

RunOptions InternalRun(const PredictionRequest& request) {
  Require(std::isfinite(request.startHourUtc) && request.startHourUtc >= kEarliestStartHourUtc &&
              request.startHourUtc <= kLatestStartHourUtc,
          "from",
          "the start must be within " + FigureText(kEarliestStartHourUtc) + ".." + FigureText(kLatestStartHourUtc) +
              " UTC");
  // The end has no lower limit of its own, so the finite test is what keeps minus infinity out.
  Require(std::isfinite(request.endHourUtc) && request.endHourUtc <= kLatestEndHourUtc, "to",
          "the end must be " + FigureText(kLatestEndHourUtc) + " UTC or earlier");
  // The size of the step is tested without its sign, so a negative step passes and goes on to the
  // engines as given. Infinity would pass the size test alone.
  Require(std::isfinite(request.stepHours) && std::fabs(request.stepHours) >= kSmallestStepHours, "step",
          "the step must not be 0 (at least " + FigureText(kSmallestStepHours) + " h)");
  Require(std::isfinite(request.maxAngleDeg), "max-angle", "the maximum angle must be a number");
  RunOptions run;
  run.method = request.method;
  run.startHourUtc = request.startHourUtc;
  // An end before the start means the next day, so the run's hours keep rising: from 22 to 4
  // becomes 22 to 28. An end equal to the start is left as it is and does not become a full day.
  run.endHourUtc = request.endHourUtc < request.startHourUtc ? request.endHourUtc + 24.0f : request.endHourUtc;
  run.stepHours = request.stepHours;
  run.modes = request.modes;
  run.maxAngleDeg = request.maxAngleDeg;
  run.pauseWhenFull = false;
  return run;
}

// The time comes from the caller and not from the result, because a prediction's rows carry the
// time of their step.
PredictionRow PublicRow(const ModeResult& r, float stepTimeUtc, bool firstOfStep) {
  PredictionRow row;
  row.timeUtc = stepTimeUtc;
  row.firstOfStep = firstOfStep;
  row.showsValues = ShowsValues(r);
  // The blanks around the label are layout of the reports. PredictionReportText puts the leading
  // one back for the ray method.
  row.mode = TrimBlanks(r.modeLabel);
  row.elevationDeg = r.elevationDeg;
  row.txEndAngleDeg = r.txEndAngleDeg;
  row.rxEndAngleDeg = r.rxEndAngleDeg;
  row.days = r.days;
  row.signalDb = r.signalDb;
  row.rxSkewDeg = r.rxSkewDeg;
  row.txSkewDeg = r.txSkewDeg;
  // The three figures build on one another: the percentage feeds the index, and the index picks
  // the stars. A row that shows no values keeps their initial values, so check showsValues before
  // reading them.
  if (row.showsValues) {
    row.daysPercent = DaysPercent(r.days);
    row.qualityIndex = QualityIndex(row.daysPercent, r.signalDb);
    row.qualityStars = std::string(QualityStars(row.qualityIndex));
  }
  return row;
}

// The way back from PublicRow, for the report writer. The percentage, the quality figures and the
// readability are not carried over, so a caller's change to them does not reach the report through
// here.
ModeResult InternalResult(const PredictionRow& row) {
  ModeResult r;
  r.timeUtc = row.timeUtc;
  r.modeLabel = row.mode;
  r.elevationDeg = row.elevationDeg;
  r.txEndAngleDeg = row.txEndAngleDeg;
  r.rxEndAngleDeg = row.rxEndAngleDeg;
  r.days = row.days;
  r.signalDb = row.signalDb;
  r.rxSkewDeg = row.rxSkewDeg;
  r.txSkewDeg = row.txSkewDeg;
  return r;
}

// The report text a file receives, with plain line ends and no form feed.
std::string ReportText(const std::function<void(OutputChannel&)>& writer) {
  MemorySink sink("\n");
  OutputChannel channel(sink);
  writer(channel);
  // The channel is closed before the sink is read, so that whatever closing it writes is in the
  // text.
  channel.Close();
  return sink.Text();
}

// The MUF computation's table has room for the hours 0..24 and fills 0..23 (the 25th entry stays 0, as the
// dialogue's table always had it); the public table holds only those 24, so the two are not one type. These
// carry the hours 0..23 across.
HourlyMufTable InternalTable(const HourlyMuf& table) {
  HourlyMufTable internal;
  // The copy runs over the 24 public hours, which leaves the last entry of the larger internal
  // table at its initial value.
  std::copy(table.mufMhz.begin(), table.mufMhz.end(), internal.mufMhz.begin());
  std::copy(table.lufMhz.begin(), table.lufMhz.end(), internal.lufMhz.begin());
  return internal;
}

HourlyMuf PublicTable(const HourlyMufTable& table) {
  HourlyMuf out;
  // The count is taken from the smaller public table. Copying the whole internal one would write a
  // 25th value past its end.
  std::copy_n(table.mufMhz.begin(), out.mufMhz.size(), out.mufMhz.begin());
  std::copy_n(table.lufMhz.begin(), out.lufMhz.size(), out.lufMhz.begin());
  return out;
}

}  // namespace

std::string_view PathDirectionText(PathDirection direction) {
  return direction == PathDirection::kLong ? "LONG" : "SHORT";
}

std::string_view PolarisationText(Polarisation polarisation) {
  switch (polarisation) {
    case Polarisation::kVertical:
      return "VERTICAL";
    case Polarisation::kIsotropic:
      return "ISOTROPIC";
    case Polarisation::kHorizontal:
      break;
  }
  return "HORIZONTAL";
}

namespace {

// What SetUpPath checks and sets up of a request but the sun times and the grey line, which no prediction reads.
PathSetup PathRecordOf(const PathRequest& request) {
  CheckPlace(request.transmitter, "tx", "transmitter");
  CheckPlace(request.receiver, "rx", "receiver");
  CheckDate(request.date);
  CheckSolar(request.solar);
  PathSetup s;
  s.groundMap = BuiltInGroundMap();
  s.transmitter = InternalLocation(request.transmitter);
  s.receiver = InternalLocation(request.receiver);
  // Two ends at one point have no bearing and no path between them, so this must be refused before
  // TracePath.
  Require(!SamePlace(s.transmitter, s.receiver), "rx", "the transmitter and the receiver are the same place");
  s.date.day = static_cast<int16_t>(request.date.day);
  s.date.month = static_cast<int16_t>(request.date.month);
  // The field has 16 bits, so a larger year is held at 32767: without the limit 40000 would turn
  // into -25536. PathFigures keeps the year as it was asked for.
  s.date.year = static_cast<int16_t>(std::min(request.date.year, 32767));
  s.date.fractionalMonth = FractionalMonth(s.date.month, s.date.day);
  s.pathDirection = request.direction;
  s.solar = request.solar;
  TracePath(s);
  PlanHops(s);
  return s;
}

}  // namespace

// Builds the state in full while it can still be changed, then hands it over as const. The figures
// are a copy for the caller, while the later calculations read the setup.
Path SetUpPath(const PathRequest& request) {
  auto state = std::make_shared<PathState>();
  state->setUp = PathRecordOf(request);
  PathSetup& s = state->setUp;
  // Must come before the figures are filled in, as the sun times of both ends and the grey line
  // openings are taken from what it finds.
  FindSunTimes(s);

  PathFigures& f = state->figures;
  // The inputs are repeated from the request and not from the setup, so the caller sees them as
  // given.
  f.transmitter = request.transmitter;
  f.receiver = request.receiver;
  f.date = request.date;
  f.direction = request.direction;
  f.solar = request.solar;
  f.distanceKm = s.path.distanceKm;
  f.centralAngleDeg = s.path.centralAngleDeg;
  f.txBearingDeg = s.path.txBearingDeg;
  f.rxBearingDeg = s.path.rxBearingDeg;
  f.minFHops = s.path.minFHops;
  f.minHopElevationDeg = s.path.minHopElevationDeg;
  f.highestOrderElevationDeg = s.path.highestOrderElevationDeg;
  f.transmitterSun = PublicSun(s.transmitter.sun);
  f.receiverSun = PublicSun(s.receiver.sun);
  f.graylineOpenings = GraylineWindows(s.transmitter.sun, s.receiver.sun);
  // Moving the pointer leaves the state where it is in memory; only the ownership passes to the
  // Path.
  return PathAccess::Make(std::move(state));
}

bool OpeningOverlapsHour(const MinuteWindow& opening, int hourUtc) { return WindowOverlapsHour(opening, hourUtc); }

HourlyMuf ComputeHourlyMuf(const Path& path) {
  return PublicTable(ComputeHourlyMufTable(MufInputsOf(PathAccess::State(path).setUp)));
}

// A hop count or angle left out is filled from the path, each on its own. A caller who gives 3
// hops and no angle therefore gets the elevation planned for the path's minFHops, not one fitted
// to 3 hops.
HopMufs ComputeHopMufs(const Path& path, float timeUtc, std::optional<float> hopCount,
                       std::optional<float> elevationDeg) {
  const PathSetup& state = PathAccess::State(path).setUp;
  Require(std::isfinite(timeUtc) && timeUtc >= 0.0f && timeUtc <= kLatestTimeUtc, "time",
          "the time must be 0.." + FigureText(kLatestTimeUtc) + " UTC");
  const float hops = hopCount.value_or(state.path.minFHops);
  // No finite test is needed here: NaN fails the first comparison and infinity the second.
  Require(hops > 0.0f && hops <= kMostListedHops, "hops",
          "the hop count must be above 0 and at most " + FigureText(kMostListedHops));
  const float angle = elevationDeg.value_or(state.path.minHopElevationDeg);
  Require(std::isfinite(angle), "angle", "the elevation angle must be a number");
  // The hopwise:: is needed because the function of the same name in this namespace hides the
  // engines' one. The same holds for the other calls written this way.
  const HopMufListing listing = hopwise::ComputeHopMufs(MufInputsOf(state), hops, angle, timeUtc);
  HopMufs out;
  // The values used are returned with the rows, so the caller can see what stood in for an
  // argument left out.
  out.timeUtc = timeUtc;
  out.hopCount = hops;
  out.elevationDeg = angle;
  out.hopArcDeg = listing.hopArcDeg;
  out.hopLengthKm = listing.hopLengthKm;
  out.hops = listing.rows;
  return out;
}

// The engines' defaults in the public form. The power in decibels is dropped, as InternalStation
// works it out again from the kilowatts. The frequency is not checked here but when the station is
// used.
Station DefaultStation(float frequencyMhz) {
  const StationSetup setup = hopwise::DefaultStation(frequencyMhz);
  Station station;
  station.frequencyMhz = setup.frequencyMhz;
  station.transmitter = Antenna{PublicPolarisation(setup.txPolarisation), setup.txHeightM, setup.txGainDbd};
  station.powerKw = setup.txPowerKw;
  station.receiver = Antenna{PublicPolarisation(setup.rxPolarisation), setup.rxHeightM, setup.rxGainDbd};
  return station;
}

PredictionRequest DefaultPredictionRequest(float frequencyMhz) {
  PredictionRequest request;
  request.station = DefaultStation(frequencyMhz);
  return request;
}

Prediction Predict(const Path& path, const PredictionRequest& request) {
  // The 0 is a mere filler: the figure is read further down only if readability was asked for.
  const float requiredSnrDb = request.readability ? RequiredSnrOf(*request.readability) : 0.0f;
  // A copy, because the path's own setup is const and may serve other predictions. The station and
  // the run settings are written to the copy alone.
  PathSetup state = PathAccess::State(path).setUp;
  state.station = InternalStation(request.station);
  state.run = InternalRun(request);
  Prediction prediction;
  const hopwise::PredictionOutcome run = RunPrediction(state);
  // Not an error but an outcome: the caller gets no rows, and the highest accepted elevation keeps
  // its initial value, so the outcome must be read first.
  if (run.zoneResult == ZoneRunResult::kPathTooShort) {
    prediction.outcome = PredictionOutcome::kZonePathTooShort;
    return prediction;
  }
  prediction.highestAcceptedElevationDeg = run.highestAcceptedElevationDeg;
  for (const ResultRow& row : run.store.rows) {
    prediction.rows.push_back(PublicRow(row.result, row.stepTimeUtc, row.firstOfStep));
  }
  // Has to wait until all the rows are in, as it works on them through iterators, which a further
  // push_back could make invalid.
  if (request.readability) {
    detail::AddReadability(path.Figures(), *request.readability, requiredSnrDb, request.station.frequencyMhz,
                           prediction.rows.begin(), prediction.rows.end());
  }
  return prediction;
}

namespace detail {

// For callers that only predict: the checks are those of SetUpPath, but FindSunTimes is not run,
// so the record must not be used where sun times or the grey line are read.
PathSetup PathRecordWithoutSun(const PathRequest& request) { return PathRecordOf(request); }

// Lets one record be used for receiver after receiver without repeating the checks on the request.
// Only the coordinates are replaced, so the receiver's name and sun times stay those of the
// record, and the caller must supply coordinates within range.
bool MoveReceiver(PathSetup& state, GeoPoint receiver, ReceiverPaths& paths) {
  state.receiver.latitudeDeg = receiver.latitudeDeg;
  state.receiver.longitudeDeg = receiver.longitudeDeg;
  // On false the receiver has already been moved but the path has not been traced again, so its
  // figures still belong to the place before. The caller must not predict from the record until a
  // later call returns true.
  if (SamePlace(state.transmitter, state.receiver)) return false;
  paths.TraceAndPlan(state);  // TracePath, PlanHops
  return true;
}

// Applies the same checks as Predict and throws on the first that fails. If the run settings are
// refused, the station has already been replaced.
void SetPrediction(PathSetup& state, const PredictionRequest& request) {
  state.station = InternalStation(request.station);
  state.run = InternalRun(request);
}

PredictionRow PublicRowOf(const ResultRow& row) { return PublicRow(row.result, row.stepTimeUtc, row.firstOfStep); }

}  // namespace detail

const std::array<AmateurBand, kBandCount>& AmateurBands() { return kAmateurBands; }

BandChartRequest DefaultBandChartRequest() {
  BandChartRequest request;
  for (std::size_t band = 0; band < kBandCount; ++band) {
    // Stations are matched to bands by index alone, so the request's order must stay that of
    // AmateurBands.
    request.stations[band] = DefaultStation(AmateurBands()[band].frequencyMhz);
  }
  request.hoursUtc = HoursFromTo(0, kLastHourUtc);
  return request;
}

std::vector<int> HoursFromTo(int startHour, int endHour) { return ChartHours(startHour, endHour); }

// All the bands and hours are checked before the chart is computed, so one bad station refuses the
// whole chart. The cells come back in one flat list, band after band, with one cell for each hour.
BandChart ComputeBandChart(const Path& path, const BandChartRequest& request, int threadCount) {
  const float requiredSnrDb = request.readability ? RequiredSnrOf(*request.readability) : 0.0f;
  hopwise::BandChartRequest internal;
  for (std::size_t band = 0; band < kBandCount; ++band)
    internal.stations[band] = InternalStation(request.stations[band]);
  for (const int hour : request.hoursUtc) {
    Require(IsWholeHourUtc(hour), "hour", WholeHoursRule());
  }
  Require(std::isfinite(request.maxAngleDeg), "max-angle", "the maximum angle must be a number");
  internal.hoursUtc = request.hoursUtc;
  internal.maxAngleDeg = request.maxAngleDeg;
  const hopwise::BandChart chart = hopwise::ComputeBandChart(PathAccess::State(path).setUp, internal, threadCount);
  BandChart out;
  out.hoursUtc = chart.hoursUtc;
  out.mufMhz = chart.mufMhz;
  out.lufMhz = chart.lufMhz;
  out.graylineHour = chart.graylineHour;
  out.cells.reserve(chart.cells.size());
  // A cell holds just the best mode of its band and hour, so it stands as the first row of its
  // step and takes its time from the result itself.
  for (const BandCell& cell : chart.cells) out.cells.push_back(PublicRow(cell.best, cell.best.timeUtc, true));
  if (request.readability) {
    const std::size_t columns = out.hoursUtc.size();
    for (std::size_t band = 0; band < kBandCount && columns > 0; ++band) {
      // A band's cells start at band times columns: with 24 hours, band 2 has the cells 48 to 71.
      // Readability is added one band at a time because the frequency differs from band to band.
      const auto first = out.cells.begin() + static_cast<std::ptrdiff_t>(band * columns);
      detail::AddReadability(path.Figures(), *request.readability, requiredSnrDb, request.stations[band].frequencyMhz,
                             first, first + static_cast<std::ptrdiff_t>(columns));
    }
  }
  return out;
}

ChartCaption ChartCaptionOf(const Path& path) { return hopwise::ChartCaptionOf(PathAccess::State(path).setUp); }

std::vector<bool> GraylineHours(const Path& path, const std::vector<int>& hoursUtc) {
  const PathSetup& state = PathAccess::State(path).setUp;
  return hopwise::GraylineHours(state.transmitter.sun, state.receiver.sun, hoursUtc);
}

// Computes nothing: the report's fields are copied from the setup that SetUpPath completed.
std::string SunReportText(const Path& path) {
  const PathSetup& state = PathAccess::State(path).setUp;
  SunReport report;
  report.monthName = state.date.monthName;
  report.dayOfYear = state.date.dayOfYear;
  report.transmitter = state.transmitter.sun;
  report.receiver = state.receiver.sun;
  report.graylineText = state.graylineText;
  report.graylinePresent = state.graylinePresent;
  return ReportText([&](OutputChannel& channel) { WriteSunReport(channel, report); });
}

// The table is the caller's and the report's context is the path's. Nothing checks that they
// match, so pass the table ComputeHourlyMuf gave for this path.
std::string HourlyMufReportText(const Path& path, const HourlyMuf& table) {
  const PathSetup& state = PathAccess::State(path).setUp;
  const HourlyMufTable internal = InternalTable(table);
  return ReportText(
      [&](OutputChannel& channel) { WriteHourlyMufReport(channel, MufReportContextOf(state), internal); });
}

// Needs no path, as HopMufs carries the elevation used along with its rows. The text starts with
// an empty line, and no rows leave just the note line.
std::string HopMufsText(const HopMufs& hops) {
  std::string text = "\n" + HopMufNoteLine(hops.elevationDeg) + "\n";
  for (const HopMuf& hop : hops.hops) {
    text += HopMufLine(hop) + "\n";
  }
  return text;
}

// Writes the report from the rows handed in without running the engines again. A Prediction does
// not hold its station or run settings, so the request must be the one it was made from; it is
// checked again here and can throw. A prediction without rows gives the writer an empty store.
std::string PredictionReportText(const Path& path, const PredictionRequest& request, const Prediction& prediction) {
  PathSetup state = PathAccess::State(path).setUp;
  state.station = InternalStation(request.station);
  state.run = InternalRun(request);
  ResultStore store;
  for (const PredictionRow& row : prediction.rows) {
    ModeResult result = InternalResult(row);
    // The ray tracer's labels are shown after a blank; the zone method's start at the field.
    if (request.method == Method::kRay) result.modeLabel = " " + result.modeLabel;
    // The public row keeps one time, that of the step, so it serves both as the result's time and
    // as the row's.
    store.rows.push_back(ResultRow{std::move(result), row.firstOfStep, row.timeUtc});
  }
  return ReportText([&](OutputChannel& channel) {
    WriteResultsReport(channel, store, ReportContextOf(state, prediction.highestAcceptedElevationDeg));
  });
}

}  // namespace hopwise::api
