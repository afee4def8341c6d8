/*
 * Rates how readable a predicted signal is at the receiver against the radio noise there.
 * RequiredSnrOf checks a request and settles the SNR to reach, the figure AddReadability expects
 * from its caller. AddReadability then has ReadabilityOfRow weigh each row's signal against the
 * noise at that row's hour, and stores the answer in the row. NoiseAt gives the noise alone, after
 * checking its arguments. The lookups of modes and noise environments pass through to their
 * namesakes in hopwise.
 */
#include <cmath>

#include "api/readability_rows.h"
#include "geo/calendar.h"
#include "hopwise/hopwise.h"
#include "hopwise/inputs.h"
#include "noise/radio_noise.h"
#include "noise/readability.h"

namespace hopwise::api {

namespace {

}  // namespace

// The list is copied once, on the first call, so the returned reference stays valid until the
// program ends. The hopwise:: prefix matters: without it the call inside would find this function
// again.
const std::vector<OperatingMode>& OperatingModes() {
  static const std::vector<OperatingMode> modes = [] {
    std::vector<OperatingMode> list;
    const auto known = hopwise::OperatingModes();
    list.assign(known.begin(), known.end());
    return list;
  }();
  return modes;
}

std::optional<OperatingMode> OperatingModeNamed(std::string_view name) {
  return hopwise::OperatingModeNamed(name);
}

std::string_view NoiseEnvironmentName(NoiseEnvironment environment) {
  return hopwise::NoiseEnvironmentName(environment);
}

std::optional<NoiseEnvironment> NoiseEnvironmentNamed(std::string_view name) {
  return hopwise::NoiseEnvironmentNamed(name);
}

float RequiredSnrOf(const ReadabilityRequest& request) {
  // A cast can put a number outside the named values into an enum, so the range is checked. The
  // test relies on kQuiet having the highest value.
  const auto environment = static_cast<int>(request.noise);
  if (environment < 0 || environment > static_cast<int>(NoiseEnvironment::kQuiet)) {
    throw InvalidInput("noise", "the noise environment must be city, residential, rural or quiet");
  }
  // A required SNR in the request wins over the mode's own figure, but a mode that is given must
  // still be known: an unknown name is refused even when an SNR comes with it.
  std::optional<float> required = request.requiredSnrDb;
  if (!request.mode.empty()) {
    const auto mode = hopwise::OperatingModeNamed(request.mode);
    if (!mode) throw InvalidInput("mode", "the mode must be one of wspr, ft8, ft4, cw, psk31, rtty, ssb or am");
    if (!required) required = mode->requiredSnrDb;
  }
  if (!required) throw InvalidInput("mode", "a readability request needs a mode or a required SNR");
  if (!hopwise::IsRequiredSnr(*required))
    throw InvalidInput("required-snr", "the required SNR must be within " + FigureText(kLowestRequiredSnrDb) + ".." +
                                           FigureText(kHighestRequiredSnrDb) + " dB");
  return *required;
}

ReceiverNoise NoiseAt(const Place& place, const Date& date, float hourUtc, float frequencyMhz,
                      NoiseEnvironment environment) {
  if (!(std::isfinite(place.latitudeDeg) && std::fabs(place.latitudeDeg) <= kMostLatitudeDeg &&
        std::isfinite(place.longitudeDeg) && std::fabs(place.longitudeDeg) <= kMostLongitudeDeg)) {
    throw InvalidInput("rx", "the place must be within " + FigureText(kMostLatitudeDeg) +
                                 " degrees north or south and " + FigureText(kMostLongitudeDeg) +
                                 " degrees east or west");
  }
  // CalendarDate is filled day first, the reverse of the order in which ParseDate fills Date.
  if (!IsCalendarDate(CalendarDate{date.day, date.month, date.year})) {
    throw InvalidInput("date", "the date must be a day of the calendar from " + std::to_string(kEarliestYear) + " to " +
                                   std::to_string(kLatestYear));
  }
  // The negated form also refuses NaN, for which both comparisons are false.
  if (!(hourUtc >= 0.0f && hourUtc <= kLatestTimeUtc)) {
    throw InvalidInput("hour", "the hour must be within 0.." + FigureText(kLatestTimeUtc) + " UTC");
  }
  if (!(frequencyMhz > 0.0f && frequencyMhz <= kHighestFrequencyMhz)) {
    throw InvalidInput("freq",
                       "the frequency must be above 0 MHz and at most " + FigureText(kHighestFrequencyMhz) + " MHz");
  }
  (void)RequiredSnrOf(ReadabilityRequest{"", 0.0f, environment});
  NoiseQuery query;
  query.month = date.month;
  query.utcHour = hourUtc;
  query.latitudeDeg = place.latitudeDeg;
  query.longitudeDeg = place.longitudeDeg;
  query.frequencyMhz = frequencyMhz;
  query.environment = environment;
  const hopwise::ReceiverNoise noise = NoiseAtReceiver(query);
  ReceiverNoise out;
  out.atmospheric = noise.atmospheric;
  out.manMade = noise.manMade;
  out.galactic = noise.galactic;
  out.total = noise.total;
  out.totalPowerDbw = NoisePowerDbw(noise.total.medianDb, kReferenceBandwidthHz);
  return out;
}

namespace detail {

Readability ReadabilityOfRow(int month, const Place& receiver, const ReadabilityRequest& request, float requiredSnrDb,
                             float frequencyMhz, const PredictionRow& row) {
  NoiseQuery query;
  query.month = month;
  query.utcHour = row.timeUtc;
  query.latitudeDeg = receiver.latitudeDeg;
  query.longitudeDeg = receiver.longitudeDeg;
  query.frequencyMhz = frequencyMhz;
  query.environment = request.noise;
  const hopwise::ReceiverNoise noise = NoiseAtReceiver(query);
  // A row that shows no values goes in as NaN, so its signalDb is not taken for a real level.
  const float signal = row.showsValues ? row.signalDb : NAN;
  return ReadabilityOf(signal, static_cast<float>(row.daysPercent), noise.total, requiredSnrDb);
}

// Overwrites the readability of the caller's rows from first up to, but not including, last. The
// noise is worked out afresh for each row because the hour comes from the row; month, receiver and
// frequency stay the same throughout.
void AddReadability(const PathFigures& figures, const ReadabilityRequest& request, float requiredSnrDb,
                    float frequencyMhz, std::vector<PredictionRow>::iterator first,
                    std::vector<PredictionRow>::iterator last) {
  for (auto row = first; row != last; ++row) {
    row->readability =
        ReadabilityOfRow(figures.date.month, figures.receiver, request, requiredSnrDb, frequencyMhz, *row);
  }
}

}  // namespace detail
}  // namespace hopwise::api
