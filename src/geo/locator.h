#pragma once
// Maidenhead grid locators: a field of two letters (A..R), a square of two digits, a subsquare of two letters
// (A..X) and an extended square of two digits, each pair splitting the cell of the one before it. A locator stands
// for the centre of its cell.
#include <string>
#include <string_view>
#include <variant>

#include "geo/coordinates.h"

namespace hopwise {

// Why a text is not a locator, as a sentence that follows "'<text>' is not a locator: ".
struct LocatorProblem {
  std::string reason;
};

// The centre of the cell of a locator of 2, 4, 6 or 8 characters, letters in either case. The point is in the
// program's convention (longitude west positive).
[[nodiscard]] std::variant<GeoPoint, LocatorProblem> LocatorCentre(std::string_view locator);

// The locator of `characters` (2, 4, 6 or 8; others are taken as 6) characters whose cell holds the point:
// field letters in capitals, subsquare letters in small letters ("FN31pr"). Latitude 90 falls in the northmost
// row; longitudes are taken round the Earth (180 east is 180 west). A point that is not finite gives "".
[[nodiscard]] std::string LocatorOf(GeoPoint point, int characters = 6);

}  // namespace hopwise
