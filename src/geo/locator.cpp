#include "geo/locator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace hopwise {
namespace {

// Size of a cell of each pair of characters, in degrees east and north, and the number of values of the pair.
struct Division {
  double lonDeg;
  double latDeg;
  int values;
  char first;  // 'A' or '0'
};
constexpr std::array<Division, 4> kDivisions{{
    {20.0, 10.0, 18, 'A'},
    {2.0, 1.0, 10, '0'},
    {2.0 / 24.0, 1.0 / 24.0, 24, 'A'},
    {2.0 / 240.0, 1.0 / 240.0, 10, '0'},
}};

constexpr std::array<const char*, 4> kPairRules{
    "the first two characters are letters A to R",
    "the third and fourth characters are digits",
    "the fifth and sixth characters are letters A to X",
    "the seventh and eighth characters are digits",
};

// The value 0..values-1 of one character of a pair, -1 when it is not one.
int PairValue(char c, const Division& division) {
  const int upper = std::toupper(static_cast<unsigned char>(c));
  const int value = upper - division.first;
  return value >= 0 && value < division.values ? value : -1;
}

}  // namespace

std::variant<GeoPoint, LocatorProblem> LocatorCentre(std::string_view locator) {
  const std::size_t length = locator.size();
  if (length != 2 && length != 4 && length != 6 && length != 8) {
    return LocatorProblem{"2, 4, 6 or 8 characters"};
  }
  double eastDeg = -180.0;
  double northDeg = -90.0;
  const std::size_t pairs = length / 2;
  for (std::size_t pair = 0; pair < pairs; ++pair) {
    const Division& division = kDivisions[pair];
    const int lonValue = PairValue(locator[2 * pair], division);
    const int latValue = PairValue(locator[2 * pair + 1], division);
    if (lonValue < 0 || latValue < 0) return LocatorProblem{kPairRules[pair]};
    eastDeg += lonValue * division.lonDeg;
    northDeg += latValue * division.latDeg;
  }
  eastDeg += kDivisions[pairs - 1].lonDeg / 2.0;
  northDeg += kDivisions[pairs - 1].latDeg / 2.0;
  return GeoPoint{static_cast<float>(northDeg), static_cast<float>(-eastDeg)};
}

std::string LocatorOf(GeoPoint point, int characters) {
  if (!std::isfinite(point.latitudeDeg) || !std::isfinite(point.longitudeDeg)) return "";
  if (characters != 2 && characters != 4 && characters != 6 && characters != 8) characters = 6;
  // Degrees from the grid's south-west corner (180 W, 90 S), longitudes round the Earth; fmod leaves a figure
  // from 0 to 360 as it is, so only the others need it.
  double east = 180.0 - static_cast<double>(point.longitudeDeg);
  if (east < 0.0 || east >= 360.0) {
    east = std::fmod(east, 360.0);
    if (east < 0.0) east += 360.0;
  }
  double north = std::clamp(static_cast<double>(point.latitudeDeg) + 90.0, 0.0, 180.0);
  char text[8];
  const std::size_t pairs = static_cast<std::size_t>(characters / 2);
  for (std::size_t pair = 0; pair < pairs; ++pair) {
    const Division& division = kDivisions[pair];
    const int lonValue = std::clamp(static_cast<int>(std::floor(east / division.lonDeg)), 0, division.values - 1);
    const int latValue = std::clamp(static_cast<int>(std::floor(north / division.latDeg)), 0, division.values - 1);
    east -= lonValue * division.lonDeg;
    north -= latValue * division.latDeg;
    const char first = pair == 2 ? 'a' : division.first;
    text[2 * pair] = static_cast<char>(first + lonValue);
    text[2 * pair + 1] = static_cast<char>(first + latValue);
  }
  return std::string(text, 2 * pairs);
}

}  // namespace hopwise
