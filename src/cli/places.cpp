/*
 * Turns what an operator typed into a place or a number. ReadPlace cuts the text at its first
 * comma and lets the first character before it choose the route: a letter means a locator,
 * anything else a latitude and longitude pair. Coordinate takes off a hemisphere letter and leaves
 * the digits to ReadNumber. ReadNumber reports bad text as nullopt, while the other two throw, so
 * a caller of ReadNumber can word its own message.
 */
#include "cli/places.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "hopwise/operator_units.h"

namespace hopwise::cli {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Never returns normally; Coordinate dereferences its optional after calling this and relies on
// the throw.
void Refuse(const std::string& message) { throw api::InvalidInput("place", message); }

// One coordinate: a signed number, or an unsigned one with a hemisphere suffix.
float Coordinate(std::string_view text, char positive, char negative, float most, std::string_view what) {
  text = Trimmed(text);
  const std::string typed(text);  // for the message, as given
  float sign = 1.0f;
  bool suffix = false;
  // The letter sets the sign in either case: with 'W' as positive, "0.1w" gives 0.1 and "0.1E"
  // gives -0.1.
  if (!text.empty()) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    if (last == positive || last == negative) {
      sign = last == positive ? 1.0f : -1.0f;
      suffix = true;
      text.remove_suffix(1);
    }
  }
  const auto value = ReadNumber(text);
  // A minus together with a suffix is refused. The look at the first character catches "-0S",
  // whose value -0.0 is not below zero.
  if (!value || std::isnan(*value) || (suffix && (*value < 0.0f || Trimmed(text).front() == '-'))) {
    Refuse("'" + typed + "' is not a " + std::string(what));
  }
  const float degrees = sign * *value;
  // An infinity from ReadNumber ends here, so "1e39" is refused as out of range and not as a
  // non-number.
  if (!(std::fabs(degrees) <= most)) {
    Refuse("the " + std::string(what) + " must be within " + std::to_string(static_cast<int>(most)) + " degrees");
  }
  return degrees;
}

}  // namespace

std::optional<float> ReadNumber(std::string_view text) {
  text = Trimmed(text);
  // from_chars takes no leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' || text.front() == '.')) {
    return std::nullopt;  // no "inf", "nan" or hexadecimal forms
  }
  float value = 0.0f;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The whole text must be used up, so "12abc" is no number. This goes before the range test
  // because an out-of-range number is also read to its end.
  if (result.ptr != text.data() + text.size()) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    // Far beyond a float (1e39), or so small that it is 0 for every purpose.
    const bool negative = text.front() == '-';
    // from_chars leaves the value unset when out of range, so the exponent's sign decides: "1e-60"
    // gives 0, "-1e39" minus infinity.
    const std::size_t exponent = text.find_first_of("eE");
    const bool tiny = exponent != std::string_view::npos && text.find('-', exponent) != std::string_view::npos;
    if (tiny) return negative ? -0.0f : 0.0f;
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

api::Place ReadPlace(std::string_view text, std::string_view coordinatesName, std::string_view locatorName) {
  const std::size_t first = text.find(',');
  const std::string_view head = Trimmed(text.substr(0, first));
  api::Place place;
  // Without a comma, first + 1 would wrap to 0 and make the whole text the name.
  std::string_view rest = first == std::string_view::npos ? std::string_view() : text.substr(first + 1);
  if (!head.empty() && std::isalpha(static_cast<unsigned char>(head.front()))) {
    // A locator, perhaps with a name.
    place = api::PlaceOfLocator(head);
    place.name = std::string(Trimmed(rest));
    // Unnamed, a locator is its own name, written as the grid writes it ("FN31pr").
    if (place.name.empty()) place.name = locatorName;
    if (place.name.empty()) place.name = api::LocatorOfPlace(place, static_cast<int>(head.size()));
    return place;
  }
  if (first == std::string_view::npos) {
    Refuse("expected a locator or LAT,LON[,NAME], got '" + std::string(text) + "'");
  }
  // This position counts within rest. Only two commas split, so "51.5N,0.1W,Kew,UK" is named
  // "Kew,UK".
  const std::size_t second = rest.find(',');
  place.latitudeDeg = Coordinate(head, 'N', 'S', api::kMostLatitudeDeg, "latitude");
  // West is passed as the positive letter, which keeps the program's sign convention.
  place.longitudeDeg = Coordinate(rest.substr(0, second), 'W', 'E', api::kMostLongitudeDeg, "longitude");
  rest = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  place.name = std::string(Trimmed(rest));
  if (place.name.empty()) place.name = std::string(coordinatesName);
  return place;
}

}  // namespace hopwise::cli
