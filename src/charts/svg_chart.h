#pragma once
// The charts as SVG 1.1 documents, written as text: the band chart (cells of % days with the quality stars, and
// the MUF and LUF curves under them) and the MUF chart (the hourly MUF and LUF curves).
#include <string>
#include <string_view>
#include <vector>

#include "app/band_chart.h"
#include "report/records.h"

namespace hopwise {

// Text made safe for XML character data and attribute values: & < > " ' escaped, control characters other than
// tab and line ends and bytes that are not UTF-8 each replaced by "?".
[[nodiscard]] std::string XmlText(std::string_view text);

// Fill colour ("#rrggbb") of a % days shading level (0..6, see DaysLevel).
[[nodiscard]] std::string_view DaysLevelFill(int level);

// The band chart: a title from the caption, one cell per band and hour (id "cell-<band>-<hour>", shaded by the
// % days of the best mode, its stars written in), the hours of a possible grayline opening marked, and a second
// panel with the MUF and LUF curves (ids "muf-curve" and "luf-curve") over a frequency axis in MHz.
[[nodiscard]] std::string BandChartSvg(const BandChart& chart, const ChartCaption& caption);

// The hourly MUF and LUF of the path (hours 0..23) as two curves over labelled axes, UTC hours across and MHz up,
// with the grayline hours shaded. Values that are not finite leave a gap in their curve.
[[nodiscard]] std::string MufChartSvg(const HourlyMufTable& table, const std::vector<bool>& graylineHour,
                                      const ChartCaption& caption);

}  // namespace hopwise
