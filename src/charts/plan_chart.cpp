/*
 * Draws a plan, a row of hours for each target, as fixed-width text or as a complete SVG picture.
 * In both, an hour's bestBand indexes its shown rows, and LevelOf and BestOf turn it into a shade
 * and a row of values; a negative index means no usable band. BestBandOf picks such an index from
 * a set of rows. The hour headings come from the first target, so the targets must list the same
 * hours in the same order for the columns to agree.
 */
#include "charts/plan_chart.h"

#include <algorithm>
#include <cmath>

#include "charts/band_chart_text.h"
#include "charts/svg_chart.h"
#include "charts/svg_elements.h"

namespace hopwise::charts {
namespace {

// Text: a label of seven characters, then three for each hour (24 hours fill 79 columns).
constexpr std::size_t kLabelWidth = 7;
// A value of two characters leaves one blank before it, which keeps neighbouring hours apart.
constexpr std::size_t kCellWidth = 3;
constexpr const char* kNoBand = "-";
// Exactly as wide as a cell, so it covers its own column and no other.
constexpr const char* kNowMark = "NOW";
constexpr const char* kGraylineMark = "GL";
constexpr const char* kEveryDayMark = "AL";  // 100 % days in two characters, so that neighbours stay apart
constexpr int kEveryDayPercent = 100;
// Shades from which a cell's band is written in white.
constexpr int kFirstDarkLevel = 5;
// These two lie in the fixed part of the 256-colour palette, outside the first 16 entries that
// terminal themes commonly redefine.
constexpr int kBlackCode = 16;
constexpr int kWhiteCode = 231;

// SVG geometry, in pixels.
constexpr int kSvgLeft = 150;
constexpr int kSvgCellWidth = 30;
constexpr int kSvgCellHeight = 24;
// The gap also holds the grayline bar, which is drawn just below its cell.
constexpr int kSvgRowGap = 10;
constexpr int kSvgTop = 96;
constexpr int kSvgLocalRow = 14;
constexpr int kSvgLegendHeight = 60;
// Takes effect up to 19 hours; 20 hours already need 150 + 600 + 20 = 770.
constexpr int kSvgMinimumWidth = 760;
constexpr const char* kNowColour = "#d00000";
constexpr const char* kGraylineColour = "#555555";

// Text longer than the width is returned whole, which would push the rest of its line to the
// right.
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A line cut to the width at a whole UTF-8 character, without trailing blanks.
void EndLine(std::string line, std::string& out) {
  // Widths are counted in bytes. A line with colour codes is left uncut, because the codes take
  // bytes but no columns and a cut could drop the closing reset.
  if (line.size() > kChartTextWidth && line.find('\x1b') == std::string::npos) {
    // The loop steps back while the byte at the cut continues a character, so a character that
    // would be split is dropped whole.
    std::size_t end = kChartTextWidth;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    line.resize(end);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line + "\n";
}

// Just the negative case is checked here and in BestOf; otherwise bestBand must be a valid index
// into shown.
int LevelOf(const PlanHour& hour) {
  return hour.bestBand < 0 ? 0 : DaysLevel(hour.shown[static_cast<std::size_t>(hour.bestBand)]);
}

// The pointer refers into the hour passed in and is valid as long as that hour is. Null means no
// usable band, so callers test it before reading.
const api::PredictionRow* BestOf(const PlanHour& hour) {
  return hour.bestBand < 0 ? nullptr : &hour.shown[static_cast<std::size_t>(hour.bestBand)];
}

std::string BandCellText(const PlanHour& hour, bool colour) {
  // The label is aligned before colouring, since the escape codes would otherwise count towards
  // its width and spoil the columns.
  const std::string label = RightAligned(hour.bestBand < 0 ? kNoBand : PlanBandLabel(hour.bestBand), kCellWidth);
  const int level = LevelOf(hour);
  if (!colour || level == 0) return label;
  // 48;5 sets the background and 38;5 the text. The reset at the end keeps the colour from running
  // into the next cell.
  return "\x1b[48;5;" + std::to_string(DaysLevelColourCode(level)) + ";38;5;" +
         std::to_string(level >= kFirstDarkLevel ? kWhiteCode : kBlackCode) + "m" + label + "\x1b[0m";
}

std::string KmText(float km) {
  // Infinity and NaN must be caught first, because converting them to an integer is undefined.
  if (!std::isfinite(km)) return "--";
  return std::to_string(static_cast<long>(std::floor(km + 0.5f)));
}

std::string TargetName(const PlanTarget& target) {
  const std::string& name = target.receiver.name;
  std::string upper;
  // The cast matters for bytes above 127: std::toupper is undefined for negative values other than
  // EOF.
  for (const char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string locator;
  for (const char c : target.locator) locator += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A name that is itself the start of the locator is not repeated: "jo62" with locator "JO62qm"
  // stays "jo62", while "Berlin" becomes "Berlin (JO62qm)". An empty name would match any locator,
  // so it is excluded and the locator still appears.
  if (locator.rfind(upper, 0) == 0 && !upper.empty()) return name;
  return name + " (" + target.locator + ")";
}

std::string NowSummary(const Plan& plan, const PlanTarget& target) {
  // An empty result leaves the target's heading unchanged. The other results start with a comma
  // because they are appended directly to that heading.
  if (!plan.nowColumn || *plan.nowColumn >= target.hours.size()) return "";
  const PlanHour& hour = target.hours[*plan.nowColumn];
  const api::PredictionRow* best = BestOf(hour);
  if (best == nullptr) return ", NOW: NO USABLE BAND";
  return ", NOW: " + std::string(api::AmateurBands()[static_cast<std::size_t>(hour.bestBand)].name) + " " +
         std::to_string(best->daysPercent) + (plan.readableNote.empty() ? " % DAYS" : " READABLE % DAYS");
}

}  // namespace

// Rows without values are passed over, and -1 is returned if none has any. The share of days
// decides first and the quality index settles equal shares. At 80 % each, a later band with
// quality 4 replaces a held 4 but not a held 5.
int BestBandOf(const std::array<api::PredictionRow, api::kBandCount>& bands) {
  int best = -1;
  for (std::size_t band = 0; band < bands.size(); ++band) {
    const api::PredictionRow& cell = bands[band];
    if (!cell.showsValues) continue;
    if (best < 0) {
      best = static_cast<int>(band);
      continue;
    }
    const api::PredictionRow& held = bands[static_cast<std::size_t>(best)];
    // Later bands are higher in frequency: on a tie they win.
    if (cell.daysPercent > held.daysPercent ||
        (cell.daysPercent == held.daysPercent && cell.qualityIndex >= held.qualityIndex)) {
      best = static_cast<int>(band);
    }
  }
  return best;
}

std::string PlanBandLabel(int band) {
  // An index outside the table, including the -1 for no band, gives the dash instead of reading
  // past the ends.
  if (band < 0 || band >= static_cast<int>(api::kBandCount)) return kNoBand;
  std::string name(api::AmateurBands()[static_cast<std::size_t>(band)].name);
  // The unit is dropped to fit the narrow cells, so "20M" becomes "20"; a name without a final M
  // is kept as it is.
  if (!name.empty() && name.back() == 'M') name.pop_back();
  return name;
}

std::string PlanText(const Plan& plan, bool colour, const LocalHours* local) {
  std::string out;
  EndLine("PLAN: " + plan.caption.pathLine, out);
  EndLine(plan.caption.dateLine, out);
  EndLine(plan.readableNote.empty() ? "THE BEST BAND (METRES) OF EACH UTC HOUR AND ITS % DAYS"
                                    : "THE BEST BAND (METRES) OF EACH UTC HOUR AND ITS READABLE % DAYS",
          out);
  if (!plan.readableNote.empty()) EndLine(plan.readableNote, out);
  EndLine("", out);
  const std::vector<PlanHour> none;
  // With no targets the reference binds to the empty vector, so the headings have no hours but the
  // captions and legend are still written.
  const std::vector<PlanHour>& hours = plan.targets.empty() ? none : plan.targets.front().hours;

  std::string line = Padded(" UTC", kLabelWidth);
  for (const PlanHour& hour : hours) line += RightAligned(std::to_string(hour.hourUtc), kCellWidth);
  EndLine(line, out);
  if (local != nullptr) {
    line = Padded(" LOCAL", kLabelWidth);
    for (std::size_t c = 0; c < hours.size(); ++c) {
      // Local hours are matched to columns by position, and a missing one leaves its cell blank.
      const std::string text = c < local->hours.size() ? local->hours[c] : "";
      // Minutes are dropped to fit the cell: "13:30" shows as 13. Without a colon, find returns
      // npos and substr takes the whole text.
      line += RightAligned(text.substr(0, text.find(':')), kCellWidth);
    }
    EndLine(line, out);
  }
  if (plan.nowColumn) {
    // Column 5 puts 7 + 5 * 3 = 22 characters before the mark, which lines it up with that hour's
    // cell.
    line = Padded(" NOW", kLabelWidth) + std::string(*plan.nowColumn * kCellWidth, ' ') + kNowMark;
    EndLine(line, out);
  }
  for (const PlanTarget& target : plan.targets) {
    EndLine("", out);
    EndLine(" " + TargetName(target) + ", " + KmText(target.distanceKm) + " KM" + NowSummary(plan, target), out);
    line = Padded("  BAND", kLabelWidth);
    for (const PlanHour& hour : target.hours) line += BandCellText(hour, colour);
    EndLine(line, out);
    line = Padded("  %", kLabelWidth);
    for (const PlanHour& hour : target.hours) {
      const api::PredictionRow* best = BestOf(hour);
      // An hour without a band gets a blank instead of 0, and still takes a full cell so that
      // later hours stay in place.
      const std::string percent = best == nullptr                         ? ""
                                  : best->daysPercent >= kEveryDayPercent ? kEveryDayMark
                                                                          : std::to_string(best->daysPercent);
      line += RightAligned(percent, kCellWidth);
    }
    EndLine(line, out);
    const bool anyGrayline =
        std::any_of(target.hours.begin(), target.hours.end(), [](const PlanHour& hour) { return hour.grayline; });
    if (anyGrayline) {
      line = Padded("  GRAY", kLabelWidth);
      // Both choices are three characters wide, matching a cell.
      for (const PlanHour& hour : target.hours) line += hour.grayline ? std::string(" ") + kGraylineMark : "   ";
      EndLine(line, out);
    }
  }
  EndLine("", out);
  line = " % DAYS:";
  for (int level = 1; level < kDaysLevels; ++level) {
    const std::string sample = colour ? "\x1b[48;5;" + std::to_string(DaysLevelColourCode(level)) + "m  \x1b[0m"
                                      : std::string(2, DaysLevelPlainCharacter(level));
    line += "  " + sample + " " + DaysLevelRange(level);
  }
  // The shade samples are written just for coloured output; the plain BAND row has no shading for
  // them to explain.
  if (colour) EndLine(line, out);
  EndLine(" %: % DAYS OF THE BEST BAND, AL: EVERY DAY.  -: NO USABLE MODE ON ANY BAND.", out);
  EndLine(" GL: A POSSIBLE GRAYLINE OPENING IN THE HOUR.", out);
  if (plan.nowColumn) EndLine(" NOW: THE HOUR OF THE CURRENT UTC TIME.", out);
  if (local != nullptr) EndLine(" LOCAL: THE HOUR IN " + local->zoneName + " AT THE START OF EACH UTC HOUR.", out);
  return out;
}

std::string PlanSvg(const Plan& plan, const LocalHours* local) {
  using svg::Num;
  const std::vector<PlanHour> none;
  const std::vector<PlanHour>& hours = plan.targets.empty() ? none : plan.targets.front().hours;
  const int columns = static_cast<int>(hours.size());
  const int localRow = local != nullptr ? kSvgLocalRow : 0;
  const int gridTop = kSvgTop + localRow;
  const int rowPitch = kSvgCellHeight + kSvgRowGap;
  const int rows = static_cast<int>(plan.targets.size());
  // A full day of 24 hours gives 150 + 720 + 20 = 890.
  const int width = std::max(kSvgMinimumWidth, kSvgLeft + columns * kSvgCellWidth + 20);
  // Two targets without a local row give 96 + 2 * 34 + 60 = 224.
  const int height = gridTop + rows * rowPitch + kSvgLegendHeight;
  const auto text = [](double x, double y, std::string_view content, int size, std::string_view more = "") {
    std::string attributes = " font-size=\"" + std::to_string(size) + "\"";
    if (!more.empty()) attributes += " " + std::string(more);
    return svg::TextElement(x, y, attributes, content);
  };

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" baseProfile=\"full\" width=\"" + Num(width) +
         "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
         "\" font-family=\"sans-serif\">\n";
  // The tile is white with a grey stripe two units wide in every six, turned by 45 degrees. Fills
  // refer to it by its id, so the two must stay the same.
  out +=
      "<defs><pattern id=\"no-mode\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><rect x=\"0\" y=\"0\" width=\"6\" height=\"6\" fill=\"#ffffff\"/>"
      "<rect x=\"0\" y=\"0\" width=\"2\" height=\"6\" fill=\"#c8c8c8\"/></pattern></defs>\n";
  // SVG paints in document order, so the white ground has to come before everything that is drawn
  // on it.
  out += svg::Rect(0, 0, width, height, "#ffffff") + "\n";
  out += text(16, 24, "PLAN: " + plan.caption.pathLine, 16, "font-weight=\"bold\"") + "\n";
  out += text(16, 44, plan.caption.dateLine, 12) + "\n";
  out += text(16, 62,
              plan.readableNote.empty()
                  ? "The best band (metres) of each UTC hour, shaded by its % days"
                  : "The best band (metres) of each UTC hour, shaded by its readable % days: " + plan.readableNote,
              11, "fill=\"#444444\"") +
         "\n";

  // Column 0 is centred at 165. Dividing by 2.0 keeps half pixels if the cell width becomes odd.
  const auto centre = [&](int column) { return kSvgLeft + column * kSvgCellWidth + kSvgCellWidth / 2.0; };
  for (int c = 0; c < columns; ++c) {
    out += text(centre(c), kSvgTop - 8, std::to_string(hours[static_cast<std::size_t>(c)].hourUtc), 11,
                "text-anchor=\"middle\"") +
           "\n";
    // Unlike the text chart, the whole local time is written, including any minutes.
    if (local != nullptr && static_cast<std::size_t>(c) < local->hours.size()) {
      out += text(centre(c), kSvgTop - 8 + kSvgLocalRow, local->hours[static_cast<std::size_t>(c)], 10,
                  "text-anchor=\"middle\" fill=\"#666666\" class=\"local-hour\"") +
             "\n";
    }
  }
  out += text(16, kSvgTop - 8, "UTC", 11) + "\n";
  if (local != nullptr) out += text(16, kSvgTop - 8 + kSvgLocalRow, local->zoneName, 10, "fill=\"#666666\"") + "\n";

  for (int t = 0; t < rows; ++t) {
    const PlanTarget& target = plan.targets[static_cast<std::size_t>(t)];
    const int top = gridTop + t * rowPitch;
    out += text(16, top + 16, TargetName(target), 12) + "\n";
    // Both limits are needed: a target with fewer hours than the headings leaves its last cells
    // out, and one with more is cut at the last heading.
    for (int c = 0; c < columns && static_cast<std::size_t>(c) < target.hours.size(); ++c) {
      const PlanHour& hour = target.hours[static_cast<std::size_t>(c)];
      const int level = LevelOf(hour);
      const double x = kSvgLeft + c * kSvgCellWidth;
      const api::PredictionRow* best = BestOf(hour);
      std::string tip = std::to_string(hour.hourUtc) + " UTC: ";
      tip += best == nullptr ? std::string("no usable mode")
                             : std::string(api::AmateurBands()[static_cast<std::size_t>(hour.bestBand)].name) + " " +
                                   best->mode + ", " + std::to_string(best->daysPercent) + " % days";
      // The group ties the title to both the rectangle and its label, so viewers that show titles
      // on hover do so over either. The id counts from zero: the second target's first hour is
      // cell-1-0.
      out += "<g><title>" + XmlText(tip) + "</title>" +
             svg::Rect(x, top, kSvgCellWidth - 1, kSvgCellHeight, BandCellFill(level),
                       "class=\"cell\" id=\"cell-" + std::to_string(t) + "-" + std::to_string(c) + "\"");
      if (best != nullptr) {
        out += text(
            x + kSvgCellWidth / 2.0, top + 16, PlanBandLabel(hour.bestBand), 11,
            std::string("text-anchor=\"middle\" fill=\"") + (level >= kFirstDarkLevel ? "#ffffff" : "#000000") + "\"");
      }
      out += "</g>\n";
      if (hour.grayline) {
        // The bar covers 25 to 28 units below the cell's top, clear of the next row at 34.
        out +=
            svg::Rect(x, top + kSvgCellHeight + 1, kSvgCellWidth - 1, 3, kGraylineColour, "class=\"grayline\"") + "\n";
      }
    }
  }
  if (plan.nowColumn && static_cast<int>(*plan.nowColumn) < columns) {
    const double x = kSvgLeft + static_cast<int>(*plan.nowColumn) * kSvgCellWidth;
    // Drawn after the cells and without a fill, so it lies on top yet leaves them visible. Half
    // the stroke falls inside the outline, which puts its inner edges at x and x + 29, the sides
    // of a cell.
    out += svg::Rect(x - 1.5, gridTop - 3, kSvgCellWidth + 2, rows * rowPitch + 2, "none",
                     std::string("id=\"now-column\" stroke=\"") + kNowColour + "\" stroke-width=\"3\"") +
           "\n";
    out += text(x + kSvgCellWidth / 2.0, gridTop + rows * rowPitch + 14, "NOW", 11,
                std::string("text-anchor=\"middle\" font-weight=\"bold\" fill=\"") + kNowColour + "\"") +
           "\n";
  }
  // The 26 units leave room for the NOW label, whose baseline is at 14. They are kept even when no
  // hour is marked, so the layout does not shift.
  const int legendTop = gridTop + rows * rowPitch + 26;
  double x = 16;
  out += text(x, legendTop + 12, "% days:", 11) + "\n";
  x += 50;
  for (int level = 1; level < kDaysLevels; ++level) {
    out += svg::Rect(x, legendTop, 18, 16, DaysLevelFill(level), "stroke=\"#999999\"") + "\n";
    out += text(x + 22, legendTop + 12, DaysLevelRange(level), 11) + "\n";
    x += 70;
  }
  // x has been moved on by the loop, so this sample follows the last shade. Level 0 is drawn
  // separately because it has a worded label instead of a range.
  out += svg::Rect(x, legendTop, 18, 16, BandCellFill(0), "stroke=\"#999999\"") + "\n";
  out += text(x + 22, legendTop + 12, "no usable mode", 11) + "\n";
  out += svg::Rect(16, legendTop + 24, 18, 3, kGraylineColour) + "\n";
  out += text(40, legendTop + 30, "a possible grey-line opening in the hour", 11) + "\n";
  out += "</svg>\n";
  return out;
}

}  // namespace hopwise::charts
