/*
 * Builds the chart one line at a time in a single buffer, which EndLine trims, appends to the
 * output and empties for the next line. The rows of the chart share one grid, a padded label
 * followed by a fixed width per hour, so that hours, bands, MUF, LUF and grayline marks stand
 * under each other. A band's cell goes through DaysLevel to a shading level, and Block turns that
 * level into a character or a coloured background. The legend uses the same Block, so it matches
 * the cells.
 */
#include "charts/band_chart_text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hopwise::charts {
namespace {

// Each hour takes three characters (a blank and two for the value), after a label of seven.
constexpr std::size_t kLabelWidth = 7;
// With 24 hours a row takes 7 + 24 * 3 = 79 characters, exactly kChartTextWidth; a wider cell or
// label would break that limit.
constexpr std::size_t kCellWidth = 3;
constexpr float kHighestShownMhz = 99.0f;

// The plain scale of the shading levels (level 0, no usable mode, is blank) and the 256-colour backgrounds that
// match the SVG chart's shades.
constexpr std::array<char, kDaysLevels> kPlainCells{' ', '.', ':', '-', '=', '#', '@'};
constexpr std::array<int, kDaysLevels> kColourCodes{0, 230, 193, 150, 114, 35, 22};
constexpr const char* kGraylineMark = "GL";

// Text already as wide as the field is returned whole, not cut, so a longer label would push its
// row out of the grid.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A caption line cut to the width, at a whole UTF-8 character.
std::string Cut(const std::string& text) {
  if (text.size() <= kChartTextWidth) return text;
  // UTF-8 continuation bytes have the form 10xxxxxx. If the first byte to be dropped is one, the
  // cut would split a character, so it moves back to that character's first byte: with a two-byte
  // character at positions 78 and 79 the text ends after 78 bytes.
  std::size_t end = kChartTextWidth;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Level 0 stays two plain blanks even in colour, so EndLine can trim it at the end of a row. A
// coloured block ends in a reset sequence, which keeps the gap between cells uncoloured and its
// blanks from being trimmed. The sequences count in size() but take no columns, so this text must
// not go through Padded or RightAligned.
std::string Block(int level, bool colour) {
  if (!colour || level == 0) return std::string(2, DaysLevelPlainCharacter(level));
  return "\x1b[48;5;" + std::to_string(DaysLevelColourCode(level)) + "m  \x1b[0m";
}

std::string Mhz(float value) {
  // Infinite values are shown as "--" too, and the conversion to int below never sees one.
  if (!std::isfinite(value)) return "--";
  const float rounded = std::floor(value + 0.5f);
  // The test is on the rounded value, so 99.4 is shown as 99 and 99.5, which rounds to 100, as HI;
  // a three-digit number would fill the gap between columns.
  if (rounded > kHighestShownMhz) return "HI";
  return std::to_string(static_cast<int>(rounded));
}

// The line end, with trailing blanks removed.
void EndLine(std::string& line, std::string& out) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line + "\n";
  // The emptied buffer lets a second call in a row write a blank line, which sets off the title
  // and the legend.
  line.clear();
}

}  // namespace

char DaysLevelPlainCharacter(int level) {
  // The clamp keeps the index inside the table: a level below 0 gives the blank, one above 6 gives
  // '@'.
  return kPlainCells[static_cast<std::size_t>(std::clamp(level, 0, kDaysLevels - 1))];
}

int DaysLevelColourCode(int level) {
  return kColourCodes[static_cast<std::size_t>(std::clamp(level, 0, kDaysLevels - 1))];
}

std::string BandChartText(const api::BandChart& chart, const api::ChartCaption& caption, bool colour,
                          const LocalHours* local, bool readable) {
  std::string out;
  std::string line;
  line = Cut("BAND CHART: " + caption.pathLine);
  EndLine(line, out);
  line = Cut(caption.dateLine);
  EndLine(line, out);
  line = readable ? "BEST MODE READABLE % DAYS BY BAND AND UTC HOUR" : "BEST MODE % DAYS BY BAND AND UTC HOUR";
  EndLine(line, out);
  EndLine(line, out);

  // The UTC hours set the number of columns. The MUF, LUF and grayline vectors are indexed by it
  // without a check and need at least as many entries.
  const std::size_t columns = chart.hoursUtc.size();
  line = Padded(" UTC", kLabelWidth);
  for (const int hour : chart.hoursUtc) line += RightAligned(std::to_string(hour), kCellWidth);
  EndLine(line, out);
  if (local != nullptr) {
    line = Padded(" LOCAL", kLabelWidth);
    for (std::size_t c = 0; c < columns; ++c) {
      // An hour missing from the local list becomes a blank cell, so the columns after it stay in
      // place.
      const std::string hour = c < local->hours.size() ? local->hours[c] : "";
      // Only the part before the colon fits the cell: "5:30" gives 5, and an hour without a colon
      // is taken whole.
      line += RightAligned(hour.substr(0, hour.find(':')), kCellWidth);
    }
    EndLine(line, out);
  }
  const auto& bands = api::AmateurBands();
  for (std::size_t band = 0; band < api::kBandCount; ++band) {
    line = Padded(" " + std::string(bands[band].name), kLabelWidth);
    for (std::size_t c = 0; c < columns; ++c) line += " " + Block(DaysLevel(chart.Cell(band, c)), colour);
    EndLine(line, out);
  }
  line = Padded(" MUF", kLabelWidth);
  for (std::size_t c = 0; c < columns; ++c) line += RightAligned(Mhz(chart.mufMhz[c]), kCellWidth);
  EndLine(line, out);
  line = Padded(" LUF", kLabelWidth);
  for (std::size_t c = 0; c < columns; ++c) line += RightAligned(Mhz(chart.lufMhz[c]), kCellWidth);
  EndLine(line, out);
  line = Padded(" GRAY", kLabelWidth);
  for (std::size_t c = 0; c < columns; ++c) line += chart.graylineHour[c] ? std::string(" ") + kGraylineMark : "   ";
  EndLine(line, out);
  EndLine(line, out);

  line = readable ? " READABLE:" : " % DAYS:";
  // Level 0 is left to the BLANK line below. In plain form the longer heading gives 10 + 6 * 5 +
  // 29 = 69 columns, the 29 being the six range texts.
  for (int level = 1; level < kDaysLevels; ++level) line += "  " + Block(level, colour) + " " + DaysLevelRange(level);
  EndLine(line, out);
  line = " BLANK: NO USABLE MODE.  MUF, LUF: MHZ (HI: ABOVE 99).";
  EndLine(line, out);
  line = " " + std::string(kGraylineMark) + ": A POSSIBLE GRAYLINE OPENING IN THE HOUR.";
  EndLine(line, out);
  if (local != nullptr) {
    // The row of local hours drops minutes, so a single hour with a colon is enough for the legend
    // to mention them.
    bool minutes = false;
    for (const std::string& hour : local->hours) minutes = minutes || hour.find(':') != std::string::npos;
    line = Cut(" LOCAL: THE HOUR IN " + local->zoneName + " AT THE START OF EACH UTC HOUR" +
               (minutes ? ", PLUS MINUTES." : "."));
    EndLine(line, out);
  }
  return out;
}

}  // namespace hopwise::charts
