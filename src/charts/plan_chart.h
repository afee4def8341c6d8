#pragma once
// The plan of the operator's day: one strip per target, the best band of every hour of a window shaded by its
// % days, the hours of a possible grey-line opening, and the current hour marked. As text for a terminal (at most
// 79 columns, whatever the number of targets) and as an SVG document.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "charts/chart_levels.h"
#include "hopwise/hopwise.h"

namespace hopwise::charts {

// One hour of one target: every band's best mode and the band that does best.
struct PlanHour {
  api::Date date;
  int hourUtc = 0;
  std::array<api::PredictionRow, api::kBandCount> bands;  // in AmateurBands() order
  // The cells as the strips judge and shade them: the bands' own, or with a mode their readable % days.
  std::array<api::PredictionRow, api::kBandCount> shown;
  float mufMhz = 0.0f;
  float lufMhz = 0.0f;
  bool grayline = false;  // a possible grey-line opening overlaps the hour
  int bestBand = -1;      // index in AmateurBands(); -1 when no band has a usable mode
};

struct PlanTarget {
  api::Place receiver;
  std::string locator;  // six characters
  float distanceKm = 0.0f;
  std::vector<PlanHour> hours;  // the window's hours, the same for every target
};

struct Plan {
  api::ChartCaption caption;  // "JO01 TO 3 TARGETS, SHORT PATH" and the window with the solar activity
  std::vector<PlanTarget> targets;
  std::optional<std::size_t> nowColumn;  // the hour of the window that holds the current time
  std::string readableNote;              // with a mode: what the readable % days are of ("FT8, ..."); empty without
};

// The band that does best of an hour's cells: the highest % days, then the highest quality index, then the
// higher frequency; -1 when none shows values.
[[nodiscard]] int BestBandOf(const std::array<api::PredictionRow, api::kBandCount>& bands);

// A band's name as a cell shows it: "160", "80", ... "10".
[[nodiscard]] std::string PlanBandLabel(int band);

// The plan as text lines ending in "\n", at most kChartTextWidth columns. Per target a line naming it, a row of
// best bands (with `colour`, on 256-colour backgrounds of the % days shades), a row of their % days and, when
// the window holds any, a row of grey-line hours. With `local` a row of local hours follows the UTC hours.
[[nodiscard]] std::string PlanText(const Plan& plan, bool colour, const LocalHours* local = nullptr);

// The plan as an SVG document: one row of cells per target (id "cell-<target>-<column>", the band written in,
// shaded by its % days, its tooltip the band, mode and % days), grey-line hours underlined, the current hour
// framed (id "now-column") and a legend of the shades.
[[nodiscard]] std::string PlanSvg(const Plan& plan, const LocalHours* local = nullptr);

}  // namespace hopwise::charts
