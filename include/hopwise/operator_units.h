#pragma once
// The operator's units beside the library's: Maidenhead grid locators for places, S-meter readings for signals
// and dates as written (YYYY-MM-DD). Pure functions, safe from any thread.
#include <optional>
#include <string>
#include <string_view>

#include "hopwise/hopwise.h"

namespace hopwise::api {

// The centre of the square of a Maidenhead locator of 2, 4, 6 or 8 characters in either case ("JO01",
// "FN31pr", "IO91wm45"), latitude north positive and longitude WEST positive, with an empty name. Throws
// InvalidInput saying why a text is not one: "'JO0' is not a locator: 2, 4, 6 or 8 characters".
[[nodiscard]] Place PlaceOfLocator(std::string_view locator);

// The locator of `characters` (2, 4, 6 or 8) characters whose square holds the place, field letters in capitals
// and subsquare letters small ("IO91wm"); "" for a position that is not finite.
[[nodiscard]] std::string LocatorOfPlace(const Place& place, int characters = 6);

// A signal as an S-meter shows it: S9 is 50 microvolts (40 dB over 0.5 microvolt), 6 dB per S-unit below it,
// S1 the lowest reading; above S9 in steps of 10 dB ("S9+10").
struct SReading {
  std::string text;       // "S1".."S9", "S9+10", ...; "" for a signal that is not finite
  float dbOverS9 = 0.0f;  // the signal less 40 dB
};
[[nodiscard]] SReading SReadingOf(float signalDbOverHalfMicrovolt);

// A date written YYYY-MM-DD (month and day may have one digit) that is a real day of the calendar from 1950 on,
// the same check as the interactive program's HOPWISE_DATE; nullopt for any other text.
[[nodiscard]] std::optional<Date> ParseDate(std::string_view text);

}  // namespace hopwise::api
