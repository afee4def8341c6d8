/*
 * Supplies what a coverage map is shaded and labelled with: levels, legend texts, title lines and
 * the file name of an hour. ShadeLevel turns a cell into a level for the chosen quantity,
 * ShadeLevelText words that level for the legend, and ShadeScaleIndex places it on the seven-step
 * scale shared with the band chart. Level 0 means unshaded for each quantity, and
 * ShowsNoUsableMode separates the cells of the skip zone from the others at that level. The
 * functions keep no state, but a new quantity needs a case in several of them.
 */
#include "charts/coverage_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "charts/chart_levels.h"
#include "geo/sun_times.h"
#include "hopwise/operator_units.h"
#include "text/format.h"

namespace hopwise {
namespace {

// Lower bounds of levels 2 to 6; a signal below 0 dB is level 1, so five bounds make six levels.
constexpr std::array<int, 5> kSignalLevelLowestDb{0, 10, 20, 30, 40};

struct Placeholder {
  std::size_t start = 0;
  std::size_t length = 0;
  int width = 0;
  bool zeros = false;
};

// The placeholders of a pattern, in order.
std::vector<Placeholder> Placeholders(const std::string& pattern) {
  std::vector<Placeholder> found;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A '%' that does not lead to a 'd' after at most two digits stays ordinary text: "50%_%02d"
    // holds one placeholder.
    if (pattern[i] != '%') continue;
    std::size_t k = i + 1;
    Placeholder p;
    p.start = i;
    // The leading zero is noted here but also read as a digit below, which does no harm to the
    // value: "%02d" gives width 2 with zeros and a length of 4.
    p.zeros = k < pattern.size() && pattern[k] == '0';
    std::size_t digits = 0;
    while (k < pattern.size() && digits < 2 && pattern[k] >= '0' && pattern[k] <= '9') {
      p.width = p.width * 10 + (pattern[k] - '0');
      ++k;
      ++digits;
    }
    if (k < pattern.size() && pattern[k] == 'd') {
      p.length = k + 1 - i;
      found.push_back(p);
      // Continues behind the 'd', as the loop itself adds one.
      i = k;
    }
  }
  return found;
}

std::string Degrees(float value, char positive, char negative) {
  char text[16];
  // The letter carries the sign, so the number is written without it: -14.5 with 'W' and 'E'
  // becomes "14.5E".
  std::snprintf(text, sizeof text, "%.1f%c", std::fabs(static_cast<double>(value)), value < 0.0f ? negative : positive);
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The transmitter's locator for the title, unless its name already is that locator.
std::string LocatorForTitle(const api::Place& place) {
  const std::size_t length = place.name.size();
  // Only a name as long as a locator can be one. It is compared with the place's locator of that
  // same length, ignoring case, and an empty result tells CoverageTitle to leave the locator out.
  if (length == 2 || length == 4 || length == 6 || length == 8) {
    if (Upper(place.name) == Upper(api::LocatorOfPlace(place, static_cast<int>(length)))) return "";
  }
  return api::LocatorOfPlace(place, 6);
}

}  // namespace

// The count leaves out level 0, so it is also the highest level: 6 for the days, readable and
// signal quantities, 5 for quality.
int ShadeLevelCount(MapQuantity quantity) {
  switch (quantity) {
    case MapQuantity::kDays:
    case MapQuantity::kReadable:
      return charts::kDaysLevels - 1;
    case MapQuantity::kSignal:
      return static_cast<int>(kSignalLevelLowestDb.size()) + 1;
    case MapQuantity::kQuality:
      return static_cast<int>(charts::kLowestQualityOfStars.size()) + 1;
  }
  return 0;
}

int ShadeLevel(MapQuantity quantity, const api::CoverageCell& cell) {
  // From here on the cell is open, so days, signal and quality give at least level 1.
  if (cell.reach != api::CellReach::kOpen) return 0;
  int level = 1;
  switch (quantity) {
    case MapQuantity::kDays: {
      // The row serves only to reuse DaysLevel, so that map and band chart shade alike. As
      // showsValues is set, an open cell with 0 % still gets level 1.
      api::PredictionRow row;
      row.showsValues = true;
      row.daysPercent = cell.daysPercent;
      return charts::DaysLevel(row);
    }
    case MapQuantity::kReadable: {
      // An open cell without a computed readability is left unshaded, like one that is not
      // readable.
      if (!cell.readability) return 0;
      api::PredictionRow row;
      row.daysPercent = static_cast<int>(std::floor(cell.readability->readablePercent + 0.5f));
      // Unlike % days, a share that rounds to 0 counts as not readable: 0.4 gives level 0, while
      // 0.5 rounds up to 1 and gives level 1.
      row.showsValues = row.daysPercent > 0;
      return charts::DaysLevel(row);
    }
    case MapQuantity::kSignal:
      // Starting from 1, each bound reached adds one: 25 dB reaches 0, 10 and 20, hence level 4.
      for (const int lowest : kSignalLevelLowestDb) level += cell.signalDb >= static_cast<float>(lowest) ? 1 : 0;
      return level;
    case MapQuantity::kQuality:
      // A quality index of 30 reaches three bounds and gives level 4, which ShadeLevelText writes
      // as three stars.
      for (const int lowest : charts::kLowestQualityOfStars) level += cell.qualityIndex >= lowest ? 1 : 0;
      return level;
  }
  return 0;
}

int ShadeScaleIndex(MapQuantity quantity, int level) {
  if (level <= 0) return 0;
  // Five quality levels take the lighter five shades and the darkest; the others map one to one.
  if (quantity == MapQuantity::kQuality && level == ShadeLevelCount(quantity)) return charts::kDaysLevels - 1;
  // The cap keeps the index within the shared scale even for a level above its top.
  return std::min(level, charts::kDaysLevels - 1);
}

bool ShowsNoUsableMode(MapQuantity quantity, const api::CoverageCell& cell) {
  // Such a cell also has level 0, but it lies in the skip zone, which is a state of its own and
  // must not be reported as lacking a mode.
  if (cell.reach == api::CellReach::kInsideFirstHop) return false;
  return ShadeLevel(quantity, cell) == 0;
}

std::string NoUsableModeText(MapQuantity quantity) {
  return quantity == MapQuantity::kReadable ? "NOT READABLE" : "NO USABLE MODE";
}

std::string ShadeLevelText(MapQuantity quantity, int level) {
  switch (quantity) {
    case MapQuantity::kDays:
    case MapQuantity::kReadable:
      return charts::DaysLevelRange(level);
    case MapQuantity::kSignal: {
      // The index is one less than the level, so the bound that opens a level stands at index - 1.
      // Level 3 gives index 2 and the text "10-19"; level 6 gives index 5, past the last bound,
      // and so "40+".
      const auto index = static_cast<std::size_t>(std::clamp(level, 1, ShadeLevelCount(quantity)) - 1);
      if (index == 0) return "-10..-1";
      if (index == kSignalLevelLowestDb.size()) return std::to_string(kSignalLevelLowestDb.back()) + "+";
      return std::to_string(kSignalLevelLowestDb[index - 1]) + "-" + std::to_string(kSignalLevelLowestDb[index] - 1);
    }
    case MapQuantity::kQuality: {
      // Level 1 has no star and is shown as the index range below the first star; level 5 has
      // four.
      const int stars = std::clamp(level, 1, ShadeLevelCount(quantity)) - 1;
      return stars == 0 ? std::string("0-9") : std::string(static_cast<std::size_t>(stars), '*');
    }
  }
  return "";
}

std::string QuantityName(MapQuantity quantity) {
  switch (quantity) {
    case MapQuantity::kDays:
      return "% DAYS";
    case MapQuantity::kSignal:
      return "SIGNAL, DB OVER 0.5 UV";
    case MapQuantity::kQuality:
      return "QUALITY";
    case MapQuantity::kReadable:
      return "READABLE % DAYS";
  }
  return "";
}

std::vector<std::string> CoverageTitle(const api::CoverageRequest& request, int hourUtc, bool now) {
  const float frequencyMhz = request.station.frequencyMhz;
  const std::string locator = LocatorForTitle(request.transmitter);
  // Longitudes count positive to the west here, so 'W' is the positive letter.
  std::string first = "COVERAGE FROM " + request.transmitter.name + " (" + (locator.empty() ? "" : locator + ", ") +
                      Degrees(request.transmitter.latitudeDeg, 'N', 'S') + " " +
                      Degrees(request.transmitter.longitudeDeg, 'W', 'E') + "), " +
                      TrimBlanks(NumberText(frequencyMhz)) + " MHZ";
  if (!request.bandName.empty()) first += " (" + request.bandName + ")";
  first += request.direction == api::PathDirection::kLong ? ", LONG PATH" : ", SHORT PATH";
  char hour[8];
  // Clamping to 0..23 keeps the hour at two digits, which fits the buffer.
  std::snprintf(hour, sizeof hour, "%02d", std::clamp(hourUtc, 0, 23));
  std::string second = std::to_string(request.date.day) + " " +
                       std::string(MonthName(static_cast<std::int16_t>(std::clamp(request.date.month, 1, 12)))) + " " +
                       std::to_string(request.date.year) + ", " + hour + (now ? " UTC (NOW), SUNSPOT NUMBER " : " UTC, SUNSPOT NUMBER ") +
                       TrimBlanks(NumberText(RoundHalfUp(request.solar.sunspotNumber))) + ", SOLAR FLUX " +
                       TrimBlanks(NumberText(RoundHalfUp(request.solar.fluxSfu)));
  return {first, second};
}

// With a count of 0 HourFileName returns the same name for every hour, so separate files per hour
// need at least one placeholder.
std::size_t HourPlaceholderCount(const std::string& pattern) { return Placeholders(pattern).size(); }

std::string HourFileName(const std::string& pattern, int hourUtc) {
  const std::vector<Placeholder> found = Placeholders(pattern);
  if (found.empty()) return pattern;
  // Only the first placeholder is replaced; any further one stays in the name as text.
  const Placeholder& p = found.front();
  std::string digits = std::to_string(hourUtc);
  const auto width = static_cast<std::size_t>(p.width);
  // Fills up to the width without ever cutting: hour 7 turns "map%02d.svg" into "map07.svg" and
  // "map%d.svg" into "map7.svg".
  if (digits.size() < width) digits.insert(0, width - digits.size(), p.zeros ? '0' : ' ');
  // The name is joined from pieces and the pattern never serves as a printf format, so other '%'
  // characters in it pass through unchanged.
  return pattern.substr(0, p.start) + digits + pattern.substr(p.start + p.length);
}

}  // namespace hopwise
