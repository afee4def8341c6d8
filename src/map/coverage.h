#pragma once
// The coverage map: from one transmitter, the best ray-tracing mode at every receiver of a world grid for one
// frequency and each hour asked for, and its renderings (a terminal map, an SVG picture).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geo/coordinates.h"
#include "hopwise/hopwise.h"
#include "map/map_geometry.h"

namespace hopwise {

// Whole UTC hours a map covers at most (one day).
inline constexpr std::size_t kMostMapHours = 24;

struct CoverageRequest {
  api::Place transmitter{"TRANSMITTER", 0.0f, 0.0f};  // north and west positive
  api::Date date;
  api::PathDirection direction = api::PathDirection::kShort;
  api::SolarActivity solar = api::SolarActivity::FromFlux(150.0f);
  api::Station station = api::DefaultStation(14.2f);  // its frequency is the map's
  std::string bandName;                               // "20M" when the frequency was given as a band, else empty
  float maxAngleDeg = 0.0f;                           // 0 = automatic
  std::vector<int> hoursUtc{12};                      // whole hours 0..23, in the order asked for
  double gridStepDeg = kDefaultMapStepDeg;
};

// What a receiver's cell holds at one hour.
enum class CellReach : std::uint8_t {
  kClosed,          // no usable mode
  kOpen,            // a usable best mode (days above 0 and a signal of -10 dB or more)
  kInsideFirstHop,  // no usable mode, and nearer than a first hop reaches on its bearing (the skip zone; on
                    // the short path only)
};

struct CoverageCell {
  CellReach reach = CellReach::kClosed;
  std::string mode;  // the best mode's label ("2F", "1E1F"), blank-trimmed; empty unless open
  float elevationDeg = 0.0f;
  float days = 0.0f;  // of a 30-day month on which the mode is open
  int daysPercent = 0;
  float signalDb = 0.0f;  // dB over 0.5 microvolt
  int qualityIndex = 0;
  std::string qualityStars;  // as the results table shows them
};

// A receiver: the centre of a grid cell, with the path to it from the transmitter.
struct CoverageReceiver {
  GeoPoint position;
  float distanceKm = 0.0f;  // of the path mapped (long path: 40074 minus the short one)
  float bearingDeg = 0.0f;  // at the transmitter, 0..360
};

struct CoverageHour {
  int hourUtc = 0;
  std::vector<CoverageCell> cells;  // in grid order (rows from the north, columns from 180 W)
};

struct CoverageMap {
  CoverageRequest request;
  MapGrid grid;
  std::vector<CoverageReceiver> receivers;  // in grid order
  std::vector<CoverageHour> hours;          // in the order of request.hoursUtc
};

// What the shading shows.
enum class MapQuantity { kDays, kSignal, kQuality };

// Shading levels 1..ShadeLevelCount(q) of an open cell (0 for a cell that is not open). Days: the band chart's
// levels; signal: below 0, 0-9, 10-19, 20-29, 30-39 and 40 dB or more over 0.5 uV (S9 and above); quality: the
// index 0-9, 10-19, 20-29, 30-39 and 40 or more (no star to four stars).
[[nodiscard]] int ShadeLevel(MapQuantity quantity, const CoverageCell& cell);
[[nodiscard]] int ShadeLevelCount(MapQuantity quantity);
// The legend text of a level ("10-29", "20-29 DB", "**").
[[nodiscard]] std::string ShadeLevelText(MapQuantity quantity, int level);
// The band chart's colour scale index (1..6) that a level is drawn in.
[[nodiscard]] int ShadeScaleIndex(MapQuantity quantity, int level);
// "% DAYS", "SIGNAL, DB OVER 0.5 UV", "QUALITY".
[[nodiscard]] std::string QuantityName(MapQuantity quantity);

// The title lines of a map at one hour: "COVERAGE FROM LONDON (IO91wm, 51.5N 0.1W), 14.2 MHZ (20M), SHORT PATH"
// (no locator when the name is one) and
// "21 JUN 2025 18 UTC, SUNSPOT NUMBER 105, SOLAR FLUX 150".
[[nodiscard]] std::vector<std::string> CoverageTitle(const CoverageRequest& request, int hourUtc);

// The map of one hour on a terminal, `columns` wide (at least 80; the map takes columns/4 rows so that a
// character's cell is about square on the Earth), equirectangular: each character is the shading of the cell
// under it, land drawn over the sea, the transmitter as "X", cells in the skip zone marked, a legend under it.
// With `colour` the shading is a 256-colour background (ANSI escapes); without it the band chart's plain
// characters. Lines end in "\n".
[[nodiscard]] std::string CoverageMapText(const CoverageMap& map, std::size_t hourIndex, MapQuantity quantity,
                                          std::size_t columns, bool colour);

// The map of one hour as an SVG document: the cells shaded by `quantity`, the coastlines, the night side with the
// day/night line and the grayline band at that hour, the transmitter marked and named, a title with the inputs
// and a legend. Azimuthal maps add range rings every 5000 km and bearing ticks every 30 degrees.
[[nodiscard]] std::string CoverageMapSvg(const CoverageMap& map, std::size_t hourIndex, MapQuantity quantity,
                                         MapProjection projection);

// The hour placeholders of an `--svg` file name: "%d", or "%" with a width of one or two digits (a leading 0
// pads with zeros) and "d", such as "%02d". Everything else in the name, other % signs included, is literal.
[[nodiscard]] std::size_t HourPlaceholderCount(const std::string& pattern);
// The name of one hour's file: the pattern with its (one) placeholder replaced by the hour.
[[nodiscard]] std::string HourFileName(const std::string& pattern, int hourUtc);

// The map of the request: every receiver of the grid gets, for every hour asked for, the one-hour best-mode
// ray-tracing prediction at the request's frequency and station exactly as a prediction of that receiver and
// hour gives it (through the library). Cells are computed on `threadCount` threads (1 = on the caller's thread;
// api::kThreadsFromWork = as many as the work is worth), each receiver by one thread and written by index, so the
// map does not depend on the thread count. Throws api::InvalidInput, with a sentence a user can read, for a grid
// step that MapGridOfStep refuses, hours outside 0..23 and a transmitter, date or station the library refuses.
[[nodiscard]] CoverageMap ComputeCoverageMap(const CoverageRequest& request, int threadCount);

// Marks the cells of one hour that are not open and lie nearer the transmitter than the first hop of every open
// cell's mode on their bearing reaches (in sectors of 5 degrees; an open cell's first hop is its distance over the
// hops of its mode) as inside the first hop; the others that are not open as closed.
void MarkSkipZone(const std::vector<CoverageReceiver>& receivers, std::vector<CoverageCell>& cells);

}  // namespace hopwise
