#pragma once
// The band chart: the best ray-tracing mode of every HF amateur band at each whole UTC hour of one path and date,
// with the MUF and LUF of the path per hour and the hours of a possible grayline opening.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hopwise/bounds.h"
#include "report/records.h"
#include "setup/path_setup.h"
#include "setup/work_threads.h"

namespace hopwise {

// The amateur bands, each with the frequency that stands for it.
using api::kAmateurBands;
using api::kBandCount;

// What to chart beyond the set-up path: the station of every band (in kAmateurBands order), the hours shown as
// columns (whole hours 0..23, in order) and the operator's maximum elevation (0 = automatic).
struct BandChartRequest {
  std::array<StationSetup, kBandCount> stations;
  std::vector<int> hoursUtc;
  float maxAngleDeg = 0.0f;
};

// One band at one hour: the step's best mode as the results table holds it.
struct BandCell {
  ModeResult best;
  bool usable = false;   // days above 0 and a signal of -10 dB or more (what a results row shows values for)
  int daysPercent = 0;   // 0 when not usable
  int qualityIndex = 0;  // 0 when not usable
  std::string stars;     // empty when not usable
};

struct BandChart {
  std::vector<int> hoursUtc;       // the columns
  std::vector<BandCell> cells;     // band by band, each band's hours in column order
  std::vector<float> mufMhz;       // per column, the hourly MUF table's entry
  std::vector<float> lufMhz;       // per column
  std::vector<bool> graylineHour;  // per column: a possible grayline opening overlaps the hour

  [[nodiscard]] const BandCell& Cell(std::size_t band, std::size_t column) const {
    return cells[band * hoursUtc.size() + column];
  }
};

// The two caption lines of a chart (the library's ChartCaption): the path ("VICTORIA TO LONDON, SHORT PATH, 7622
// KM") and the date with the solar activity ("21 JUN 1990, SUNSPOT NUMBER 105, SOLAR FLUX 150"), names as given.
using api::ChartCaption;
[[nodiscard]] ChartCaption ChartCaptionOf(const PathSetup& setUp);

// The request of a chart with the stations the frequencies imply (DefaultStation) and all hours 0..23.
[[nodiscard]] BandChartRequest DefaultBandChartRequest();

// The hours from startHour to endHour (whole hours 0..23); an end below the start runs across midnight.
[[nodiscard]] std::vector<int> ChartHours(int startHour, int endHour);

// The chart of the set-up path (SetUpPath): every (band, hour) cell is a best-mode ray-tracing run of that one
// hour with the band's station, exactly as a prediction of that hour would make it; the MUF and LUF are those of
// the hourly MUF table. The cells are computed hour by hour (all bands of an hour share one set of layers) on
// `threadCount` threads (1 = on the caller's thread; kThreadsFromWork = as many as the work is worth, see
// ThreadsForWork), each with its own engine state and written by index, so the chart does not depend on the thread
// count.
[[nodiscard]] BandChart ComputeBandChart(const PathSetup& setUp, const BandChartRequest& request, int threadCount);

}  // namespace hopwise
