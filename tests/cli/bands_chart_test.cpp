// The band chart's numbers: every cell is the prediction of that band and hour, the MUF and LUF rows are the
// hourly MUF table, the grayline hours follow the sun report's openings, and the thread count changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_levels.h"
#include "cli/command_line.h"
#include "hopwise/hopwise.h"
#include "hopwise/inputs.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::CsvRows;
using testing::ProcessResult;
using testing::RunProcess;

// Command appends this path to each run, so the tests that compare subcommands compare them for
// the same two places and day. Longitude without a letter counts west as positive: 123.3 is
// Victoria's west longitude, as 0.1W is London's. The expected grayline opening of 1514 to 1650
// UTC holds for this path and date, so changing either breaks that test.
const std::vector<std::string> kPath = {"--tx",   "48.4,123.3,Victoria", "--rx", "51.5N,0.1W,London",
                                        "--date", "1990-12-21"};

// Runs the built program as a child process and checks its exit status and output streams. Each
// test has its own fresh folder.
class BandsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { work_ = testing::FreshTestFolder("hopwise_bands_"); }
  // GoogleTest calls this even after a failed ASSERT has left the test body, so a failing test
  // leaves no folder behind.
  void TearDown() override { fs::remove_all(work_); }

  // Builds the command line as subcommand, then the caller's options, then kPath. The vector is
  // taken by value because it is extended here, which leaves the caller's list unchanged;
  // CellsEqualThePredictionOfTheirBandAndHour needs that, since it uses c.options again as a map
  // key.
  ProcessResult Command(const std::string& subcommand, std::vector<std::string> args,
                        std::map<std::string, std::string> environment = {}) {
    args.insert(args.begin(), subcommand);
    args.insert(args.end(), kPath.begin(), kPath.end());
    // Assigned last, so it replaces a TMPDIR the caller may have passed and temporary files stay
    // in the folder that TearDown removes.
    environment["TMPDIR"] = work_.string();
    return RunProcess(HOPWISE_BINARY, args, work_, "", environment);
  }
  fs::path work_;
};

// The mode fields (mode .. quality_stars) of `hopwise predict` for one band and hour equal those of the chart's
// cell, with the same station and angle options.
TEST_F(BandsCommandTest, CellsEqualThePredictionOfTheirBandAndHour) {
  // The frequency must be spelled as the chart prints it for that band, because it is compared as
  // text with the chart's second column and also passed to predict.
  struct Case {
    const char* band;
    const char* frequency;
    int hour;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"20M", "14.2", 17, {}},
      {"40M", "7.1", 3, {}},
      {"160M", "1.85", 2, {}},
      {"30M", "10.12", 12, {}},
      {"10M", "28.5", 15, {}},
      {"60M", "5.35", 20, {"--power", "0.1", "--rx-antenna", "isotropic"}},
      {"80M", "3.6", 0, {"--power", "0.1", "--rx-antenna", "isotropic"}},
      {"17M", "18.1", 17, {"--max-angle", "10", "--tx-antenna", "vertical", "--long"}},
  };
  // One chart per distinct option list. The eight cases have three lists (none, low power with an
  // isotropic receiving antenna, long path with a vertical), so bands runs three times and predict
  // eight times.
  std::map<std::vector<std::string>, std::vector<std::vector<std::string>>> charts;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.band) + " at " + std::to_string(c.hour));
    if (!charts.count(c.options)) {
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"--format", "csv"});
      const ProcessResult bands = Command("bands", args);
      ASSERT_EQ(bands.exitStatus, 0) << bands.err;
      charts[c.options] = CsvRows(bands.out);
      // One header line plus 10 bands of 24 hours, 241 rows.
      ASSERT_EQ(charts[c.options].size(), 1u + 10u * 24u);
    }
    std::vector<std::string> args = c.options;
    // Equal --from and --to ask for a single hour, so the first row after the header is the one
    // wanted.
    args.insert(args.end(), {"--freq", c.frequency, "--from", std::to_string(c.hour), "--to", std::to_string(c.hour),
                             "--format", "csv"});
    const ProcessResult predict = Command("predict", args);
    ASSERT_EQ(predict.exitStatus, 0) << predict.err;
    const auto predicted = CsvRows(predict.out);
    ASSERT_GE(predicted.size(), 2u);
    ASSERT_EQ(predicted[1].size(), 11u);
    // Drops the first of the 11 predict columns and keeps 10 fields. They line up with chart
    // columns 3 to 12, which follow the band, frequency and hour.
    const std::vector<std::string> expected(predicted[1].begin() + 1, predicted[1].end());
    bool found = false;
    for (const auto& row : charts[c.options]) {
      // The size test comes first, so the column accesses here and below stay inside the row.
      if (row.size() == 16 && row[0] == c.band && row[2] == std::to_string(c.hour)) {
        found = true;
        EXPECT_EQ(row[1], c.frequency);
        // The fields are compared as printed text, so a difference in rounding or formatting
        // between the two commands fails as well.
        EXPECT_EQ(std::vector<std::string>(row.begin() + 3, row.begin() + 13), expected);
      }
    }
    // Without this, a chart lacking the band or hour would pass, as the loop would have compared
    // nothing.
    EXPECT_TRUE(found);
  }
}

TEST_F(BandsCommandTest, MufAndLufRowsEqualTheHourlyMufTableAndGraylineHoursTheSunReport) {
  const ProcessResult muf = Command("muf", {"--format", "csv"});
  ASSERT_EQ(muf.exitStatus, 0) << muf.err;
  const auto table = CsvRows(muf.out);
  ASSERT_EQ(table.size(), 25u);
  const ProcessResult bands = Command("bands", {"--format", "csv"});
  ASSERT_EQ(bands.exitStatus, 0) << bands.err;
  const auto rows = CsvRows(bands.out);
  ASSERT_EQ(rows.size(), 241u);
  // The sun report of this path: "*** POSSIBLE GRAYLINE OPENING FROM 1514 TO 1650 UTC".
  const ProcessResult sun = Command("sun", {});
  // Pins the window on which the expected grayline hours below rest; if the report changed, this
  // would fail first and show the cause.
  ASSERT_NE(sun.out.find("OPENING FROM 1514 TO 1650 UTC"), std::string::npos) << sun.out;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    ASSERT_EQ(row.size(), 16u);
    const int hour = std::stoi(row[2]);
    SCOPED_TRACE(row[0] + " at " + row[2]);
    // The added 1 skips the table's header, so hour 0 is read from row 1. The column order
    // differs: the table has LUF before MUF, the chart MUF before LUF.
    EXPECT_EQ(row[13], table[static_cast<std::size_t>(hour) + 1][2]);  // muf_mhz
    EXPECT_EQ(row[14], table[static_cast<std::size_t>(hour) + 1][1]);  // luf_mhz
    // 1514 falls in hour 15 and 1650 in hour 16, so just these two hours carry the mark, in each
    // band's rows.
    EXPECT_EQ(row[15], hour == 15 || hour == 16 ? "1" : "0");
  }
}

TEST_F(BandsCommandTest, HoursWindowJsonAndRefusedOptions) {
  // --from 22 --to 1 shows 22, 23, 0 and 1, in that order.
  const ProcessResult json = Command("bands", {"--from", "22", "--to", "1", "--format", "json"});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  // Python serves as an independent JSON parser. The sorted set of cell counts collapses to [4]
  // only if all the bands have four cells, and the tenth band shows that the cells keep the order
  // of the hours.
  const ProcessResult python =
      RunProcess("/usr/bin/python3",
                 {"-c",
                  "import json,sys; d=json.load(sys.stdin); "
                  "print([h['hourUtc'] for h in d['hours']], len(d['bands']), "
                  "sorted(set(len(b['cells']) for b in d['bands'])), [c['hourUtc'] for c in d['bands'][9]['cells']])"},
                 work_, json.out, {});
  // 127 is the usual status for a program that could not be started, so on a machine without this
  // Python the JSON content goes unchecked.
  if (python.exitStatus != 127) {
    EXPECT_EQ(python.exitStatus, 0) << python.err;
    EXPECT_EQ(python.out, "[22, 23, 0, 1] 10 [4] [22, 23, 0, 1]\n");
  }

  struct Refused {
    std::vector<std::string> args;
    const char* message;
  };
  const Refused refused[] = {
      {{"--from", "2.5"}, "option --from: the hours are whole UTC hours 0..23"},
      {{"--to", "24"}, "option --to: the hours are whole UTC hours 0..23"},
      {{"--from", "-1"}, "option --from: the hours are whole UTC hours 0..23"},
      {{"--step", "2"}, "unknown option '--step'"},
      {{"--svg", ""}, "option --svg needs a file name"},
      {{"--svg", "no/such/folder/chart.svg"}, "option --svg: cannot write 'no/such/folder/chart.svg'"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.message);
    const ProcessResult result = Command("bands", r.args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
    // A refused command must leave standard output empty, so that a script reading the CSV or JSON
    // never takes in part of a chart.
    EXPECT_EQ(result.out, "");
  }
}

api::Path VictoriaLondonPath(float txLat, float txLon, float rxLat, float rxLon, int day, int month, int year,
                             float sunspotNumber) {
  api::PathRequest request;
  request.transmitter = api::Place{"TX", txLat, txLon};
  request.receiver = api::Place{"RX", rxLat, rxLon};
  request.date = api::Date{year, month, day};
  request.solar = api::SolarActivity::FromSunspotNumber(sunspotNumber);
  return api::SetUpPath(request);
}

void ExpectSameCharts(const api::BandChart& a, const api::BandChart& b) {
  // The loop indexes both charts by the same i, so a size mismatch must stop here. ASSERT returns
  // from this helper only; the calling test goes on.
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    const api::PredictionRow& x = a.cells[i];
    const api::PredictionRow& y = b.cells[i];
    // Exact equality without tolerance is intended: the thread count may not change even the last
    // digit of a result.
    EXPECT_EQ(x.mode, y.mode);
    EXPECT_EQ(x.timeUtc, y.timeUtc);
    EXPECT_EQ(x.elevationDeg, y.elevationDeg);
    EXPECT_EQ(x.txEndAngleDeg, y.txEndAngleDeg);
    EXPECT_EQ(x.rxEndAngleDeg, y.rxEndAngleDeg);
    EXPECT_EQ(x.days, y.days);
    EXPECT_EQ(x.signalDb, y.signalDb);
    EXPECT_EQ(x.showsValues, y.showsValues);
    EXPECT_EQ(x.daysPercent, y.daysPercent);
    EXPECT_EQ(x.qualityStars, y.qualityStars);
  }
  EXPECT_EQ(a.mufMhz, b.mufMhz);
  EXPECT_EQ(a.lufMhz, b.lufMhz);
  EXPECT_EQ(a.graylineHour, b.graylineHour);
}

// One thread, several, and more threads than cells give the same chart, on a long path and on a short one
// (where the single-E-hop candidate takes part).
TEST(BandChartTest, ResultsDoNotDependOnTheThreadCount) {
  const api::Path paths[] = {VictoriaLondonPath(48.4f, 123.3f, 51.5f, 0.1f, 21, 12, 1990, 105.0f),
                             VictoriaLondonPath(51.5f, 0.1f, 41.9f, -12.5f, 15, 6, 2024, 150.0f)};
  for (const api::Path& path : paths) {
    const api::BandChartRequest chartRequest = api::DefaultBandChartRequest();
    const api::BandChart single = api::ComputeBandChart(path, chartRequest, 1);
    ASSERT_EQ(single.cells.size(), 240u);
    int usable = 0;
    // Two charts without a usable cell would also compare equal, so the single-thread reference
    // must first show real values.
    for (const api::PredictionRow& cell : single.cells) usable += cell.showsValues ? 1 : 0;
    EXPECT_GT(usable, 20);  // a chart with open bands, not 240 empty cells
    for (const int threads : {2, 5, 64, api::kThreadsFromWork}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      ExpectSameCharts(single, api::ComputeBandChart(path, chartRequest, threads));
    }
  }
}

TEST(BandChartTest, ThreadCountFromTheEnvironment) {
  struct Case {
    const char* value;
    int expected;
  };
  // A count beyond what a computation can use is held to that by the computation itself.
  const int fromWork = api::kThreadsFromWork;
  // Surrounding blanks are accepted and 200 passes through unreduced. Unset, empty, zero,
  // negative, fractional and non-numeric text all fall back to kThreadsFromWork, as does 1e39,
  // which is beyond the range of int and of a 32-bit float.
  const Case cases[] = {
      {nullptr, fromWork}, {"1", 1},       {" 3 ", 3},         {"200", 200},       {"0", fromWork},   {"-2", fromWork},
      {"2.5", fromWork},   {"", fromWork}, {"four", fromWork}, {"1e39", fromWork}, {"1D1", fromWork},
  };
  for (const Case& c : cases) {
    // The null case stands for an unset variable and must not reach the trace as a null C string.
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    EXPECT_EQ(api::ThreadCountOf(c.value), c.expected);
  }
}

TEST(BandChartTest, ChartHoursRunAcrossMidnight) {
  EXPECT_EQ(api::HoursFromTo(0, 23).size(), 24u);
  EXPECT_EQ(api::HoursFromTo(20, 3), (std::vector<int>{20, 21, 22, 23, 0, 1, 2, 3}));
  EXPECT_EQ(api::HoursFromTo(5, 5), (std::vector<int>{5}));
  // A range ending one hour before its start wraps through midnight to the whole day, 6 to 23 and
  // then 0 to 5, whereas equal ends give a single hour.
  EXPECT_EQ(api::HoursFromTo(6, 5).size(), 24u);
}

// An hour is marked when an opening window (closed, in minutes) meets [hour:00, hour+1:00); the part of a window
// past midnight marks the first hours of the day.
TEST(BandChartTest, GraylineWindowsMarkTheHoursTheyOverlap) {
  struct Case {
    api::MinuteWindow window;
    std::vector<int> hours;
  };
  const Case cases[] = {
      {{914, 1010}, {15, 16}}, {{900, 959}, {15}},
      {{899, 900}, {14, 15}},                               // ends on the hour: that hour is met
      {{960, 960}, {16}},                                   // an opening that only touches
      {{1, 30}, {0}},          {{1420, 1500}, {0, 1, 23}},  // 2340 to 0100 of the next day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.startMinute) + ".." + std::to_string(c.window.endMinute));
    std::vector<int> marked;
    for (int hour = 0; hour < 24; ++hour) {
      // Hours are probed in ascending order, so a window across midnight is listed as 0, 1, 23 and
      // not from its start.
      if (api::OpeningOverlapsHour(c.window, hour)) marked.push_back(hour);
    }
    EXPECT_EQ(marked, c.hours);
  }

  // The windows are the sun report's openings: Victoria to London on 21 December 1990, 1514 to 1650 UTC.
  const api::Path path = VictoriaLondonPath(48.4f, 123.3f, 51.5f, 0.1f, 21, 12, 1990, 105.0f);
  ASSERT_NE(api::SunReportText(path).find("*** POSSIBLE GRAYLINE OPENING FROM 1514 TO 1650 UTC"), std::string::npos);
  const auto& windows = path.Figures().graylineOpenings;
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].startMinute, 15 * 60 + 14);
  EXPECT_EQ(windows[0].endMinute, 16 * 60 + 50);
}

TEST(BandChartTest, DaysLevelsAtTheirEdges) {
  struct Case {
    bool usable;
    int percent;
    int level;
  };
  // Both sides of each threshold at 10, 30, 50, 70 and 90 percent are tried. A usable cell with 0
  // percent is level 1; level 0 is kept for cells that show no values.
  const Case cases[] = {{false, 0, 0}, {true, 0, 1},  {true, 9, 1},  {true, 10, 2}, {true, 29, 2},
                        {true, 30, 3}, {true, 49, 3}, {true, 50, 4}, {true, 69, 4}, {true, 70, 5},
                        {true, 89, 5}, {true, 90, 6}, {true, 100, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent));
    api::PredictionRow cell;
    cell.showsValues = c.usable;
    cell.daysPercent = c.percent;
    EXPECT_EQ(charts::DaysLevel(cell), c.level);
  }
  EXPECT_EQ(charts::DaysLevelRange(1), "0-9");
  // The top level is one value wider than 70-89, since it takes in 100 itself.
  EXPECT_EQ(charts::DaysLevelRange(6), "90-100");
}

}  // namespace
}  // namespace hopwise
