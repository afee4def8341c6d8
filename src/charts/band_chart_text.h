#pragma once
// The band chart on a terminal: a heat map of % days, bands down and UTC hours across, with the MUF, LUF and
// grayline rows and a legend, in at most 79 columns.
#include <string>

#include "charts/chart_levels.h"
#include "hopwise/hopwise.h"

namespace hopwise::charts {

// Widest line of the terminal chart: one less than the 80 columns, so that no terminal wraps a full line.
inline constexpr std::size_t kChartTextWidth = 79;

// The chart as text lines ending in "\n". With `colour` the cells are blocks of 256-colour background (ANSI
// escape sequences) for a terminal; without it a plain-character scale that prints and pipes cleanly. MUF and LUF
// are whole MHz (floor of x + 0.5; "HI" above 99, "--" when not a number). Caption lines longer than the width
// are cut. With `local` a row of local hours follows the UTC hours, and the legend names the zone.
// The terminal scale of the % days shading levels (0..6, see DaysLevel), shared with the coverage map: the plain
// character of a level (blank for 0) and its 256-colour background code (0 for level 0: no colour).
[[nodiscard]] char DaysLevelPlainCharacter(int level);
[[nodiscard]] int DaysLevelColourCode(int level);

// With `readable` the cells hold readable % days (the % days on which a mode's SNR is reached), and the title and
// the legend say so.
[[nodiscard]] std::string BandChartText(const api::BandChart& chart, const api::ChartCaption& caption, bool colour,
                                        const LocalHours* local = nullptr, bool readable = false);

}  // namespace hopwise::charts
