#pragma once
// `hopwise map`: the coverage map of a transmitter as a terminal map, CSV or JSON rows of every cell, and SVG
// pictures, one per hour.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "map/coverage.h"

namespace hopwise {

struct MapCommand {
  api::CoverageRequest coverage;
  MapQuantity show = MapQuantity::kDays;
  MapProjection projection = MapProjection::kEquirectangular;
  std::string format = "text";  // text, csv or json
  std::string svgPattern;       // empty: no SVG
  bool colour = false;          // the text goes to a terminal that takes colour
  std::size_t columns = 80;     // width of the terminal map
};

// Reads the options of the map itself (frequency or band, hours, grid step, what to show, projection, maximum
// angle and the station) into the command; the transmitter, date, path, solar activity, format and SVG name are
// read by the caller. Throws api::InvalidInput naming the option (its field) and why. `currentHourUtc` is the hour
// mapped when none is asked for.
void ReadMapOptions(const std::map<std::string, std::string>& values, int currentHourUtc, MapCommand& command);

// The answer: the terminal map of every hour, or CSV with one row per cell and hour, or JSON with the inputs, the
// grid and every hour's cells.
[[nodiscard]] std::string MapAnswerText(const api::CoverageMap& map, const MapCommand& command);

// The SVG file name of every hour of the map (the pattern with its hour placeholder filled in).
[[nodiscard]] std::vector<std::string> MapSvgFileNames(const MapCommand& command);

// The width of the terminal for the map: the terminal's own when standard output is one, else COLUMNS when it is
// a whole number, else 80; never below 80.
[[nodiscard]] std::size_t MapColumns(bool toTerminal, const char* columnsVariable);

}  // namespace hopwise
