#pragma once
// The answer of `hopwise map` and of the web page's map: the terminal map of every hour, CSV with one row per
// cell and hour, or JSON with the inputs, the grid and every hour's cells. The cells are written one at a time, in
// order, by MapCellWriter, so that a large map's answer can be sent as it is written.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answers/answers.h"
#include "charts/coverage_map.h"
#include "hopwise/coverage.h"
#include "hopwise/operator_units.h"

namespace hopwise::answers {

struct MapAnswer {
  api::CoverageMap map;
  MapQuantity show = MapQuantity::kDays;
  std::vector<MapReceiver> receivers;  // marked on the terminal map and the pictures; not in the CSV or JSON
};

// The CSV or JSON of a map in three parts: the head (the CSV's header row; the JSON up to its first cell), every
// cell in grid order hour by hour (each with what separates it from the one before), and the tail.
class MapCellWriter {
 public:
  MapCellWriter(const MapAnswer& answer, Format format);  // kCsv or kJson
  // A writer of a map that is not held whole: its request, grid and shown quantity; Cell is not to be called.
  MapCellWriter(const api::CoverageRequest& request, const api::CoverageGrid& grid, MapQuantity show, Format format);

  [[nodiscard]] std::string Head() const;
  // The cell `cell` of the hour `hour` (indices into the map's hours and grid).
  [[nodiscard]] std::string Cell(std::size_t hour, std::size_t cell) const;
  // Appends to `out` the cell `cellIndex` (into the grid) of the hour `hourIndex` (into the hours, hourUtc).
  void Append(std::string& out, std::size_t hourIndex, int hourUtc, std::size_t cellIndex,
              const api::CoverageReceiver& receiver, const api::CoverageCell& cell) const;
  // Appends to `out` the cells of a band, one after the other.
  void AppendBand(std::string& out, const api::CoverageBand& band) const;
  [[nodiscard]] std::string Tail() const;

 private:
  const api::CoverageRequest& request_;
  const api::CoverageGrid& grid_;
  MapQuantity show_;
  Format format_;
  const api::CoverageMap* map_ = nullptr;
  bool noHours_;
  std::vector<api::SReading> readings_;  // of the whole-dB signals a map shows, made once
};

// The whole answer: text is the terminal map of every hour, `columns` wide, in colour when `colour`.
// The text titles the hour `nowHourUtc` (today's current hour) as now.
[[nodiscard]] std::string Write(const MapAnswer& answer, Format format, bool colour = false, std::size_t columns = 80,
                                std::optional<int> nowHourUtc = std::nullopt);

// The CSV or JSON answer of the map of `request`, the same text as Write gives of it, handed to `write` piece by
// piece (on the caller's thread) as the map is computed, its bands formatted on the map's `threads`; never held
// whole. A request the map refuses is refused before the first piece.
void StreamMap(const api::CoverageRequest& request, MapQuantity show, Format format, int threads,
               const std::function<void(std::string_view)>& write);
// The same, with the stream's settings: its threads (or a pool of them) and what to do once the map is accepted.
void StreamMap(const api::CoverageRequest& request, MapQuantity show, Format format,
               const api::CoverageStreamSettings& settings, const std::function<void(std::string_view)>& write);

}  // namespace hopwise::answers
