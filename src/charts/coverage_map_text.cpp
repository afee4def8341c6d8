#include <algorithm>
#include <cmath>

#include "charts/band_chart_text.h"
#include "charts/coverage_map.h"
#include "charts/utf8_text.h"

namespace hopwise {
namespace {

constexpr std::size_t kLeastColumns = 80;
constexpr char kTransmitterMark = 'X';
constexpr char kLandMark = '+';
constexpr char kSkipMark = '~';
constexpr int kSkipColourCode = 252;  // light grey background
constexpr const char* kReset = "\x1b[0m";

std::string Background(int code) { return "\x1b[48;5;" + std::to_string(code) + "m"; }

// The line end, with trailing blanks removed.
void EndLine(std::string& line, std::string& out) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line + "\n";
  line.clear();
}

// A caption line cut to the width, at a whole UTF-8 character.
std::string Cut(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  std::size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string CoverageMapText(const api::CoverageMap& map, std::size_t hourIndex, MapQuantity quantity,
                            std::size_t columns, bool colour) {
  const std::size_t width = std::max(columns, kLeastColumns);
  const std::size_t rows = width / 4;
  const api::CoverageHour& hour = map.hours.at(hourIndex);
  std::string out;
  std::string line;
  for (const std::string& title : CoverageTitle(map.request, hour.hourUtc)) {
    line = Cut(charts::WithVisibleControls(title), width);  // the transmitter's name is shown, not obeyed
    EndLine(line, out);
  }
  line = "BEST MODE " + QuantityName(quantity) + " BY RECEIVER" +
         (map.request.direction == api::PathDirection::kLong ? " (LONG PATH)" : "");
  EndLine(line, out);

  const double degPerColumn = 360.0 / static_cast<double>(width);
  const double degPerRow = 180.0 / static_cast<double>(rows);
  double txEast = std::fmod(-static_cast<double>(map.request.transmitter.longitudeDeg) + 180.0, 360.0);
  if (txEast < 0.0) txEast += 360.0;
  const auto txColumn =
      static_cast<std::size_t>(std::clamp(std::floor(txEast / degPerColumn), 0.0, static_cast<double>(width - 1)));
  const auto txRow = static_cast<std::size_t>(
      std::clamp(std::floor((90.0 - static_cast<double>(map.request.transmitter.latitudeDeg)) / degPerRow), 0.0,
                 static_cast<double>(rows - 1)));

  for (std::size_t r = 0; r < rows; ++r) {
    const double latitude = 90.0 - (static_cast<double>(r) + 0.5) * degPerRow;
    int shown = 0;  // the background in force: 0 none
    for (std::size_t c = 0; c < width; ++c) {
      const double east = -180.0 + (static_cast<double>(c) + 0.5) * degPerColumn;
      const api::CoverageCell& cell = hour.cells[map.grid.CellAt(latitude, east)];
      const bool land = IsLand(GeoPoint{static_cast<float>(latitude), static_cast<float>(-east)});
      const int level = ShadeLevel(quantity, cell);
      const int scale = ShadeScaleIndex(quantity, level);
      char glyph = ' ';
      if (r == txRow && c == txColumn) {
        glyph = kTransmitterMark;
      } else if (colour) {
        glyph = land ? kLandMark : ' ';
      } else if (level > 0) {
        // Open sea takes every other character, so that land stands out as the solid shading.
        glyph = land || (r + c) % 2 == 0 ? charts::DaysLevelPlainCharacter(scale) : ' ';
      } else if (cell.reach == api::CellReach::kInsideFirstHop) {
        glyph = kSkipMark;
      } else if (land) {
        glyph = kLandMark;
      }
      if (colour) {
        const int wanted = level > 0                                       ? charts::DaysLevelColourCode(scale)
                           : cell.reach == api::CellReach::kInsideFirstHop ? kSkipColourCode
                                                                           : 0;
        if (wanted != shown) {
          line += wanted == 0 ? std::string(kReset) : Background(wanted);
          shown = wanted;
        }
      }
      line += glyph;
    }
    if (shown != 0) line += kReset;
    EndLine(line, out);
  }

  // The legend.
  line = " " + QuantityName(quantity) + ":";
  for (int level = 1; level <= ShadeLevelCount(quantity); ++level) {
    const int scale = ShadeScaleIndex(quantity, level);
    line += "  ";
    line += colour ? Background(charts::DaysLevelColourCode(scale)) + " " + kReset
                   : std::string(1, charts::DaysLevelPlainCharacter(scale));
    line += " " + ShadeLevelText(quantity, level);
  }
  EndLine(line, out);
  line = std::string(" ") + kTransmitterMark + " " + charts::WithVisibleControls(map.request.transmitter.name) + "   " +
         kLandMark + " LAND   ";
  line += colour ? Background(kSkipColourCode) + " " + kReset : std::string(1, kSkipMark);
  line += " INSIDE THE FIRST HOP (SKIP ZONE)   BLANK: NO USABLE MODE";
  EndLine(line, out);
  return out;
}

}  // namespace hopwise
