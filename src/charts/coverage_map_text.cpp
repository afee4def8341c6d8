#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "charts/band_chart_text.h"
#include "charts/coverage_map.h"
#include "charts/utf8_text.h"
#include "geo/calendar.h"

namespace hopwise {
namespace {

constexpr std::size_t kLeastColumns = 80;
constexpr char kTransmitterMark = 'X';
constexpr char kReceiverMark = 'R';
constexpr char kPathMark = 'o';
constexpr char kSunMark = 'O';
constexpr char kTerminatorMark = '|';
constexpr char kNightMark = '.';
constexpr char kLandMark = '+';
constexpr char kSkipMark = '~';
constexpr float kPathStepDeg = 0.5f;  // of great-circle arc between the points of a drawn path
// Every cell of a colour map has its own background and foreground, so that the terminal's own colours (a dark
// or a light theme) never show inside the map: the skip zone light grey, the cells without a usable mode dark
// grey, the marks white on red (the transmitter) and on magenta (the receivers), the paths bright magenta.
constexpr int kSkipColourCode = 252;
constexpr int kNoModeColourCode = 240;
constexpr int kTransmitterColourCode = 160;
constexpr int kReceiverColourCode = 127;
constexpr int kPathColourCode = 201;
constexpr int kSunColourCode = 220;  // gold
constexpr int kBlack = 16;
constexpr int kWhite = 231;
constexpr const char* kReset = "\x1b[0m";

std::string Colours(int background, int foreground) {
  return "\x1b[48;5;" + std::to_string(background) + ";38;5;" + std::to_string(foreground) + "m";
}
// The foreground that reads on a background of the map: white on the dark ones, black on the others.
int ForegroundOn(int background) {
  const bool dark = background == kNoModeColourCode || background == kTransmitterColourCode ||
                    background == kReceiverColourCode ||
                    background == charts::DaysLevelColourCode(charts::kDaysLevels - 1) ||
                    background == charts::DaysLevelColourCode(charts::kDaysLevels - 2);
  return dark ? kWhite : kBlack;
}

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

// What is drawn over a cell's shading.
enum class Mark : std::uint8_t { kNone, kPath, kTerminator, kSun, kReceiver, kTransmitter };

// The character grid of a map, `width` x `rows`, equirectangular with 180 W at the left.
struct TextGrid {
  std::size_t width = 0;
  std::size_t rows = 0;
  [[nodiscard]] double DegPerColumn() const { return 360.0 / static_cast<double>(width); }
  [[nodiscard]] double DegPerRow() const { return 180.0 / static_cast<double>(rows); }
  [[nodiscard]] std::size_t Column(double longitudeEastDeg) const {
    double east = std::fmod(longitudeEastDeg + 180.0, 360.0);
    if (east < 0.0) east += 360.0;
    return static_cast<std::size_t>(std::clamp(std::floor(east / DegPerColumn()), 0.0, static_cast<double>(width - 1)));
  }
  [[nodiscard]] std::size_t Row(double latitudeDeg) const {
    return static_cast<std::size_t>(
        std::clamp(std::floor((90.0 - latitudeDeg) / DegPerRow()), 0.0, static_cast<double>(rows - 1)));
  }
  [[nodiscard]] GeoPoint Centre(std::size_t r, std::size_t c) const {
    return GeoPoint{static_cast<float>(90.0 - (static_cast<double>(r) + 0.5) * DegPerRow()),
                    static_cast<float>(180.0 - (static_cast<double>(c) + 0.5) * DegPerColumn())};
  }
};

// The marks over the map: the paths first, so that the day/night line, the sun and the places stay on top.
std::vector<Mark> MarksOf(const api::CoverageMap& map, const api::CoverageHour& hour, const TextGrid& grid,
                          const std::vector<MapReceiver>& receivers, std::vector<bool>& night) {
  std::vector<Mark> marks(grid.width * grid.rows, Mark::kNone);
  const auto at = [&](GeoPoint p) -> Mark& {
    return marks[grid.Row(static_cast<double>(p.latitudeDeg)) * grid.width +
                 grid.Column(-static_cast<double>(p.longitudeDeg))];
  };
  const GeoPoint transmitter{map.request.transmitter.latitudeDeg, map.request.transmitter.longitudeDeg};
  for (const MapReceiver& receiver : receivers) {
    if (!receiver.withPath) continue;
    const GeoPoint to{receiver.latitudeDeg, receiver.longitudeDeg};
    for (const GeoPoint p : GreatCirclePoints(transmitter, to, map.request.direction, kPathStepDeg))
      at(p) = Mark::kPath;
  }
  // Night by the program's sun model at each character's centre; the line is drawn on the night side of each
  // change from day to night along a row (round the world: the last column meets the first).
  const SunAtHour sun =
      SunAt(FractionalMonth(map.request.date.month, map.request.date.day), static_cast<double>(hour.hourUtc));
  night.assign(marks.size(), false);
  for (std::size_t r = 0; r < grid.rows; ++r) {
    for (std::size_t c = 0; c < grid.width; ++c) night[r * grid.width + c] = ZenithDeg(sun, grid.Centre(r, c)) > 90.0;
  }
  for (std::size_t r = 0; r < grid.rows; ++r) {
    for (std::size_t c = 0; c < grid.width; ++c) {
      const std::size_t i = r * grid.width + c;
      const bool west = night[r * grid.width + (c + grid.width - 1) % grid.width];
      const bool east = night[r * grid.width + (c + 1) % grid.width];
      if (night[i] && (!west || !east)) marks[i] = Mark::kTerminator;
    }
  }
  // The sun overhead: the model's hour angle is 0 where the west longitude is 15 UT - 180.
  at(GeoPoint{static_cast<float>(sun.declinationDeg), static_cast<float>(sun.hourUtc * 15.0 - 180.0)}) = Mark::kSun;
  for (const MapReceiver& receiver : receivers)
    at(GeoPoint{receiver.latitudeDeg, receiver.longitudeDeg}) = Mark::kReceiver;
  at(transmitter) = Mark::kTransmitter;
  return marks;
}

}  // namespace

std::string CoverageMapText(const api::CoverageMap& map, std::size_t hourIndex, MapQuantity quantity,
                            std::size_t columns, bool colour, std::optional<int> nowHourUtc,
                            const std::vector<MapReceiver>& receivers) {
  const std::size_t width = std::max(columns, kLeastColumns);
  const std::size_t rows = width / 4;
  const api::CoverageHour& hour = map.hours.at(hourIndex);
  std::string out;
  std::string line;
  for (const std::string& title : CoverageTitle(map.request, hour.hourUtc, nowHourUtc == hour.hourUtc)) {
    line = Cut(charts::WithVisibleControls(title), width);  // the transmitter's name is shown, not obeyed
    EndLine(line, out);
  }
  line = "BEST MODE " + QuantityName(quantity) + " BY RECEIVER" +
         (map.request.direction == api::PathDirection::kLong ? " (LONG PATH)" : "");
  EndLine(line, out);

  const TextGrid grid{width, rows};
  std::vector<bool> night;
  const std::vector<Mark> marks = MarksOf(map, hour, grid, receivers, night);
  for (std::size_t r = 0; r < rows; ++r) {
    std::string shown;  // the colours in force: empty for none
    for (std::size_t c = 0; c < width; ++c) {
      const GeoPoint centre = grid.Centre(r, c);
      const double latitude = static_cast<double>(centre.latitudeDeg);
      const double east = -static_cast<double>(centre.longitudeDeg);
      const api::CoverageCell& cell = hour.cells[map.grid.CellAt(latitude, east)];
      const bool land = IsLand(centre);
      const int level = ShadeLevel(quantity, cell);
      const int scale = ShadeScaleIndex(quantity, level);
      const bool skip = cell.reach == api::CellReach::kInsideFirstHop;
      const Mark mark = marks[r * width + c];
      char glyph = ' ';
      if (colour) {
        glyph = land ? kLandMark : night[r * width + c] ? kNightMark : ' ';
      } else if (level > 0) {
        // Open sea takes every other character, so that land stands out as the solid shading.
        glyph = land || (r + c) % 2 == 0 ? charts::DaysLevelPlainCharacter(scale) : ' ';
      } else if (skip) {
        glyph = kSkipMark;
      } else if (land) {
        glyph = kLandMark;
      }
      int background = level > 0 ? charts::DaysLevelColourCode(scale) : skip ? kSkipColourCode : kNoModeColourCode;
      int foreground = ForegroundOn(background);
      switch (mark) {
        case Mark::kNone:
          break;
        case Mark::kPath:
          glyph = kPathMark;
          foreground = kPathColourCode;
          break;
        case Mark::kTerminator:
          glyph = kTerminatorMark;
          break;
        case Mark::kSun:
          glyph = kSunMark;
          background = kSunColourCode;
          foreground = kBlack;
          break;
        case Mark::kReceiver:
          glyph = kReceiverMark;
          background = kReceiverColourCode;
          foreground = kWhite;
          break;
        case Mark::kTransmitter:
          glyph = kTransmitterMark;
          background = kTransmitterColourCode;
          foreground = kWhite;
          break;
      }
      if (colour) {
        std::string wanted = Colours(background, foreground);
        if (wanted != shown) {
          line += wanted;
          shown = std::move(wanted);
        }
      }
      line += glyph;
    }
    if (!shown.empty()) line += kReset;
    EndLine(line, out);
  }

  // The legend: the samples in the map's own colours, each with its character, so that they read on any terminal.
  const auto sample = [&](int background, char glyph) {
    return colour ? Colours(background, ForegroundOn(background)) + glyph + kReset : std::string(1, glyph);
  };
  line = " " + QuantityName(quantity) + ":";
  for (int level = 1; level <= ShadeLevelCount(quantity); ++level) {
    const int scale = ShadeScaleIndex(quantity, level);
    line += "  " + sample(charts::DaysLevelColourCode(scale), charts::DaysLevelPlainCharacter(scale));
    line += " " + ShadeLevelText(quantity, level);
  }
  EndLine(line, out);
  line = " " + sample(kSkipColourCode, colour ? ' ' : kSkipMark) + " INSIDE THE FIRST HOP (SKIP ZONE)   " +
         (colour ? sample(kNoModeColourCode, ' ') + " " : std::string("BLANK: ")) + NoUsableModeText(quantity) + "   " +
         kLandMark + " LAND";
  EndLine(line, out);
  line = std::string(" ") + kTerminatorMark + " DAY/NIGHT LINE" +
         (colour ? std::string("   ") + kNightMark + " NIGHT" : "") + "   " +
         (colour ? Colours(kSunColourCode, kBlack) + kSunMark + kReset : std::string(1, kSunMark)) + " SUN OVERHEAD";
  EndLine(line, out);
  line = " " +
         (colour ? Colours(kTransmitterColourCode, kWhite) + kTransmitterMark + kReset
                 : std::string(1, kTransmitterMark)) +
         " " + charts::WithVisibleControls(map.request.transmitter.name);
  // The path, then as many of the receivers' names as the width holds.
  std::size_t shown = charts::WithVisibleControls(map.request.transmitter.name).size() + 3;
  if (std::any_of(receivers.begin(), receivers.end(), [](const MapReceiver& r) { return r.withPath; })) {
    const std::string name = map.request.direction == api::PathDirection::kLong ? " LONG PATH" : " GREAT-CIRCLE PATH";
    line += "   " +
            (colour ? Colours(kNoModeColourCode, kPathColourCode) + kPathMark + kReset : std::string(1, kPathMark)) +
            name;
    shown += 4 + name.size();
  }
  if (!receivers.empty()) {
    line += "   " +
            (colour ? Colours(kReceiverColourCode, kWhite) + kReceiverMark + kReset : std::string(1, kReceiverMark));
    shown += 4;
    for (std::size_t i = 0; i < receivers.size(); ++i) {
      const std::string name = (i == 0 ? " " : ", ") + charts::WithVisibleControls(receivers[i].name);
      const std::string more = " AND " + std::to_string(receivers.size() - i) + " MORE";
      const bool last = i + 1 == receivers.size();
      if (shown + name.size() + (last ? 0 : more.size()) > width) {
        line += more;
        break;
      }
      line += name;
      shown += name.size();
    }
  }
  EndLine(line, out);
  return out;
}

}  // namespace hopwise
