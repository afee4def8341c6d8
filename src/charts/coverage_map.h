#pragma once
// The renderings of the library's coverage map (a terminal map, an SVG picture), its shading levels and titles.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charts/map_geometry.h"
#include "hopwise/coverage.h"

namespace hopwise {

// What the shading shows.
enum class MapQuantity { kDays, kSignal, kQuality, kReadable };

// Shading levels 1..ShadeLevelCount(q) of an open cell (0 for a cell that is not open). Days: the band chart's
// levels; signal: below 0, 0-9, 10-19, 20-29, 30-39 and 40 dB or more over 0.5 uV (S9 and above); quality: the
// index 0-9, 10-19, 20-29, 30-39 and 40 or more (no star to four stars).
[[nodiscard]] int ShadeLevel(MapQuantity quantity, const api::CoverageCell& cell);
[[nodiscard]] int ShadeLevelCount(MapQuantity quantity);
// The legend text of a level ("10-29", "20-29 DB", "**").
[[nodiscard]] std::string ShadeLevelText(MapQuantity quantity, int level);
// The band chart's colour scale index (1..6) that a level is drawn in.
[[nodiscard]] int ShadeScaleIndex(MapQuantity quantity, int level);
// "% DAYS", "SIGNAL, DB OVER 0.5 UV", "QUALITY", "READABLE % DAYS".
[[nodiscard]] std::string QuantityName(MapQuantity quantity);

// The title lines of a map at one hour: "COVERAGE FROM LONDON (IO91wm, 51.5N 0.1W), 14.2 MHZ (20M), SHORT PATH"
// (no locator when the name is one) and
// "21 JUN 2025 18 UTC, SUNSPOT NUMBER 105, SOLAR FLUX 150" ("18 UTC (NOW)" when `now`: the current hour).
[[nodiscard]] std::vector<std::string> CoverageTitle(const api::CoverageRequest& request, int hourUtc,
                                                     bool now = false);

// A receiver marked on a map: one of the station file's, or the target asked for, whose great-circle path from
// the transmitter (the way the map goes: short or long) is drawn.
struct MapReceiver {
  std::string name;
  float latitudeDeg = 0.0f;   // north positive
  float longitudeDeg = 0.0f;  // WEST positive
  bool withPath = false;
};

// The map of one hour on a terminal, `columns` wide (at least 80; the map takes columns/4 rows so that a
// character's cell is about square on the Earth), equirectangular: each character is the shading of the cell
// under it, land drawn over the sea, the transmitter as "X", cells in the skip zone marked, the day/night line,
// the receivers as "R" with their paths as "o", a legend under it. With `colour` every cell of the map has a
// 256-colour background and foreground of its own (ANSI escapes), so that it reads the same on a dark terminal
// as on a light one; without it the band chart's plain characters. Lines end in "\n". The hour that is
// `nowHourUtc` (today's current hour) is titled as now.
[[nodiscard]] std::string CoverageMapText(const api::CoverageMap& map, std::size_t hourIndex, MapQuantity quantity,
                                          std::size_t columns, bool colour,
                                          std::optional<int> nowHourUtc = std::nullopt,
                                          const std::vector<MapReceiver>& receivers = {});

// A place drawn over the map as a dot: a receiver that heard the transmitter, say.
struct MapDot {
  float latitudeDeg = 0.0f;   // north positive
  float longitudeDeg = 0.0f;  // WEST positive
  std::string fill;           // "#rrggbb"
  std::string tooltip;        // its title; may be empty
};

// What the dots of a map mean, for its legend: each fill with its label.
struct MapDotLegend {
  std::string heading;  // "HEARD, SNR DB:"
  std::vector<std::pair<std::string, std::string>> fills;
};

// The map of one hour as an SVG document: the cells shaded by `quantity` (those without a usable mode hatched),
// the coastlines, the night side veiled with the day/night line drawn at its edge and the grayline band at that
// hour, the receivers with their paths, the transmitter marked and named, a title with the inputs and a legend.
// Azimuthal maps add range rings every 5000 km and bearing ticks every 30 degrees. `dots` are drawn over
// everything, the transmitter's name included, but the receivers and the transmitter's mark (group "dots", each a
// circle of class "dot"), with their legend in a line of its own under the map's.
[[nodiscard]] std::string CoverageMapSvg(const api::CoverageMap& map, std::size_t hourIndex, MapQuantity quantity,
                                         MapProjection projection, std::optional<int> nowHourUtc = std::nullopt,
                                         const std::vector<MapDot>& dots = {}, const MapDotLegend& dotLegend = {},
                                         const std::vector<MapReceiver>& receivers = {});

// Whether a cell is drawn as having no usable mode: closed, or (when the shading is readable % days) open but
// readable on no day.
[[nodiscard]] bool ShowsNoUsableMode(MapQuantity quantity, const api::CoverageCell& cell);
// "NO USABLE MODE", or "NOT READABLE" when the shading is readable % days.
[[nodiscard]] std::string NoUsableModeText(MapQuantity quantity);

// The hour placeholders of an `--svg` file name: "%d", or "%" with a width of one or two digits (a leading 0
// pads with zeros) and "d", such as "%02d". Everything else in the name, other % signs included, is literal.
[[nodiscard]] std::size_t HourPlaceholderCount(const std::string& pattern);
// The name of one hour's file: the pattern with its (one) placeholder replaced by the hour.
[[nodiscard]] std::string HourFileName(const std::string& pattern, int hourUtc);

}  // namespace hopwise
