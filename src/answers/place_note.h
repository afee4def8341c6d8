#pragma once
// The note that tells how a place in signed degrees was read. The program counts longitudes west positive; a
// place copied from a map that counts east positive ("40.7,-74.0" for New York) lands on the other side of the
// world, so a place typed that way is echoed as the program reads it. Locators and the N/S/E/W forms are plain
// about their sides and get no note.
#include <optional>
#include <string>
#include <string_view>

#include "hopwise/hopwise.h"

namespace hopwise::answers {

// What the note on a place in signed degrees says after its reading.
inline constexpr std::string_view kSignedDegreesNote = "longitudes count west positive; write W or E to be sure";

// "40.70N 74.00E" when the text is a place whose longitude is written in signed degrees; nullopt for a locator,
// a longitude with a hemisphere suffix, a name, or a text that is no place.
[[nodiscard]] std::optional<std::string> SignedDegreesReading(std::string_view text);

// The coordinates of a place as "51.50N 1.00E": two decimals, hemisphere letters (west positive).
[[nodiscard]] std::string HemisphereText(float latitudeDeg, float longitudeDeg);

// How a place was read, as shown under the input it was typed in: "51.50N 1.00E (JO01mm)".
[[nodiscard]] std::string PlaceReadout(const api::Place& place);

}  // namespace hopwise::answers
