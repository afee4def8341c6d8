// `hopwise plan`: every target's strip over the next 24 hours, made of the very cells `hopwise bands` computes
// for each date of the window, the current hour marked only when the clock is the run's, text within 79 columns
// for a dozen targets, and an SVG whose pixels show the shades and the frame of the current hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "charts/band_chart_text.h"
#include "charts/plan_chart.h"
#include "charts/svg_chart.h"
#include "support/png_rows.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::CsvRows;
using testing::ProcessResult;
using testing::RunProcess;

constexpr const char* kNow = "2026-12-25T16:30";

class PlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_plan_");
    fs::create_directories(work_ / "config" / "hopwise");
  }
  void TearDown() override { fs::remove_all(work_); }

  // The program with the clock set to kNow (unless the environment says otherwise) and a folder of its own.
  ProcessResult Command(const std::vector<std::string>& args, std::map<std::string, std::string> environment = {}) {
    environment.emplace("HOPWISE_NOW", kNow);
    environment["XDG_CONFIG_HOME"] = (work_ / "config").string();
    environment["TMPDIR"] = work_.string();
    environment.emplace("TZ", "UTC");
    return RunProcess(HOPWISE_BINARY, args, work_, "", environment);
  }
  void WriteStationFile(const std::string& text) {
    testing::WriteFile(work_ / "config" / "hopwise" / "station.toml", text);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The line that starts with `head`, or "".
  static std::string LineStarting(const std::string& text, const std::string& head) {
    for (const std::string& line : Lines(text)) {
      if (line.rfind(head, 0) == 0) return line;
    }
    return "";
  }
  fs::path work_;
};

// The strips are the band chart's cells: the hours before midnight those of today's chart, the hours after it
// those of tomorrow's (a window that ran on with today's date would differ in the sun and the layers).
TEST_F(PlanTest, CellsAreTheBandChartsOfEachDateOfTheWindow) {
  const ProcessResult plan = Command({"plan", "--tx", "JO01", "--rx", "QF56", "--ssn", "105", "--format", "csv"});
  ASSERT_EQ(plan.exitStatus, 0) << plan.err;
  std::map<std::string, std::string> bands;  // "date band hour" -> the cell's fields, MUF, LUF and grey line
  for (const std::string date : {"2026-12-25", "2026-12-26"}) {
    const ProcessResult chart =
        Command({"bands", "--tx", "JO01", "--rx", "QF56", "--ssn", "105", "--date", date, "--format", "csv"});
    ASSERT_EQ(chart.exitStatus, 0) << chart.err;
    for (const auto& row : CsvRows(chart.out)) {
      if (row.size() < 16 || row[0] == "band") continue;
      std::string fields;
      for (std::size_t i = 3; i < 16; ++i) fields += row[i] + ",";
      bands[date + " " + row[0] + " " + row[2]] = fields;
    }
  }
  const auto rows = CsvRows(plan.out);
  ASSERT_EQ(rows.size(), 1u + 24u * 10u);
  EXPECT_EQ(rows[1][2] + " " + rows[1][3], "2026-12-25 16");  // the window opens at the current hour
  std::map<std::string, int> bestPerHour;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    ASSERT_EQ(row.size(), 21u);
    std::string fields;
    for (std::size_t i = 6; i < 16; ++i) fields += row[i] + ",";
    fields += row[17] + "," + row[18] + "," + row[19] + ",";
    EXPECT_EQ(fields, bands[row[2] + " " + row[4] + " " + row[3]]) << "row " << r;
    EXPECT_EQ(row[2], std::stoi(row[3]) >= 16 ? "2026-12-25" : "2026-12-26");
    bestPerHour[row[2] + row[3]] += row[16] == "1" ? 1 : 0;
    EXPECT_EQ(row[20], row[3] == "16" ? "1" : "0");
  }
  for (const auto& [hour, best] : bestPerHour) EXPECT_LE(best, 1) << hour;
}

// With a mode the strips judge the bands by their readable % days, and the CSV holds the readability as the band
// chart of the mode does.
TEST_F(PlanTest, WithAModeTheBestBandIsTheMostReadable) {
  const ProcessResult plan =
      Command({"plan", "--tx", "JO01", "--rx", "QF56", "--mode", "ft8", "--date", "2026-12-25", "--format", "csv"});
  ASSERT_EQ(plan.exitStatus, 0) << plan.err;
  const ProcessResult chart =
      Command({"bands", "--tx", "JO01", "--rx", "QF56", "--mode", "ft8", "--date", "2026-12-25", "--format", "csv"});
  ASSERT_EQ(chart.exitStatus, 0) << chart.err;
  const auto rows = CsvRows(plan.out);
  ASSERT_EQ(rows.size(), 1u + 24u * 10u);
  ASSERT_EQ(rows[0][20], "readable_percent");
  ASSERT_EQ(rows[0][21], "best");
  std::map<std::string, std::string> readableOfChart;  // "band hour" -> readable %, as the band chart gives it
  const auto chartRows = CsvRows(chart.out);
  const auto header = chartRows.front();
  const auto column = std::find(header.begin(), header.end(), "readable_percent") - header.begin();
  for (const auto& row : chartRows) readableOfChart[row[0] + " " + row[2]] = row[static_cast<std::size_t>(column)];
  std::map<std::string, std::pair<float, float>> hours;  // hour -> (most readable, readable of the best)
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    EXPECT_EQ(row[20], readableOfChart[row[4] + " " + row[3]]) << "row " << r;
    const float readable = row[20].empty() ? 0.0f : std::floor(std::stof(row[20]) + 0.5f);
    auto& hour = hours[row[3]];
    hour.first = std::max(hour.first, readable);
    if (row[21] == "1") hour.second = readable;
  }
  for (const auto& [hour, figures] : hours) EXPECT_EQ(figures.first, figures.second) << hour;
}

// The best band: most % days, then the best quality, then the higher band; none where nothing is usable.
TEST(PlanBestBandTest, MostDaysThenQualityThenTheHigherBand) {
  struct Case {
    std::vector<std::pair<int, int>> cells;  // (band, % days) shown; quality = % days unless given below
    std::map<int, int> quality;
    int best;
  };
  const std::vector<Case> cases = {
      {{}, {}, -1},
      {{{0, 5}}, {}, 0},
      {{{3, 90}, {5, 60}}, {}, 3},
      {{{3, 90}, {5, 90}}, {{3, 40}, {5, 20}}, 3},
      {{{3, 90}, {5, 90}}, {{3, 20}, {5, 20}}, 5},
      {{{9, 100}, {1, 100}}, {{9, 10}, {1, 10}}, 9},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::array<api::PredictionRow, api::kBandCount> bands{};
    for (const auto& [band, percent] : cases[i].cells) {
      bands[static_cast<std::size_t>(band)].showsValues = true;
      bands[static_cast<std::size_t>(band)].daysPercent = percent;
      const auto q = cases[i].quality.find(band);
      bands[static_cast<std::size_t>(band)].qualityIndex = q == cases[i].quality.end() ? percent : q->second;
    }
    EXPECT_EQ(charts::BestBandOf(bands), cases[i].best) << "case " << i;
  }
}

// Every receiver of the station file when no --rx is given; a dozen targets still fit 79 columns, and the hour
// marked NOW is the current one, with each strip's band now named.
TEST_F(PlanTest, TheStationFilesReceiversFitTheTerminalWithNowMarked) {
  std::string file = "location = \"JO01\"\n[receivers]\n";
  const std::vector<std::string> grid = {"FN31", "PM95", "QF56", "FN20", "DM04", "KP20",
                                         "PF95", "GG66", "KG33", "OJ11", "BL11", "RE78"};
  for (std::size_t i = 0; i < grid.size(); ++i) file += "target" + std::to_string(i) + " = \"" + grid[i] + "\"\n";
  WriteStationFile(file);
  const ProcessResult plan = Command({"plan", "--ssn", "105", "--local-time"}, {{"TZ", "Asia/Kolkata"}});
  ASSERT_EQ(plan.exitStatus, 0) << plan.err;
  for (const std::string& line : Lines(plan.out)) EXPECT_LE(line.size(), charts::kChartTextWidth) << line;
  EXPECT_EQ(LineStarting(plan.out, " UTC"),
            " UTC    16 17 18 19 20 21 22 23  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15");
  EXPECT_EQ(LineStarting(plan.out, " LOCAL"),
            " LOCAL  21 22 23  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20");
  EXPECT_EQ(LineStarting(plan.out, " NOW"), " NOW   NOW");
  std::size_t strips = 0;
  for (const std::string& line : Lines(plan.out)) {
    if (line.rfind(" target", 0) == 0) {
      EXPECT_NE(line.find(", NOW: "), std::string::npos) << line;
      EXPECT_NE(line.find("target" + std::to_string(strips) + " (" + grid[strips]), std::string::npos) << line;
      ++strips;
    }
  }
  EXPECT_EQ(strips, grid.size());

  // In colour, the same text once the escapes are taken out.
  charts::Plan fixed;
  fixed.caption = {"JO01 TO 1 TARGET, SHORT PATH", "25 DEC 2026 16 UTC TO 26 DEC 2026 15 UTC"};
  charts::PlanTarget target;
  target.receiver.name = "FN31";
  target.locator = "FN31mm";
  for (int h = 0; h < 24; ++h) {
    charts::PlanHour hour;
    hour.hourUtc = h;
    hour.bestBand = h % 11 - 1;
    if (hour.bestBand >= 0) {
      hour.bands[static_cast<std::size_t>(hour.bestBand)].showsValues = true;
      hour.bands[static_cast<std::size_t>(hour.bestBand)].daysPercent = std::min(h * 5, 100);
    }
    hour.shown = hour.bands;
    hour.grayline = h == 7;
    target.hours.push_back(hour);
  }
  fixed.targets = {target, target};
  fixed.nowColumn = 23;
  std::string colour = charts::PlanText(fixed, true);
  EXPECT_NE(colour.find("\x1b[48;5;"), std::string::npos);
  for (std::size_t at; (at = colour.find('\x1b')) != std::string::npos;)
    colour.erase(at, colour.find('m', at) - at + 1);
  const std::string plain = charts::PlanText(fixed, false);
  for (const std::string& line : Lines(colour)) EXPECT_LE(line.size(), charts::kChartTextWidth) << line;
  EXPECT_EQ(LineStarting(colour, "  BAND"), LineStarting(plain, "  BAND"));
  EXPECT_EQ(LineStarting(plain, " NOW"), " NOW" + std::string(3 + 23 * 3, ' ') + "NOW");
  EXPECT_EQ(LineStarting(plain, "  %"),
            "  %         5 10 15 20 25 30 35 40 45 50    60 65 70 75 80 85 90 95 AL AL    AL");
  EXPECT_EQ(LineStarting(plain, "  GRAY"), "  GRAY                       GL");
}

// The current hour is marked only when the chart is of today by the run's clock.
TEST_F(PlanTest, NowIsMarkedOnlyOnTodaysCharts) {
  const std::vector<std::string> plan = {"plan", "--tx", "JO01", "--rx", "FN31"};
  const std::vector<std::string> bands = {"bands", "--tx", "JO01", "--rx", "FN31"};
  const auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };
  struct Case {
    std::vector<std::string> words;
    std::map<std::string, std::string> environment;
    std::string nowLine;  // "" when none
    std::string utcLineStart;
  };
  const std::string bandsNow = " NOW   " + std::string(16 * 3, ' ') + "NOW";
  const std::vector<Case> cases = {
      {plan, {}, " NOW   NOW", " UTC    16 17"},
      {with(plan, {"--date", "2026-12-25"}), {}, " NOW   " + std::string(16 * 3, ' ') + "NOW", " UTC     0  1"},
      {with(plan, {"--date", "2026-12-24"}), {}, "", " UTC     0  1"},
      {plan, {{"HOPWISE_DATE", "2026-12-25"}}, "", " UTC     0  1"},
      {bands, {}, bandsNow, " UTC     0  1"},
      {with(bands, {"--date", "2026-12-25"}), {}, bandsNow, " UTC     0  1"},
      {with(bands, {"--date", "2026-12-26"}), {}, "", " UTC     0  1"},
      {with(bands, {"--from", "18"}), {}, "", " UTC    18 19"},
      {bands, {{"HOPWISE_DATE", "2026-12-25"}}, "", " UTC     0  1"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ProcessResult result = Command(cases[i].words, cases[i].environment);
    ASSERT_EQ(result.exitStatus, 0) << "case " << i << ": " << result.err;
    EXPECT_EQ(LineStarting(result.out, " NOW"), cases[i].nowLine) << "case " << i;
    EXPECT_EQ(LineStarting(result.out, " UTC").substr(0, cases[i].utcLineStart.size()), cases[i].utcLineStart)
        << "case " << i;
  }
}

// JSON holds the same numbers nested by target and hour, and names the hour marked now.
TEST_F(PlanTest, JsonNestsTargetsHoursAndBands) {
  const ProcessResult result =
      Command({"plan", "--tx", "JO01", "--rx", "FN31,Boston", "--rx", "QF56", "--format", "json"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["command"], "plan");
  EXPECT_EQ(json["now"]["date"], "2026-12-25");
  EXPECT_EQ(json["now"]["hourUtc"], 16);
  ASSERT_EQ(json["targets"].size(), 2u);
  EXPECT_EQ(json["targets"][0]["receiver"]["name"], "Boston");
  const auto& hours = json["targets"][1]["hours"];
  ASSERT_EQ(hours.size(), 24u);
  EXPECT_EQ(hours[8]["date"], "2026-12-26");
  EXPECT_EQ(hours[8]["hourUtc"], 0);
  for (const auto& hour : hours) {
    ASSERT_EQ(hour["bands"].size(), api::kBandCount);
    int most = -1;
    for (const auto& band : hour["bands"]) {
      if (!band["daysPercent"].is_null()) most = std::max(most, band["daysPercent"].get<int>());
    }
    if (most < 0) {
      EXPECT_TRUE(hour["bestBand"].is_null());
      continue;
    }
    const auto best = std::find_if(hour["bands"].begin(), hour["bands"].end(),
                                   [&](const auto& band) { return band["band"] == hour["bestBand"]; });
    ASSERT_NE(best, hour["bands"].end());
    EXPECT_EQ((*best)["daysPercent"].get<int>(), most);
  }
}

TEST_F(PlanTest, TargetsAreRequiredAndRefusedPlacesNameTheOption) {
  const ProcessResult none = Command({"plan", "--tx", "JO01"});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_EQ(none.err, "hopwise plan: option --rx is required (--rx PLACE), or receivers in the station file\n");
  EXPECT_EQ(none.out, "");
  const ProcessResult bad = Command({"plan", "--tx", "JO01", "--rx", "FN31", "--rx", "91,0"});
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_EQ(bad.err, "hopwise plan: option --rx: the latitude must be within 90 degrees\n");
  const ProcessResult hour = Command({"plan", "--tx", "JO01", "--rx", "FN31", "--from", "24"});
  EXPECT_EQ(hour.exitStatus, 2);
}

// The SVG as rsvg-convert draws it: a shaded cell in its level's colour and the red frame of the current hour.
TEST_F(PlanTest, SvgShowsTheShadesAndTheCurrentHour) {
  const std::string rsvg = testing::FindProgram("rsvg-convert");
  if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert is not installed";
  const ProcessResult plan = Command({"plan", "--tx", "JO01", "--rx", "FN31", "--rx", "PM95", "--ssn", "105", "--svg",
                                      (work_ / "plan.svg").string(), "--format", "json"});
  ASSERT_EQ(plan.exitStatus, 0) << plan.err;
  const auto json = nlohmann::json::parse(plan.out);
  const ProcessResult png =
      RunProcess(rsvg, {"-o", (work_ / "plan.png").string(), (work_ / "plan.svg").string()}, work_, "", {});
  ASSERT_EQ(png.exitStatus, 0) << png.err;
  // Cell (target t, column c) spans x 150 + 30c .. +29, y 96 + 34t .. +24; the frame of the now column runs
  // down its left edge at x 148.5 +- 1.5.
  const std::string script = std::string(testing::kPythonPngRows) +
                             "w, h, bpp, rows = png_rows(sys.argv[1])\n"
                             "def px(x, y): return '%02x%02x%02x' % tuple(rows[y][x * bpp:x * bpp + 3])\n"
                             "print(px(149, 110), px(165, 100), px(195, 100), px(165, 134))\n";
  const ProcessResult pixels =
      RunProcess("/usr/bin/python3", {"-c", script, (work_ / "plan.png").string()}, work_, "", {});
  ASSERT_EQ(pixels.exitStatus, 0) << pixels.err;
  std::istringstream read(pixels.out);
  std::string frame, now, next, secondTarget;
  read >> frame >> now >> next >> secondTarget;
  EXPECT_EQ(frame, "d00000");
  const auto fillOf = [&](std::size_t target, std::size_t column) {
    const auto& hour = json["targets"][target]["hours"][column];
    int level = 0;
    for (const auto& band : hour["bands"]) {
      if (band["band"] == hour["bestBand"]) {
        api::PredictionRow row;
        row.showsValues = true;
        row.daysPercent = band["daysPercent"].get<int>();
        level = charts::DaysLevel(row);
      }
    }
    return std::string(charts::DaysLevelFill(level)).substr(1);
  };
  EXPECT_EQ(now, fillOf(0, 0));
  EXPECT_EQ(next, fillOf(0, 1));
  EXPECT_EQ(secondTarget, fillOf(1, 0));
}

}  // namespace
}  // namespace hopwise
