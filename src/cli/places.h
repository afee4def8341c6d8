#pragma once
// Places as an operator writes them on the command line and in the station file: a Maidenhead locator
// ("FN31pr"), latitude and longitude with hemisphere suffixes ("51.5N,0.1W"), or signed degrees in the
// program's convention (north and WEST positive: "51.5,0.1"), each optionally followed by ",NAME".
#include <optional>
#include <string>
#include <string_view>

#include "hopwise/hopwise.h"

namespace hopwise::cli {

// The place a text names. Without a name, coordinates are called `coordinatesName` and a locator `locatorName`,
// or by itself as the grid writes it ("FN31pr") when that is empty. Throws api::InvalidInput with a message that
// says what is wrong ("'JO0' is not a locator: 2, 4, 6 or 8 characters").
[[nodiscard]] api::Place ReadPlace(std::string_view text, std::string_view coordinatesName,
                                   std::string_view locatorName = {});

// A number as the options take it: decimal, with an optional sign and exponent, blanks around it allowed.
// nullopt when the text is not one number; ±infinity when it is a number beyond the range of a float.
[[nodiscard]] std::optional<float> ReadNumber(std::string_view text);

}  // namespace hopwise::cli
