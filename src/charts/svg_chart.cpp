/*
 * Draws two charts as complete SVG documents: the band chart, a grid of bands by UTC hour with MUF
 * and LUF curves below, and a chart of the curves alone. BandChartSvg and MufChartSvg first work
 * out the vertical layout, because Head must write the final size before anything else, and then
 * append the title, grid, curve panel and legend to one string. SVG paints in document order, so
 * the order of the appends decides what covers what. Both share CurvePanel and CurveLegend, and
 * each closes the svg element that Head leaves open. Nothing is kept between calls.
 */
#include "charts/svg_chart.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "charts/svg_elements.h"
#include "charts/utf8_text.h"
#include "hopwise/operator_units.h"

namespace hopwise::charts {
namespace {

// Layout of the band chart, in SVG user units (pixels).
constexpr int kLeftMargin = 96;  // band labels and the frequency axis
constexpr int kRightMargin = 24;
// Grid cells, hour labels, curve points and the marks of the current time are all placed from this
// one width, so a column of the grid stands exactly above the same hour in the curve panel.
constexpr int kColumnWidth = 34;
constexpr int kRowHeight = 24;
// Leaves room for the title lines, whose baselines are at 24, 44 and 62, and for the UTC hours of
// the band chart at 78. A further row up there needs a larger value.
constexpr int kGridTop = 84;
// BandChartSvg moves its grid down by this much and PanelFooter grows by it, both only when local
// hours are passed. HourLabels uses it as the distance between the two baselines.
constexpr int kLocalRowHeight = 14;  // the row of local hours under the UTC hours
constexpr int kGraylineRowHeight = 10;
constexpr int kPanelHeight = 200;
constexpr int kLegendWidth = 760;  // the title and legend need this much whatever the number of hours
constexpr int kLegendLine = 20;
constexpr int kHoursPerDay = 24;

// Frequency axis: at least up to this (the 10 m band sits at 28.5 MHz), rounded up to whole grid steps.
constexpr float kLowestAxisTopMhz = 30.0f;
// ... and at most the MUF table's cap; anything above is drawn at the top edge.
constexpr float kHighestAxisTopMhz = 100.0f;
// Steps of 5 MHz up to an axis of 50 and of 10 MHz up to 100 mean at most ten steps, so in a panel
// 200 high the grid lines are never closer than 20.
constexpr float kFineGridMhz = 5.0f;
constexpr float kCoarseGridMhz = 10.0f;
constexpr float kFineGridUpToMhz = 50.0f;

constexpr const char* kFont = "sans-serif";
constexpr const char* kMufColour = "#c0392b";
constexpr const char* kLufColour = "#1f5fa8";
constexpr const char* kGraylineColour = "#7f7f7f";
constexpr const char* kHeardColour = "#c0143c";  // the frame of a cell whose band and hour had spots
constexpr const char* kBandLineColour = "#8a6d3b";
constexpr const char* kLocalColour = "#666666";
constexpr const char* kNowColour = "#d00000";

// The levels of % days run from a clear yellow to dark green; level 0 (no usable mode) is a pale grey, and in the
// band chart hatched grey on white, which no shade of % days resembles.
constexpr const char* kNoModeFill = "url(#no-mode)";
// One colour for each level, the lowest first. If kDaysLevels grows, colours must be added here
// too: entries left out would be null pointers, which DaysLevelFill would turn into a string_view.
constexpr std::array<const char*, kDaysLevels> kLevelFills{"#f2f2f2", "#fff176", "#d9f0a3", "#addd8e",
                                                           "#78c679", "#31a354", "#006837"};
// Levels from which the stars are written in white for contrast.
constexpr int kFirstDarkLevel = 5;

using svg::Num;
std::string Num(float value) { return svg::Num(static_cast<double>(value)); }

// The chart lays itself out in float; the element writers take double, which holds every float exactly.
std::string Rect(float x, float y, float width, float height, std::string_view fill, std::string_view extra = "") {
  return svg::Rect(static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                   static_cast<double>(height), fill, extra);
}
std::string Line(float x1, float y1, float x2, float y2, std::string_view stroke, std::string_view extra = "") {
  return svg::Line(static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2),
                   stroke, extra);
}

// Positions reckoned in int come through this overload and are written as whole digits, while
// float and double values go to svg::Num.
std::string Num(int value) { return std::to_string(value); }

// The shortest text of a frequency ("1.85", "14.2", "28.5").
std::string Mhz(float value) {
  char buffer[32];
  // The value is passed as a float on purpose: the shortest text that gives back the float 14.2 is
  // "14.2", whereas the same value widened to double would need many more digits. The buffer is
  // ample for any float, so no error check follows, and to_chars writes no terminating zero, so
  // the length comes from result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The document head: XML declaration, doctype, the svg element with a white background and the hatching of
// cells without a usable mode.
std::string Head(int width, int height) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
  // The viewBox equals the width and height, so one user unit is one pixel at the natural size.
  // The element stays open here, and the caller must end the document with its closing tag.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" baseProfile=\"full\" width=\"" + Num(width) +
         "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\" font-family=\"" +
         kFont + "\">\n";
  // Every document defines this pattern, since kNoModeFill refers to it by the id "no-mode".
  // Renaming one without the other would leave the cells without a usable mode unhatched.
  out +=
      "<defs><pattern id=\"no-mode\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><rect x=\"0\" y=\"0\" width=\"6\" height=\"6\" fill=\"#ffffff\"/>"
      "<rect x=\"0\" y=\"0\" width=\"2\" height=\"6\" fill=\"#c8c8c8\"/></pattern></defs>\n";
  // This has to come before all other shapes, or it would paint over them.
  out += "<rect x=\"0\" y=\"0\" width=\"" + Num(width) + "\" height=\"" + Num(height) + "\" fill=\"#ffffff\"/>\n";
  return out;
}

// Writes one text element with its baseline at y. The default anchor "start" is also SVG's own, so
// it is left out of the attributes. The extra text goes into the attributes as it stands and must
// already be well-formed, such as fill="#444444".
std::string Text(float x, float y, std::string_view text, int size, std::string_view anchor = "start",
                 std::string_view extra = "") {
  std::string attributes = " font-size=\"" + Num(size) + "\"";
  if (anchor != "start") attributes += " text-anchor=\"" + std::string(anchor) + "\"";
  if (!extra.empty()) attributes += " " + std::string(extra);
  return svg::TextElement(static_cast<double>(x), static_cast<double>(y), attributes, text);
}

std::string Title(const api::ChartCaption& caption, std::string_view heading, std::string_view subtitle) {
  std::string out;
  out += Text(16.0f, 24.0f, std::string(heading) + ": " + caption.pathLine, 16, "start", "font-weight=\"bold\"");
  out += Text(16.0f, 44.0f, caption.dateLine, 12);
  out += Text(16.0f, 62.0f, subtitle, 11, "start", "fill=\"#444444\"");
  return out;
}

// The middle of a column: with the left edge at 96, column 0 gives 96 + 17 = 113 and column 17
// gives 96 + 578 + 17 = 691.
float ColumnCentre(int left, int column) {
  return static_cast<float>(left + column * kColumnWidth) + static_cast<float>(kColumnWidth) / 2.0f;
}

// The hour labels of the columns at baseline y, and under them the local hours when there are some.
std::string HourLabels(int left, float y, const std::vector<int>& hours, const LocalHours* local) {
  std::string out;
  for (std::size_t c = 0; c < hours.size(); ++c) {
    const float x = ColumnCentre(left, static_cast<int>(c));
    out += Text(x, y, Num(hours[c]), 11, "middle");
    // The list of local hours may be shorter than that of UTC hours; the remaining columns then
    // show the UTC hour alone.
    if (local != nullptr && c < local->hours.size()) {
      out += Text(x, y + static_cast<float>(kLocalRowHeight), local->hours[c], 10, "middle",
                  std::string("fill=\"") + kLocalColour + "\" class=\"local-hour\"");
    }
  }
  return out;
}

// Top of the frequency axis (MHz): the highest finite value within kLowestAxisTopMhz..kHighestAxisTopMhz, rounded
// up to a whole grid step.
float AxisTopMhz(const std::vector<float>& first, const std::vector<float>& second, float& gridMhz) {
  // Starting from the lowest top makes the axis reach 30 MHz even when both curves are empty or
  // hold no finite value.
  float highest = kLowestAxisTopMhz;
  for (const std::vector<float>* values : {&first, &second}) {
    for (const float v : *values) {
      if (std::isfinite(v)) highest = std::max(highest, v);
    }
  }
  highest = std::min(highest, kHighestAxisTopMhz);
  // The step is chosen from the capped value, before rounding. A highest value of 31.2 MHz takes
  // steps of 5 and gives ceil(6.24) * 5 = 35; one of 52 takes steps of 10 and gives 60; 140 is
  // capped to 100 and stays there. The caller receives the step through gridMhz and must draw its
  // grid with it, so that the last line meets the top.
  gridMhz = highest > kFineGridUpToMhz ? kCoarseGridMhz : kFineGridMhz;
  return std::ceil(highest / gridMhz) * gridMhz;
}

// How far the curve panel reaches below its frame: the hour labels, the local hours and the axis title.
int PanelFooter(const LocalHours* local) { return 36 + (local != nullptr ? kLocalRowHeight : 0); }

// The curve panel: grayline shading, the grid and axis labels, the band lines, and the MUF and LUF curves.
// Column c of the hours spans x = left + c * kColumnWidth; the curves pass through the column centres.
std::string CurvePanel(int left, int top, const std::vector<int>& hours, const std::vector<float>& muf,
                       const std::vector<float>& luf, const std::vector<bool>& grayline, const LocalHours* local) {
  std::string out;
  const int columns = static_cast<int>(hours.size());
  const int width = columns * kColumnWidth;
  const int bottom = top + kPanelHeight;
  float gridMhz = kFineGridMhz;
  // Sets gridMhz as well, so it must run before the grid loop. The result is at least 30, which
  // keeps the division in yOf valid.
  const float axisTop = AxisTopMhz(muf, luf, gridMhz);
  // Turns MHz into a y position, which in SVG grows downwards. With the axis top at 30 and the
  // panel 200 high, 15 MHz lies 100 above the bottom. Values beyond the axis stay on its edge
  // instead of leaving the frame.
  const auto yOf = [&](float mhz) {
    return static_cast<float>(bottom) - std::clamp(mhz, 0.0f, axisTop) / axisTop * static_cast<float>(kPanelHeight);
  };
  out += "<g id=\"curve-panel\">\n";
  // The white panel comes first, then the grayline shading, the grid, the bands and finally the
  // curves, so that the curves stay visible over everything else.
  out += Rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
              static_cast<float>(kPanelHeight), "#ffffff", "stroke=\"#999999\"");
  for (int c = 0; c < columns; ++c) {
    // A grayline list shorter than the hours is accepted: columns beyond its end are simply not
    // shaded.
    if (static_cast<std::size_t>(c) < grayline.size() && grayline[static_cast<std::size_t>(c)]) {
      out +=
          Rect(static_cast<float>(left + c * kColumnWidth), static_cast<float>(top), static_cast<float>(kColumnWidth),
               static_cast<float>(kPanelHeight), kGraylineColour, "fill-opacity=\"0.18\" class=\"grayline-hour\"");
    }
  }
  // Both steps are whole numbers that a float adds up exactly, so the loop does reach axisTop and
  // labels it. Lines at 0 and at the top are left out because the frame already runs there.
  for (float mhz = 0.0f; mhz <= axisTop; mhz += gridMhz) {
    const float y = yOf(mhz);
    if (mhz > 0.0f && mhz < axisTop) {
      out += Line(static_cast<float>(left), y, static_cast<float>(left + width), y, "#dddddd");
    }
    out += Text(static_cast<float>(left - 6), y + 4.0f, Num(mhz), 11, "end");
  }
  // The amateur bands, labelled alternately at the right and the left end so that neighbours do not collide.
  const auto& bands = api::AmateurBands();
  for (std::size_t band = 0; band < bands.size(); ++band) {
    // A band above the axis is skipped, since yOf would otherwise put its line on the top edge, at
    // a wrong frequency.
    if (bands[band].frequencyMhz > axisTop) continue;
    const float y = yOf(bands[band].frequencyMhz);
    const std::string name(bands[band].name);
    out += Line(static_cast<float>(left), y, static_cast<float>(left + width), y, kBandLineColour,
                "stroke-width=\"0.8\" stroke-dasharray=\"4 3\" stroke-opacity=\"0.7\" class=\"band-line\" id=\"band-" +
                    name + "\"");
    const bool right = band % 2 == 0;
    out += Text(right ? static_cast<float>(left + width - 3) : static_cast<float>(left + 3), y - 2.0f, name, 8,
                right ? "end" : "start", std::string("fill=\"") + kBandLineColour + "\" class=\"band-label\"");
  }
  out += HourLabels(left, static_cast<float>(bottom + 16), hours, local);
  const std::string axisTitle =
      local != nullptr ? "UTC HOUR, LOCAL TIME (" + local->zoneName + ") UNDER IT" : std::string("UTC HOUR");
  out += Text(static_cast<float>(left) + static_cast<float>(width) / 2.0f,
              static_cast<float>(bottom + PanelFooter(local)), axisTitle, 12, "middle");
  const float axisMiddle = static_cast<float>(top) + static_cast<float>(kPanelHeight) / 2.0f;
  out +=
      Text(20.0f, axisMiddle, "FREQUENCY, MHZ", 12, "middle", "transform=\"rotate(-90 20 " + Num(axisMiddle) + ")\"");
  // Builds one polyline through the column centres. Values that are not finite add no point,
  // because std::clamp lets a NaN through and it would end up in the coordinates; the line then
  // runs straight between the neighbouring hours. Values shorter than the hours end the curve
  // early.
  const auto curve = [&](const std::vector<float>& values, std::string_view id, std::string_view colour) {
    std::string points;
    for (int c = 0; c < columns && static_cast<std::size_t>(c) < values.size(); ++c) {
      const float v = values[static_cast<std::size_t>(c)];
      if (!std::isfinite(v)) continue;
      if (!points.empty()) points += " ";
      points += Num(ColumnCentre(left, c)) + "," + Num(yOf(v));
    }
    return "<polyline id=\"" + std::string(id) + "\" class=\"curve\" points=\"" + points +
           "\" fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
  };
  out += curve(muf, "muf-curve", kMufColour);
  out += curve(luf, "luf-curve", kLufColour);
  out += "</g>\n";
  return out;
}

// The line samples of the two curves, the band lines and the grayline swatch, from x on the baseline y.
std::string CurveLegend(float x, float y) {
  std::string out;
  out += Line(x, y - 4.0f, x + 24.0f, y - 4.0f, kMufColour, "stroke-width=\"2\"");
  out += Text(x + 30.0f, y, "MUF", 11);
  out += Line(x + 70.0f, y - 4.0f, x + 94.0f, y - 4.0f, kLufColour, "stroke-width=\"2\"");
  out += Text(x + 100.0f, y, "LUF", 11);
  out += Line(x + 140.0f, y - 4.0f, x + 164.0f, y - 4.0f, kBandLineColour, "stroke-dasharray=\"4 3\"");
  out += Text(x + 170.0f, y, "AMATEUR BAND", 11);
  out += Rect(x + 270.0f, y - 10.0f, 14.0f, 12.0f, kGraylineColour, "fill-opacity=\"0.35\"");
  out += Text(x + 290.0f, y, "HOURS OF A POSSIBLE GRAYLINE OPENING", 11);
  return out;
}

// "20M 17 UTC: 2F2, 95 % DAYS, 34 DB (S8), QUALITY 32 ***" or "... NO USABLE MODE".
std::string CellTip(std::string_view band, int hour, const api::PredictionRow& cell, bool readable) {
  std::string tip = std::string(band) + " " + Num(hour) + " UTC: ";
  if (!cell.showsValues) return tip + (readable ? "NOT READABLE" : "NO USABLE MODE");
  // Rounds halves upwards, so 33.5 becomes 34 and -2.5 becomes -2. The S reading is taken from the
  // rounded figure, so it always belongs to the decibels printed beside it.
  const float signal = std::floor(cell.signalDb + 0.5f);
  tip += cell.mode + ", " + Num(cell.daysPercent) + (readable ? " % DAYS READABLE, " : " % DAYS, ") + Num(signal) +
         " DB (" + api::SReadingOf(signal).text + "), QUALITY " + Num(cell.qualityIndex);
  if (!cell.qualityStars.empty()) tip += " " + cell.qualityStars;
  return tip;
}

}  // namespace

// Makes raw text fit for XML content and quoted attributes. It must be applied once only: a second
// pass would turn "&amp;" into "&amp;amp;". Input that XML cannot carry becomes "?" rather than
// being dropped, so damage remains visible.
std::string XmlText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t length = Utf8SequenceLength(text, i);
    // No valid sequence starts here. Only this one byte is replaced and the scan resumes at the
    // next, so intact text after a stray byte survives.
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (length > 1) {
      // U+FFFE and U+FFFF are UTF-8 but no characters of XML: one "?" each.
      const bool nonCharacter = length == 3 && text.substr(i, 2) == "\xEF\xBF" &&
                                (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
      if (nonCharacter) {
        out += '?';
      } else {
        out.append(text.substr(i, length));
      }
      i += length;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows. DEL would be allowed, but is replaced as well.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
          out += '?';
        } else {
          out += c;
        }
    }
    ++i;
  }
  return out;
}

// Levels outside the table take the nearest end, so any int is a valid argument. Level 0 gives the
// plain pale grey here, while BandCellFill gives the hatching for it.
std::string_view DaysLevelFill(int level) {
  return kLevelFills[static_cast<std::size_t>(std::clamp(level, 0, kDaysLevels - 1))];
}

std::string_view BandCellFill(int level) { return level <= 0 ? std::string_view(kNoModeFill) : DaysLevelFill(level); }

std::string BandChartSvg(const api::BandChart& chart, const api::ChartCaption& caption, const LocalHours* local,
                         bool readable, std::optional<std::size_t> nowColumn, const std::vector<bool>* heard,
                         std::string_view heardText) {
  // The heard flags count only when there is one for each cell. A null pointer or a list of
  // another size draws no frames and no legend line for them, and the document is not made taller.
  const bool marked = heard != nullptr && heard->size() == chart.cells.size();
  const auto& bands = api::AmateurBands();
  const int columns = static_cast<int>(chart.hoursUtc.size());
  const int gridWidth = columns * kColumnWidth;
  // A full day needs 96 + 24 * 34 + 24 = 936. A window of 6 hours would need only 324, so there
  // the legend decides and the width is 760.
  const int width = std::max(kLeftMargin + gridWidth + kRightMargin, kLegendWidth);
  const int gridTop = kGridTop + (local != nullptr ? kLocalRowHeight : 0);
  const int gridBottom = gridTop + static_cast<int>(bands.size()) * kRowHeight;
  const int graylineTop = gridBottom + 6;
  // The 24 between the grayline strip and the panel hold the word "NOW", whose baseline is 30
  // below the grid.
  const int panelTop = graylineTop + kGraylineRowHeight + 24;
  const int legendTop = panelTop + kPanelHeight + PanelFooter(local) + 24;
  // The legend has three lines, or four with heard marks. The first baseline is legendTop itself,
  // so only two or three line steps are added, and the last 20 are the bottom margin.
  const int height = legendTop + (marked ? 3 : 2) * kLegendLine + 20;

  std::string out = Head(width, height);
  out +=
      Title(caption, "BAND CHART",
            readable ? "BEST MODE OF EACH BAND BY UTC HOUR: SHADE = READABLE % DAYS, STARS = QUALITY INDEX; BELOW, "
                       "MUF AND LUF"
                     : "BEST MODE OF EACH BAND BY UTC HOUR: SHADE = % DAYS, STARS = QUALITY INDEX; BELOW, MUF AND LUF");

  out += "<g id=\"band-grid\">\n";
  out += HourLabels(kLeftMargin, static_cast<float>(kGridTop - 6), chart.hoursUtc, local);
  for (std::size_t band = 0; band < bands.size(); ++band) {
    const int y = gridTop + static_cast<int>(band) * kRowHeight;
    const std::string name(bands[band].name);
    out += Text(static_cast<float>(kLeftMargin - 8), static_cast<float>(y + 16),
                name + "  " + Mhz(bands[band].frequencyMhz), 11, "end");
    for (int c = 0; c < columns; ++c) {
      const api::PredictionRow& cell = chart.Cell(band, static_cast<std::size_t>(c));
      const int hour = chart.hoursUtc[static_cast<std::size_t>(c)];
      const int level = DaysLevel(cell);
      const int x = kLeftMargin + c * kColumnWidth;
      // Written out by hand because the rect needs a title child, which viewers show as its
      // tooltip. The id joins band and UTC hour, as in "cell-20M-17". Being inset by 1 on each
      // side leaves a gap of 2 between neighbouring cells.
      out += "<rect id=\"cell-" + name + "-" + Num(hour) + "\" class=\"cell\" x=\"" + Num(x + 1) + "\" y=\"" +
             Num(y + 1) + "\" width=\"" + Num(kColumnWidth - 2) + "\" height=\"" + Num(kRowHeight - 2) + "\" fill=\"" +
             std::string(BandCellFill(level)) + "\"><title>" + XmlText(CellTip(name, hour, cell, readable)) +
             "</title></rect>\n";
      if (cell.showsValues && !cell.qualityStars.empty()) {
        out += Text(ColumnCentre(kLeftMargin, c), static_cast<float>(y + 17), cell.qualityStars, 12, "middle",
                    level >= kFirstDarkLevel ? "fill=\"#ffffff\" class=\"stars\"" : "fill=\"#222222\" class=\"stars\"");
      }
    }
  }
  // A second pass after all cells, so that no fill or stars cover a frame. The flags run band by
  // band: with 24 columns, column 5 of the third band is entry 2 * 24 + 5 = 53. The frame lies 2
  // inside the column, so its stroke of 2.5 stays clear of the next one.
  if (marked) {
    for (std::size_t band = 0; band < bands.size(); ++band) {
      for (int c = 0; c < columns; ++c) {
        if (!(*heard)[band * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)]) continue;
        out += Rect(static_cast<float>(kLeftMargin + c * kColumnWidth + 2),
                    static_cast<float>(gridTop + static_cast<int>(band) * kRowHeight + 2),
                    static_cast<float>(kColumnWidth - 4), static_cast<float>(kRowHeight - 4), "none",
                    "class=\"heard\" stroke=\"" + std::string(kHeardColour) + "\" stroke-width=\"2.5\"");
      }
    }
  }
  out += "</g>\n";

  // The grayline hours: a strip under the grid, and the shading of the curve panel.
  out += Text(static_cast<float>(kLeftMargin - 8), static_cast<float>(graylineTop + 9), "GRAYLINE", 9, "end");
  for (int c = 0; c < columns; ++c) {
    if (chart.graylineHour[static_cast<std::size_t>(c)]) {
      out += Rect(static_cast<float>(kLeftMargin + c * kColumnWidth + 1), static_cast<float>(graylineTop),
                  static_cast<float>(kColumnWidth - 2), static_cast<float>(kGraylineRowHeight), kGraylineColour,
                  "class=\"grayline-mark\"");
    }
  }
  out += CurvePanel(kLeftMargin, panelTop, chart.hoursUtc, chart.mufMhz, chart.lufMhz, chart.graylineHour, local);
  // A column outside the window draws no mark at all. The mark follows the grid and the panel so
  // that it lies on top of both, and in the panel it stands at the column's centre, where the
  // curves have their point for that hour.
  if (nowColumn && *nowColumn < chart.hoursUtc.size()) {
    const float x = static_cast<float>(kLeftMargin + static_cast<int>(*nowColumn) * kColumnWidth);
    out += Rect(x - 1.0f, static_cast<float>(gridTop) - 1.0f, static_cast<float>(kColumnWidth) + 2.0f,
                static_cast<float>(gridBottom - gridTop) + 2.0f, "none",
                std::string("id=\"now-hour\" stroke=\"") + kNowColour + "\" stroke-width=\"3\"");
    out += Line(x + static_cast<float>(kColumnWidth) / 2.0f, static_cast<float>(panelTop),
                x + static_cast<float>(kColumnWidth) / 2.0f, static_cast<float>(panelTop + kPanelHeight), kNowColour,
                "stroke-width=\"2\" id=\"now-line\"");
    out += Text(x + static_cast<float>(kColumnWidth) / 2.0f, static_cast<float>(gridBottom + 30), "NOW", 10, "middle",
                std::string("font-weight=\"bold\" fill=\"") + kNowColour + "\"");
  }

  // Legend: the shades, the stars, then the curves.
  out += "<g id=\"legend\">\n";
  float x = 16.0f;
  float y = static_cast<float>(legendTop);
  out += Text(x, y, readable ? "READABLE % DAYS:" : "% DAYS:", 11);
  x += readable ? 112.0f : 56.0f;
  for (int level = 0; level < kDaysLevels; ++level) {
    out += Rect(x, y - 10.0f, 14.0f, 12.0f, BandCellFill(level), "stroke=\"#999999\"");
    out += Text(x + 18.0f, y, level == 0 ? (readable ? "NOT READABLE" : "NO USABLE MODE") : DaysLevelRange(level), 11);
    // Level 0 carries a long caption and gets more room. The row ends at 16 + 112 + 132 + 6 * 70 =
    // 680 in its longest form, within kLegendWidth; longer captions or more levels need that
    // checked again.
    x += level == 0 ? 132.0f : 70.0f;
  }
  y += static_cast<float>(kLegendLine);
  std::string stars = "STARS: QUALITY INDEX (% DAYS TIMES SIGNAL IN DB, OVER 100):";
  for (std::size_t count = 1; count <= kLowestQualityOfStars.size(); ++count) {
    // Each range ends one below the next threshold and the last is open. Thresholds of 10 and 20,
    // for example, would read "* 10-19" and "** 20 OR MORE".
    stars += "  " + std::string(count, '*') + " " + Num(kLowestQualityOfStars[count - 1]) +
             (count < kLowestQualityOfStars.size() ? "-" + Num(kLowestQualityOfStars[count] - 1) : " OR MORE");
  }
  // Without xml:space="preserve" a viewer would collapse the double spaces that separate the star
  // ranges.
  out += Text(16.0f, y, stars, 11, "start", "class=\"stars-legend\" xml:space=\"preserve\"");
  y += static_cast<float>(kLegendLine);
  out += CurveLegend(16.0f, y);
  if (marked) {
    y += static_cast<float>(kLegendLine);
    out += Rect(16.0f, y - 10.0f, 14.0f, 12.0f, "none",
                "stroke=\"" + std::string(kHeardColour) + "\" stroke-width=\"2.5\"");
    out += Text(36.0f, y, std::string(heardText), 11);
  }
  out += "</g>\n</svg>\n";
  return out;
}

std::string MufChartSvg(const api::HourlyMuf& table, const std::vector<bool>& graylineHour, const api::ChartCaption& caption,
                        const LocalHours* local, std::optional<float> nowHourUtc) {
  std::vector<int> hours;
  std::vector<float> muf, luf;
  for (int hour = 0; hour < kHoursPerDay; ++hour) {
    hours.push_back(hour);
    muf.push_back(table.mufMhz[static_cast<std::size_t>(hour)]);
    luf.push_back(table.lufMhz[static_cast<std::size_t>(hour)]);
  }
  const int width = std::max(kLeftMargin + kHoursPerDay * kColumnWidth + kRightMargin, kLegendWidth);
  // Local hours do not shift this panel, as they are written below it; PanelFooter accounts for
  // them in legendTop.
  const int panelTop = kGridTop;
  const int legendTop = panelTop + kPanelHeight + PanelFooter(local) + 24;
  const int height = legendTop + 20;
  std::string out = Head(width, height);
  out += Title(caption, "MUF AND LUF", "MAXIMUM AND LOWEST USABLE FREQUENCY OF THE PATH BY UTC HOUR");
  out += CurvePanel(kLeftMargin, panelTop, hours, muf, luf, graylineHour, local);
  // The time may have a fraction, unlike the whole column of the band chart. At 17.5 the line is
  // at 96 + 18 * 34 = 708, the border between columns 17 and 18; at 23.75 the clamp holds it on
  // the right edge of the panel. The finite check comes first because the clamp would not stop a
  // NaN.
  if (nowHourUtc && std::isfinite(*nowHourUtc)) {
    // Hour h is drawn at the centre of column h; the panel ends half a column after 23.
    const float at = std::clamp(*nowHourUtc + 0.5f, 0.0f, static_cast<float>(kHoursPerDay));
    const float x = static_cast<float>(kLeftMargin) + at * static_cast<float>(kColumnWidth);
    out += Line(x, static_cast<float>(panelTop), x, static_cast<float>(panelTop + kPanelHeight), kNowColour,
                "stroke-width=\"2\" id=\"now-line\"");
    out += Text(x, static_cast<float>(panelTop) - 4.0f, "NOW", 10, "middle",
                std::string("font-weight=\"bold\" fill=\"") + kNowColour + "\"");
  }
  out += "<g id=\"legend\">\n" + CurveLegend(16.0f, static_cast<float>(legendTop)) + "</g>\n</svg>\n";
  return out;
}

}  // namespace hopwise::charts
