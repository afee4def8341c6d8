/*
 * Turns text typed by an operator into checked values such as numbers, hours, bands and places.
 * The numeric readers build on NumberOfText, which parses without throwing; ReadNumber adds the
 * refusal of what is not a number, and ReadFigure, ReadWholeHour and ReadGridStep add their own
 * limits. Refusals go through Refuse, which throws InvalidInput with the caller's field name and a
 * reason. ThreadCountOf stands apart: it falls back to a default instead of refusing.
 */
#include "hopwise/inputs.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "api/input_rules.h"
#include "hopwise/coverage.h"
#include "hopwise/operator_units.h"
#include "iono/solar_activity.h"

namespace hopwise::api {

namespace {

// The result is a view into the caller's characters, so it must not outlive them. std::isspace is
// undefined for a negative char, hence the cast.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

[[noreturn]] void Refuse(std::string_view field, const std::string& reason) {
  throw InvalidInput(std::string(field), reason);
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// One coordinate: a signed number, or an unsigned one with a hemisphere suffix.
float Coordinate(std::string_view field, std::string_view text, char positive, char negative, float most,
                 std::string_view what) {
  text = Trimmed(text);
  const std::string typed(text);  // for the message, as given
  float sign = 1.0f;
  bool suffix = false;
  if (!text.empty()) {
    // Latitude comes with N as the positive letter and longitude with W, so west counts positive:
    // 30W gives 30 and 30E gives -30. A final E is taken as the hemisphere before the number is
    // parsed; the e of 1e1 is not last and stays an exponent.
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    if (last == positive || last == negative) {
      sign = last == positive ? 1.0f : -1.0f;
      suffix = true;
      text.remove_suffix(1);
    }
  }
  const auto value = NumberOfText(text);
  // A suffix allows no minus sign. The look at the first character catches -0N, whose value is not
  // below zero; a parsed value guarantees that there is one.
  if (!value || std::isnan(*value) || (suffix && (*value < 0.0f || Trimmed(text).front() == '-'))) {
    Refuse(field, Quoted(typed) + " is not a " + std::string(what));
  }
  const float degrees = sign * *value;
  if (!(std::fabs(degrees) <= most)) {
    Refuse(field,
           "the " + std::string(what) + " must be within " + std::to_string(static_cast<int>(most)) + " degrees");
  }
  return degrees;
}

}  // namespace

// Gives nothing unless the whole text is one number, so 12abc and an empty text both fail, and
// leaves the refusal to the caller. A number too large for a float comes back as a signed
// infinity, which callers must limit for themselves.
std::optional<float> NumberOfText(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' || text.front() == '.')) {
    return std::nullopt;  // no "inf", "nan" or hexadecimal forms
  }
  float value = 0.0f;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ptr != text.data() + text.size()) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    // Far beyond a float (1e39), or so small that it is 0 for every purpose.
    const bool negative = text.front() == '-';
    // On an out-of-range result std::from_chars leaves value as it was, so the text decides: 1e-60
    // has a minus after its exponent letter and becomes 0, 1e60 has none and becomes infinity.
    const std::size_t exponent = text.find_first_of("eE");
    const bool tiny = exponent != std::string_view::npos && text.find('-', exponent) != std::string_view::npos;
    if (tiny) return negative ? -0.0f : 0.0f;
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// Gives the shortest decimal that reads back as the same float. std::to_chars writes no
// terminator, so the string ends at result.ptr.
std::string FigureText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A unit that ends in a space goes before the figures, another goes behind: for 0 to 9, the unit
// "Kp " gives "Kp 0..9" and "dB" gives "0..9 dB". The note is appended as it stands, so it must
// bring its own leading space or comma.
std::string RangeText(const FigureRange& range) {
  const bool before = !range.unit.empty() && range.unit.back() == ' ';
  const std::string after = range.unit.empty() || before ? std::string() : " " + std::string(range.unit);
  std::string text;
  if (range.highest == kUnbounded) {
    text = FigureText(range.lowest) + after + " or more";
  } else if (range.aboveLowest) {
    text = "above " + FigureText(range.lowest) + ", at most " + FigureText(range.highest) + after;
  } else {
    text = FigureText(range.lowest) + ".." + FigureText(range.highest) + after;
  }
  if (before) text = std::string(range.unit) + text;
  if (!range.wholeOf.empty()) text = "a whole number " + text;
  return text + std::string(range.note);
}

float ReadNumber(std::string_view field, std::string_view text) {
  const auto value = NumberOfText(text);
  if (!value || std::isnan(*value)) Refuse(field, Quoted(text) + " is not a number");
  return *value;
}

float ReadFigure(std::string_view field, std::string_view text, const FigureRange& range) {
  const float value = ReadNumber(field, text);
  // A number too large for single precision is never taken, even without a highest: nothing could compute with it.
  if (std::isinf(value) && range.highest == kUnbounded) Refuse(field, Quoted(text) + " is too large (beyond 3.4e38)");
  const bool aboveLowest = range.aboveLowest ? value > range.lowest : value >= range.lowest;
  // With a lowest of 0, aboveLowest refuses 0 itself and takes 0.1 if the highest allows it. The
  // highest is included either way.
  if (!(aboveLowest && value <= range.highest)) {
    Refuse(field, Quoted(text) + " is out of range (" + RangeText(range) + ")");
  }
  if (!range.wholeOf.empty() && value != std::floor(value)) {
    Refuse(field, Quoted(text) + " is not a whole number of " + std::string(range.wholeOf));
  }
  return value;
}

float ReadFlux(std::string_view field, std::string_view text) {
  const float flux = ReadFigure(field, text, kFluxRange);
  // A second limit, on the sunspot number the flux converts to. The message names that number
  // because the flux itself has already passed kFluxRange.
  if (!(std::fabs(SolarActivity::FromFlux(flux).sunspotNumber) <= kMostSunspotNumber)) {
    Refuse(field,
           Quoted(text) + " is out of range (its sunspot number is beyond " + FigureText(kMostSunspotNumber) + ")");
  }
  return flux;
}

int ReadWholeHour(std::string_view field, std::string_view text) {
  const float hour = ReadNumber(field, text);
  // The range is tested before the cast, since converting a float that does not fit an int is
  // undefined. 7.0 is taken as 7; 7.5, -1 and 1e39 get the same refusal.
  if (!(hour >= 0.0f && hour <= static_cast<float>(kLastHourUtc) && hour == std::floor(hour))) {
    Refuse(field, WholeHoursRule());
  }
  return static_cast<int>(hour);
}

Date ReadDate(std::string_view field, std::string_view text) {
  const auto date = ParseDate(text);
  if (!date) Refuse(field, Quoted(text) + " is not a date YYYY-MM-DD from " + std::to_string(kEarliestYear) + " on");
  return *date;
}

AmateurBand ReadBand(std::string_view field, std::string_view text) {
  const std::string wanted = Lower(Trimmed(text));
  for (const AmateurBand& band : AmateurBands()) {
    if (Lower(band.name) == wanted) return band;
  }
  Refuse(field, Quoted(text) + " is not a band (" + BandNamesText() + ")");
}

std::string BandNamesText() {
  std::string names;
  const auto& bands = AmateurBands();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    names += (i == 0 ? "" : i + 1 == bands.size() ? " or " : ", ") + Lower(bands[i].name);
  }
  return names;
}

Polarisation ReadPolarisation(std::string_view field, std::string_view text) {
  // Unlike the band and mode readers, this one does not trim: "H" is accepted, but " H" is
  // refused.
  const std::string lower = Lower(text);
  if (lower == "horizontal" || lower == "h") return Polarisation::kHorizontal;
  if (lower == "vertical" || lower == "v") return Polarisation::kVertical;
  if (lower == "isotropic" || lower == "i") return Polarisation::kIsotropic;
  Refuse(field, "expected horizontal, vertical or isotropic, got " + Quoted(text));
}

Method ReadMethod(std::string_view field, std::string_view text) {
  if (text == "ray") return Method::kRay;
  if (text == "zone") return Method::kZone;
  if (text == "zone-skew") return Method::kZoneSkewed;
  Refuse(field, "expected ray, zone or zone-skew, got " + Quoted(text));
}

std::string ReadMode(std::string_view field, std::string_view text) {
  const std::string lower = Lower(Trimmed(text));
  // The table's own name is returned, not the typed text, because RequiredSnrOf looks a mode up
  // without changing its case first.
  if (const auto mode = OperatingModeNamed(lower)) return std::string(mode->name);
  std::string names;
  const auto& modes = OperatingModes();
  for (std::size_t i = 0; i < modes.size(); ++i) {
    names += (i == 0 ? "" : i + 1 == modes.size() ? " or " : ", ") + std::string(modes[i].name);
  }
  Refuse(field, Quoted(text) + " is not a mode (" + names + ")");
}

NoiseEnvironment ReadNoiseEnvironment(std::string_view field, std::string_view text) {
  if (const auto environment = NoiseEnvironmentNamed(Lower(Trimmed(text)))) return *environment;
  Refuse(field, "expected city, residential, rural or quiet, got " + Quoted(text));
}

Place ReadPlace(std::string_view field, std::string_view text, std::string_view coordinatesName,
                std::string_view locatorName) {
  const std::size_t first = text.find(',');
  const std::string_view head = Trimmed(text.substr(0, first));
  Place place;
  std::string_view rest = first == std::string_view::npos ? std::string_view() : text.substr(first + 1);
  // The first character decides the form: "FN31pr,Home" starts with a letter and is a locator with
  // a name, "51.5N,0.1W,London" is a pair of coordinates with one.
  if (!head.empty() && std::isalpha(static_cast<unsigned char>(head.front()))) {
    // A locator, perhaps with a name.
    try {
      place = PlaceOfLocator(head);
    } catch (const InvalidInput& error) {
      // PlaceOfLocator throws under the field "locator"; refusing again puts the same reason under
      // the caller's field name.
      Refuse(field, error.Reason());
    }
    place.name = std::string(Trimmed(rest));
    // Unnamed, a locator is its own name, written as the grid writes it ("FN31pr").
    if (place.name.empty()) place.name = locatorName;
    // The length typed sets the length written, so a four-character locator is named by four
    // characters.
    if (place.name.empty()) place.name = LocatorOfPlace(place, static_cast<int>(head.size()));
    return place;
  }
  if (first == std::string_view::npos) Refuse(field, "expected a locator or LAT,LON[,NAME], got " + Quoted(text));
  const std::size_t second = rest.find(',');
  place.latitudeDeg = Coordinate(field, head, 'N', 'S', kMostLatitudeDeg, "latitude");
  place.longitudeDeg = Coordinate(field, rest.substr(0, second), 'W', 'E', kMostLongitudeDeg, "longitude");
  rest = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  place.name = std::string(Trimmed(rest));
  if (place.name.empty()) place.name = std::string(coordinatesName);
  return place;
}

double ReadGridStep(std::string_view field, std::string_view text) {
  const double step = static_cast<double>(ReadNumber(field, text));
  if (!CoverageGridOfStep(step)) Refuse(field, GridStepRule());
  return step;
}

// Null, or text that is not a whole number of at least 1, such as 0 or 2.5, gives kThreadsFromWork
// and no exception.
int ThreadCountOf(const char* setting) {
  if (setting == nullptr) return kThreadsFromWork;
  const auto value = NumberOfText(setting);
  if (!value || !std::isfinite(*value) || !(*value >= 1.0f) || *value != std::floor(*value)) return kThreadsFromWork;
  // The cap is half the largest int because a float cannot hold 2147483647: it would round up to
  // 2147483648 and overflow the cast. The half rounds to 1073741824, which fits.
  return static_cast<int>(std::min(*value, static_cast<float>(std::numeric_limits<int>::max() / 2)));
}

}  // namespace hopwise::api
