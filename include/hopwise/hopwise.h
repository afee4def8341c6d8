#pragma once
// HOPWISE as a library: HF sky-wave predictions between two places on the Earth.
//
// Set up a path once (SetUpPath), then ask it for what you need: the hourly MUF/LUF table, the MUFs of every hop
// at one time, a path prediction by ray tracing or by the zone method, the band chart. Every result is a plain
// value; every function may be called from many threads at once (a Path is immutable and cheap to copy, and no
// function keeps state between calls). The report texts are those the program writes to a report file, with
// plain line ends.
//
// Conventions: latitudes are degrees north positive; longitudes are degrees WEST positive (east negative); times
// are UTC hours (0..24) or minutes of the UTC day; frequencies in MHz; signals in dB over 0.5 microvolt.
//
// Errors: a function given an input it cannot use throws hopwise::api::InvalidInput (derived from
// hopwise::api::Error, itself a std::runtime_error): Field() names the input by a stable name, Reason() (and
// what()) says why in words a user can read. A zone-method prediction on a path that is too short is not an
// error: it is a returned outcome.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hopwise/bounds.h"
#include "hopwise/values.h"

namespace hopwise::api {

// ---------------------------------------------------------------------------------------------------------------
// Errors

class Error : public std::runtime_error {
 public:
  // A control character in the message (in an input it quotes) is written out as \xNN, so the sentence is whole
  // and one line, and a terminal shows it as it is.
  explicit Error(const std::string& message);
};

// An input outside what the models accept (a latitude beyond 90, a date before 1950, a power of 0 kW, ...).
// The field names are stable, spelt as the one-shot commands' options without their dashes: "tx", "rx" (also
// for a receiver at the transmitter's place), "date", "ssn", "flux", "freq", "band", "power", "tx-antenna",
// "tx-height", "tx-gain", "rx-antenna", "rx-height", "rx-gain", "method", "time", "hops", "angle", "from", "to",
// "step", "max-angle", "hour" and, for a text that is no Maidenhead locator, "locator". The readers of
// hopwise/inputs.h take the field from their caller. A front end turns the field into its own word (an option, a
// query parameter, a prompt) and shows the reason beside it.
class InvalidInput : public Error {
 public:
  InvalidInput(std::string field, const std::string& reason) : Error(reason), field_(std::move(field)) {}

  [[nodiscard]] const std::string& Field() const noexcept { return field_; }
  [[nodiscard]] std::string Reason() const { return what(); }

 private:
  std::string field_;
};

// ---------------------------------------------------------------------------------------------------------------
// Choices

// PathDirection (short or long path), Method (ray tracing or a zone method) and Modes (the best or all) are in
// values.h.
enum class Polarisation { kHorizontal, kVertical, kIsotropic };

// ---------------------------------------------------------------------------------------------------------------
// Limits of the inputs (the same the interactive program and the one-shot commands apply) are in bounds.h.

// ---------------------------------------------------------------------------------------------------------------
// Setting up a path

struct Place {
  std::string name;           // shown in the reports as given
  float latitudeDeg = 0.0f;   // north positive, -90..90
  float longitudeDeg = 0.0f;  // WEST positive
};

struct Date {
  int year = 2000;  // kEarliestYear..kLatestYear
  int month = 1;    // 1..12
  int day = 1;      // 1..days of the month
};

// SolarActivity (a sunspot number and its flux) is in values.h.

struct PathRequest {
  Place transmitter;
  Place receiver;  // a different place from the transmitter
  Date date;
  PathDirection direction = PathDirection::kShort;
  SolarActivity solar = SolarActivity::FromFlux(kDefaultFluxSfu);
};

// Sunrise and sunset of one end on the date.
struct EndSun {
  bool valid = false;            // false where the sun neither rises nor sets on the date: the figures below are 0
  int sunriseMinuteUtc = 0;      // 0..1439
  int sunsetMinuteUtc = 0;       // 0..1439
  int graylineHalfWidthMin = 0;  // the grey line lasts this long before and after sunrise and sunset
};

// A possible grey-line opening: MinuteWindow (values.h).

// What a set-up path knows of itself.
struct PathFigures {
  Place transmitter;
  Place receiver;
  Date date;
  PathDirection direction = PathDirection::kShort;
  SolarActivity solar;
  float distanceKm = 0.0f;
  float centralAngleDeg = 0.0f;
  float txBearingDeg = 0.0f;              // at the transmitter towards the receiver, 0..360
  float rxBearingDeg = 0.0f;              // at the receiver towards the transmitter, 0..360
  float minFHops = 0.0f;                  // the fewest F hops that span the path
  float minHopElevationDeg = 0.0f;        // elevation of that minimum-hop F mode
  float highestOrderElevationDeg = 0.0f;  // the automatic maximum elevation of a prediction
  EndSun transmitterSun;
  EndSun receiverSun;
  std::vector<MinuteWindow> graylineOpenings;  // transmitter sunrise with receiver sunset, then sunset with sunrise
};

namespace detail {
struct PathState;
struct PathAccess;
}  // namespace detail

// A set-up path: immutable, cheap to copy, safe to share between threads.
class Path {
 public:
  [[nodiscard]] const PathFigures& Figures() const;

 private:
  friend struct detail::PathAccess;
  explicit Path(std::shared_ptr<const detail::PathState> state) : state_(std::move(state)) {}
  std::shared_ptr<const detail::PathState> state_;
};

// The great-circle path both ways, its hop plan and the sun times of both ends. Throws InvalidInput for a
// coordinate or date outside the limits, a non-finite figure, or two ends at the same place.
[[nodiscard]] Path SetUpPath(const PathRequest& request);

// Whether a grey-line opening overlaps the UTC hour [hour:00, hour+1:00); an opening past midnight also counts
// for the first hours of the day.
[[nodiscard]] bool OpeningOverlapsHour(const MinuteWindow& opening, int hourUtc);

// ---------------------------------------------------------------------------------------------------------------
// MUF products

struct HourlyMuf {
  std::array<float, 24> mufMhz{};  // by UTC hour 0..23
  std::array<float, 24> lufMhz{};  // 0 where the E layer sets no lower limit
};

[[nodiscard]] HourlyMuf ComputeHourlyMuf(const Path& path);

// One hop of the listing: HopMuf (values.h).
struct HopMufs {
  float timeUtc = 0.0f;
  float hopCount = 0.0f;
  float elevationDeg = 0.0f;
  float hopArcDeg = 0.0f;
  float hopLengthKm = 0.0f;
  std::vector<HopMuf> hops;
};

// F2 MUF, F2 height and E MUF at the midpoint of every hop at `timeUtc` (0..24). The hop count defaults to the
// path's minimum F hops (above 0, at most kMostListedHops), the elevation to that of the minimum-hop F mode.
[[nodiscard]] HopMufs ComputeHopMufs(const Path& path, float timeUtc, std::optional<float> hopCount = std::nullopt,
                                     std::optional<float> elevationDeg = std::nullopt);

// ---------------------------------------------------------------------------------------------------------------
// Noise and readability (the program's own extension over the path models; nothing else changes with it)
//
// The noise at the receiver is that of Recommendation ITU-R P.372: man-made noise of the surroundings, galactic
// noise (counted at every frequency) and atmospheric noise from the recommendation's world maps by season and
// 4-hour block of local time, combined with their upper and lower deciles. Noise factors Fa are in dB above kT0b.
// The signal power is signalDb - 143.0 dBW; the noise power in b Hz is Fa - 204 + 10 log10(b) dBW. SNRs are in
// the reference bandwidth of 2500 Hz (and in 1 Hz as dB-Hz). The readable % days is the % days times the share of
// the open days on which the SNR reaches the mode's requirement (signal deciles 5 dB up and 8 dB down).


// The range of a required SNR and the reference bandwidth are in bounds.h.

[[nodiscard]] const std::vector<OperatingMode>& OperatingModes();
[[nodiscard]] std::optional<OperatingMode> OperatingModeNamed(std::string_view name);
// "city", "residential", "rural", "quiet" and back.
[[nodiscard]] std::string_view NoiseEnvironmentName(NoiseEnvironment environment);
[[nodiscard]] std::optional<NoiseEnvironment> NoiseEnvironmentNamed(std::string_view name);

// What a prediction is to be read with: a mode (its name), or a required SNR of one's own, or both (the figure
// then overrides the mode's), and the receiver's surroundings. Throws InvalidInput where used with an unknown
// mode (field "mode"), neither a mode nor a figure ("mode"), or a figure outside
// kLowestRequiredSnrDb..kHighestRequiredSnrDb ("required-snr").
struct ReadabilityRequest {
  std::string mode;
  std::optional<float> requiredSnrDb;
  NoiseEnvironment noise = NoiseEnvironment::kResidential;
};

// The requirement a readability request sets (dB in 2500 Hz); throws InvalidInput as above.
[[nodiscard]] float RequiredSnrOf(const ReadabilityRequest& request);

// What a mode makes of one result: Readability (hopwise/values.h).


struct ReceiverNoise {
  NoiseFigure atmospheric;
  NoiseFigure manMade;
  NoiseFigure galactic;
  NoiseFigure total;
  float totalPowerDbw = 0.0f;  // the total's median as a power in 2500 Hz
};

// The noise at a place on a date (its month), at a UTC hour 0..24 and a frequency (MHz, above 0). Throws
// InvalidInput for a place ("rx"), date ("date"), hour ("hour") or frequency ("freq") outside the limits.
[[nodiscard]] ReceiverNoise NoiseAt(const Place& place, const Date& date, float hourUtc, float frequencyMhz,
                                    NoiseEnvironment environment = NoiseEnvironment::kResidential);

// ---------------------------------------------------------------------------------------------------------------
// Path prediction

struct Antenna {
  Polarisation polarisation = Polarisation::kHorizontal;
  float heightM = 0.0f;
  float gainDbd = 0.0f;  // an isotropic receiving antenna counts a fixed 6 dB instead
};

struct Station {
  float frequencyMhz = 0.0f;  // above 0, at most kHighestFrequencyMhz
  Antenna transmitter;
  float powerKw = kDefaultPowerKw;  // above 0
  Antenna receiver;
};

// The station a frequency implies: above 7.3 MHz horizontal antennas at 20 m with 8 dBd at the transmitter and
// 6 dBd at the receiver, else vertical ones at ground level with 0 dBd; 1 kW.
[[nodiscard]] Station DefaultStation(float frequencyMhz);

struct PredictionRequest {
  Station station;
  Method method = Method::kRay;
  Modes modes = Modes::kBest;
  float startHourUtc = 0.0f;  // kEarliestStartHourUtc..kLatestStartHourUtc
  float endHourUtc = kDefaultEndHourUtc;  // at most kLatestEndHourUtc; an end below the start runs into the next day
  float stepHours = kDefaultStepHours;    // at least kSmallestStepHours in size
  float maxAngleDeg = 0.0f;   // largest elevation accepted; 0 = automatic
  std::optional<ReadabilityRequest> readability;  // when set, every row carries its readability
};

// The request of a prediction at `frequencyMhz` with the default station and the default window.
[[nodiscard]] PredictionRequest DefaultPredictionRequest(float frequencyMhz);

struct PredictionRow {
  float timeUtc = 0.0f;      // the time step's time as the results table shows it
  bool firstOfStep = false;  // the first (in best mode the only) row of its time step
  bool showsValues = false;  // days above 0 and a signal of -10 dB or more; otherwise the table shows no values
  std::string mode;          // mode label as the table shows it, blanks trimmed ("2F2", "1E", "3F2R1")
  float elevationDeg = 0.0f;
  float txEndAngleDeg = 0.0f;  // 0 = none
  float rxEndAngleDeg = 0.0f;  // 0 = none
  float days = 0.0f;           // days of a 30-day month on which the mode is open
  int daysPercent = 0;         // 0 when no values are shown
  float signalDb = 0.0f;       // dB over 0.5 microvolt
  int qualityIndex = 0;        // 0 when no values are shown
  std::string qualityStars;    // empty when no values are shown
  float rxSkewDeg = 0.0f;      // zone method with skewed paths only
  float txSkewDeg = 0.0f;
  std::optional<Readability> readability;  // when the request asked for it
};

enum class PredictionOutcome {
  kComputed,
  kZonePathTooShort,  // the zone method needs kZoneMethodShortestKm or more; nothing was computed
};

struct Prediction {
  PredictionOutcome outcome = PredictionOutcome::kComputed;
  std::vector<PredictionRow> rows;
  float highestAcceptedElevationDeg = 0.0f;  // ray tracing: the working maximum left by the last time step
};

// Runs the prediction over its window. Throws InvalidInput for a station or window outside the limits.
[[nodiscard]] Prediction Predict(const Path& path, const PredictionRequest& request);

// ---------------------------------------------------------------------------------------------------------------
// Band chart

// AmateurBand, kBandCount and the bands themselves (kAmateurBands) are in bounds.h.
[[nodiscard]] const std::array<AmateurBand, kBandCount>& AmateurBands();

struct BandChartRequest {
  std::array<Station, kBandCount> stations;       // in AmateurBands() order
  std::vector<int> hoursUtc;                      // whole hours 0..23, the columns in order
  float maxAngleDeg = 0.0f;                       // 0 = automatic
  std::optional<ReadabilityRequest> readability;  // when set, every cell carries its readability
};

// Every band with its default station, all hours 0..23.
[[nodiscard]] BandChartRequest DefaultBandChartRequest();
// The hours from `startHour` to `endHour` (whole hours 0..23); an end below the start runs across midnight.
[[nodiscard]] std::vector<int> HoursFromTo(int startHour, int endHour);

struct BandChart {
  std::vector<int> hoursUtc;         // the columns
  std::vector<PredictionRow> cells;  // band by band, each band's hours in column order: the hour's best mode
  std::vector<float> mufMhz;         // per column, from the hourly MUF table
  std::vector<float> lufMhz;         // per column
  std::vector<bool> graylineHour;    // per column: a possible grey-line opening overlaps the hour

  [[nodiscard]] const PredictionRow& Cell(std::size_t band, std::size_t column) const {
    return cells[band * hoursUtc.size() + column];
  }
};

// The chart's caption (ChartCaption, in values.h).
[[nodiscard]] ChartCaption ChartCaptionOf(const Path& path);

// Per hour of `hoursUtc` (whole hours 0..23): whether a possible grey-line opening of the path overlaps it.
[[nodiscard]] std::vector<bool> GraylineHours(const Path& path, const std::vector<int>& hoursUtc);

// kThreadsFromWork, the thread count that leaves the count to the work, is in bounds.h.

// Every (band, hour) cell is a best-mode ray-tracing run of that one hour with the band's station, exactly as
// Predict of that hour gives it. Computed on `threadCount` threads (1 = on the caller's thread; kThreadsFromWork =
// as many as the work is worth: a day's chart is a few milliseconds of work and takes one); the result does not
// depend on the thread count.
[[nodiscard]] BandChart ComputeBandChart(const Path& path, const BandChartRequest& request, int threadCount = 1);

// ---------------------------------------------------------------------------------------------------------------
// Report texts, exactly as the program writes them to a report file (line feeds only, no form feed)

// Sunrise, sunset and grey-line width of both ends and the possible grey-line openings.
[[nodiscard]] std::string SunReportText(const Path& path);
// The hourly MUF table under its report header.
[[nodiscard]] std::string HourlyMufReportText(const Path& path, const HourlyMuf& table);
// The per-hop listing: a blank line, the note line and one line per hop.
[[nodiscard]] std::string HopMufsText(const HopMufs& hops);
// The results table of a prediction under its report header, with the notes.
[[nodiscard]] std::string PredictionReportText(const Path& path, const PredictionRequest& request,
                                               const Prediction& prediction);

// Display texts of the choices as the reports show them ("SHORT", "HORIZONTAL", ...).
[[nodiscard]] std::string_view PathDirectionText(PathDirection direction);
[[nodiscard]] std::string_view PolarisationText(Polarisation polarisation);

}  // namespace hopwise::api
