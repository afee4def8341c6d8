/*
 * Converts between the library's public records and the locator, S meter and calendar code beneath
 * them, so that callers such as ReadPlace and ReadDate need not handle the inner types.
 */
#include "hopwise/operator_units.h"

#include <variant>

#include "geo/calendar.h"
#include "geo/locator.h"
#include "iono/s_meter.h"
#include "prediction/prediction_records.h"

namespace hopwise::api {

// The place is the centre that LocatorCentre finds, with an empty name, which ReadPlace fills in
// afterwards.
Place PlaceOfLocator(std::string_view locator) {
  const auto centre = LocatorCentre(locator);
  if (const auto* problem = std::get_if<LocatorProblem>(&centre)) {
    throw InvalidInput("locator", "'" + std::string(locator) + "' is not a locator: " + problem->reason);
  }
  const GeoPoint point = std::get<GeoPoint>(centre);
  return Place{"", point.latitudeDeg, point.longitudeDeg};
}

std::string LocatorOfPlace(const Place& place, int characters) {
  return LocatorOf(GeoPoint{place.latitudeDeg, place.longitudeDeg}, characters);
}

SReading SReadingOf(float signalDbOverHalfMicrovolt) {
  const SMeterReading reading = SMeterFromSignal(signalDbOverHalfMicrovolt);
  return SReading{reading.text, reading.dbOverS9};
}

std::optional<Date> ParseDate(std::string_view text) {
  const auto date = ParseCalendarDate(text);
  if (!date) return std::nullopt;
  return Date{date->year, date->month, date->day};
}

}  // namespace hopwise::api
