#pragma once
// The answer of `hopwise map` and of the web page's map: the terminal map of every hour, CSV with one row per
// cell and hour, or JSON with the inputs, the grid and every hour's cells. The cells are written one at a time, in
// order, by MapCellWriter, so that a large map's answer can be sent as it is written.
#include <cstddef>
#include <string>

#include "answers/answers.h"
#include "charts/coverage_map.h"
#include "hopwise/coverage.h"

namespace hopwise::answers {

struct MapAnswer {
  api::CoverageMap map;
  MapQuantity show = MapQuantity::kDays;
};

// The CSV or JSON of a map in three parts: the head (the CSV's header row; the JSON up to its first cell), every
// cell in grid order hour by hour (each with what separates it from the one before), and the tail.
class MapCellWriter {
 public:
  MapCellWriter(const MapAnswer& answer, Format format);  // kCsv or kJson

  [[nodiscard]] std::string Head() const;
  // The cell `cell` of the hour `hour` (indices into the map's hours and grid).
  [[nodiscard]] std::string Cell(std::size_t hour, std::size_t cell) const;
  [[nodiscard]] std::string Tail() const;

 private:
  const MapAnswer& answer_;
  Format format_;
};

// The whole answer: text is the terminal map of every hour, `columns` wide, in colour when `colour`.
[[nodiscard]] std::string Write(const MapAnswer& answer, Format format, bool colour = false, std::size_t columns = 80);

}  // namespace hopwise::answers
