/*
 * Turns coordinates into text with hemisphere letters and decides whether a typed place needs such
 * a reading echoed. SignedDegreesReading filters by shape first, then lets api::ReadPlace judge
 * the whole text, and its result passes through the same HemisphereText that PlaceReadout uses.
 */
#include "answers/place_note.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "hopwise/inputs.h"
#include "hopwise/operator_units.h"

namespace hopwise::answers {
namespace {

constexpr int kLocatorCharacters = 6;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The letter carries the sign, so the number is printed without one; it is chosen before rounding,
// so -0.001 as a latitude gives "0.00S".
std::string Degrees(float value, char positive, char negative) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%c", static_cast<double>(std::fabs(value)), value < 0.0f ? negative : positive);
  return text;
}

}  // namespace

std::string HemisphereText(float latitudeDeg, float longitudeDeg) {
  return Degrees(latitudeDeg, 'N', 'S') + " " + Degrees(longitudeDeg, 'W', 'E');
}

std::string PlaceReadout(const api::Place& place) {
  return HemisphereText(place.latitudeDeg, place.longitudeDeg) + " (" + api::LocatorOfPlace(place, kLocatorCharacters) +
         ")";
}

std::optional<std::string> SignedDegreesReading(std::string_view text) {
  const std::size_t first = text.find(',');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view head = Trimmed(text.substr(0, first));
  if (head.empty() || std::isalpha(static_cast<unsigned char>(head.front()))) return std::nullopt;
  const std::string_view rest = text.substr(first + 1);
  // Text after a second comma is left out here, so that the suffix test sees the longitude's own
  // last character.
  const std::string_view longitude = Trimmed(rest.substr(0, rest.find(',')));
  if (longitude.empty()) return std::nullopt;
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(longitude.back())));
  if (last == 'W' || last == 'E') return std::nullopt;
  // Text that looks like degrees but is refused gets no note instead of an error: "-33.9,151.2"
  // gives "33.90S 151.20W".
  try {
    const api::Place place = api::ReadPlace("place", text, "PLACE");
    return HemisphereText(place.latitudeDeg, place.longitudeDeg);
  } catch (const api::Error&) {
    return std::nullopt;
  }
}

}  // namespace hopwise::answers
