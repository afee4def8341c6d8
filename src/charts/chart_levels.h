#pragma once
// What the charts share: the shading levels of % days, the caption of a chart, and the local time shown under
// the UTC hours.
#include <array>
#include <string>
#include <vector>

#include "hopwise/hopwise.h"

namespace hopwise::charts {

// Shading levels of % days shared by the terminal and the SVG chart: 0 no usable mode, then 1 for 0-9 %, 2 for
// 10-29, 3 for 30-49, 4 for 50-69, 5 for 70-89 and 6 for 90-100 %.
inline constexpr int kDaysLevels = 7;
inline constexpr std::array<int, kDaysLevels - 1> kDaysLevelLowestPercent{0, 10, 30, 50, 70, 90};
[[nodiscard]] int DaysLevel(const api::PredictionRow& cell);
// "0-9", "10-29", ... "90-100" for levels 1..6.
[[nodiscard]] std::string DaysLevelRange(int level);

// The quality stars as the legends explain them: the lowest quality index of one to four stars.
inline constexpr std::array<int, 4> kLowestQualityOfStars{10, 20, 30, 40};

// The local time at the start of each UTC hour of a chart's columns, in a time zone.
struct LocalHours {
  std::string zoneName;            // "CET", "+0530", ...
  std::vector<std::string> hours;  // per column: the local hour ("17"), with minutes when not whole ("5:30")
};

}  // namespace hopwise::charts
