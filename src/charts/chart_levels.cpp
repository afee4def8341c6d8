/*
 * Turns % days into a shading level and a level into the range text of the legends, both from one
 * table of lower bounds, so that changing a bound changes shades and legends together.
 */
#include "charts/chart_levels.h"

#include <algorithm>

namespace hopwise::charts {

int DaysLevel(const api::PredictionRow& cell) {
  if (!cell.showsValues) return 0;
  int level = 0;
  for (const int lowest : kDaysLevelLowestPercent) {
    // Counting the bounds reached gives the level: 35 % reaches 0, 10 and 30, hence level 3.
    if (cell.daysPercent >= lowest) ++level;
  }
  // A row that shows values gets at least level 1, since 0 is kept for no usable mode.
  return std::max(level, 1);
}

std::string DaysLevelRange(int level) {
  const auto index = static_cast<std::size_t>(std::clamp(level, 1, kDaysLevels - 1) - 1);
  const int lowest = kDaysLevelLowestPercent[index];
  // A range ends one below the next bound, so level 2 gives 10-29; the last level has no next
  // bound and ends at 100.
  const int highest = index + 1 < kDaysLevelLowestPercent.size() ? kDaysLevelLowestPercent[index + 1] - 1 : 100;
  return std::to_string(lowest) + "-" + std::to_string(highest);
}

}  // namespace hopwise::charts
