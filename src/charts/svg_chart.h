#pragma once
// The charts as SVG 1.1 documents, written as text: the band chart (cells of % days with the quality stars, and
// the MUF and LUF curves under them) and the MUF chart (the hourly MUF and LUF curves).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_levels.h"
#include "hopwise/hopwise.h"

namespace hopwise::charts {

// Text made safe for XML character data and attribute values: & < > " ' escaped; control characters other than
// tab and line ends, U+FFFE and U+FFFF, and bytes that are not UTF-8 each replaced by "?".
[[nodiscard]] std::string XmlText(std::string_view text);

// Fill colour ("#rrggbb") of a % days shading level (0..6, see DaysLevel).
[[nodiscard]] std::string_view DaysLevelFill(int level);
// Fill of a band chart cell of that level: the colour, or for level 0 (no usable mode) the hatching pattern
// "url(#no-mode)" that the chart defines, which no shade of % days resembles.
[[nodiscard]] std::string_view BandCellFill(int level);

// The band chart: a title from the caption, one cell per band and hour (id "cell-<band>-<hour>", shaded by the
// % days of the best mode, its stars written in, the whole cell as its tooltip), the hours of a possible
// grayline opening marked, a second panel with the MUF and LUF curves (ids "muf-curve" and "luf-curve") over a
// frequency axis in MHz with a labelled line at each amateur band, and a legend of the shades, the stars and
// the curves. With `local` the local hours are written under the UTC hours. With `readable` the cells hold
// readable % days, and the title, the legend and the tooltips say so. With `nowColumn` that column (the current
// hour) is framed (id "now-hour") and labelled NOW. With `heard` (one flag per cell, in the order of chart.cells)
// the cells flagged get a heavy frame (class "heard") and the legend a line for it, headed `heardText` ("HEARD:
// SPOTS IN THE LOG").
[[nodiscard]] std::string BandChartSvg(const api::BandChart& chart, const api::ChartCaption& caption,
                                       const LocalHours* local = nullptr, bool readable = false,
                                       std::optional<std::size_t> nowColumn = std::nullopt,
                                       const std::vector<bool>* heard = nullptr, std::string_view heardText = {});

// The hourly MUF and LUF of the path (hours 0..23) as two curves over labelled axes, UTC hours across and MHz up,
// with the grayline hours shaded and the amateur bands drawn as labelled lines. Values that are not finite leave
// a gap in their curve. With `nowHourUtc` (the current UTC time in hours, 0..24) a line marks it (id "now-line").
[[nodiscard]] std::string MufChartSvg(const api::HourlyMuf& table, const std::vector<bool>& graylineHour,
                                      const api::ChartCaption& caption, const LocalHours* local = nullptr,
                                      std::optional<float> nowHourUtc = std::nullopt);

}  // namespace hopwise::charts
