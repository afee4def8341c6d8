// `hopwise map` as an operator runs it: cells equal `hopwise predict` of their receiver and hour, bad input
// refused with one line, the terminal map as wide as asked, and SVG pictures that parse as XML and render with
// the transmitter, land and night where they belong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "charts/coverage_map.h"
#include "support/png_rows.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::CsvRows;
using testing::FindProgram;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;

// Prints, for an SVG, the ids of its elements with the attributes the tests read.
constexpr const char* kSvgElements =
    "import sys, xml.etree.ElementTree as ET\n"
    "ns = '{http://www.w3.org/2000/svg}'\n"
    "root = ET.parse(sys.argv[1]).getroot()\n"
    "print(root.tag == ns + 'svg', root.get('width'), root.get('height'))\n"
    "for e in root.iter():\n"
    "    if e.get('id'):\n"
    "        print(e.get('id'), e.get('cx', '-'), e.get('cy', '-'), len(e.get('d', '')), len(list(e)))\n";

// Prints the colour of each x,y argument in the PNG.
const std::string kPixels = std::string(testing::kPythonPngRows) +
                            "w, h, bpp, rows = png_rows(sys.argv[1])\n"
                            "for arg in sys.argv[2:]:\n"
                            "    x, y = map(int, arg.split(','))\n"
                            "    print(*rows[y][x * bpp:x * bpp + 3])\n";

struct Colour {
  int r = 0, g = 0, b = 0;
  [[nodiscard]] int Sum() const { return r + g + b; }
};

class MapCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by test and process, so that runs of other builds at the same time keep to their own folders.
    work_ = testing::FreshTestFolder("hopwise_map_");
  }
  void TearDown() override { fs::remove_all(work_); }

  ProcessResult Command(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    env.emplace("HOPWISE_DATE", "1990-12-21");
    return RunProcess(HOPWISE_BINARY, args, work_, "", env, 120);
  }

  // The element lines of an SVG by id ("transmitter" -> "cx cy dLength children").
  std::map<std::string, std::string> Elements(const fs::path& svg, std::string& root) {
    const std::string python = FindProgram("python3");
    if (python.empty()) return {};
    const ProcessResult run = RunProcess(python, {"-c", kSvgElements, svg.string()}, work_, "", {});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::map<std::string, std::string> elements;
    std::istringstream lines(run.out);
    std::getline(lines, root);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t blank = line.find(' ');
      elements[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return elements;
  }

  // The colours of picture points of an SVG rendered by rsvg-convert; empty when a tool is missing.
  std::vector<Colour> Pixels(const fs::path& svg, const std::vector<std::pair<double, double>>& points) {
    const std::string rsvg = FindProgram("rsvg-convert");
    const std::string python = FindProgram("python3");
    if (rsvg.empty() || python.empty()) return {};
    const fs::path png = work_ / (svg.stem().string() + ".png");
    const ProcessResult render = RunProcess(rsvg, {svg.string(), "-o", png.string()}, work_, "", {});
    EXPECT_EQ(render.exitStatus, 0) << render.err;
    std::vector<std::string> args{"-c", kPixels, png.string()};
    for (const auto& [x, y] : points) {
      args.push_back(std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    }
    const ProcessResult run = RunProcess(python, args, work_, "", {});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::vector<Colour> colours;
    std::istringstream lines(run.out);
    Colour c;
    while (lines >> c.r >> c.g >> c.b) colours.push_back(c);
    return colours;
  }

  fs::path work_;
};

// Where a place is on the equirectangular SVG (the map starts at 20, 76 and takes 3 units a degree).
std::pair<double, double> OnEquirectangular(double latitude, double longitudeEast) {
  return {20.0 + (longitudeEast + 180.0) * 3.0, 76.0 + (90.0 - latitude) * 3.0};
}

TEST_F(MapCommandTest, CellsEqualThePredictionOfTheirReceiverAndHour) {
  const std::vector<std::string> common{"--tx", "48.4N,123.3W,VICTORIA", "--date", "1990-12-21", "--ssn", "105"};
  std::vector<std::string> args{"map", "--freq", "14.2", "--from",   "20", "--to",
                                "21",  "--step", "15",   "--format", "csv"};
  args.insert(args.end(), common.begin(), common.end());
  const ProcessResult map = Command(args);
  ASSERT_EQ(map.exitStatus, 0) << map.err;
  const auto rows = CsvRows(map.out);
  ASSERT_EQ(rows.size(), 1u + 2u * 12u * 24u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"hour_utc", "latitude_deg", "longitude_deg", "locator", "distance_km",
                                      "bearing_deg", "reach", "mode", "elevation_deg", "days", "days_percent",
                                      "signal_db", "quality_index", "quality_stars", "s_meter", "db_over_s9"}));
  const auto column = [](const std::vector<std::string>& header, const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  int open = 0, closed = 0;
  for (std::size_t i = 1; i < rows.size(); i += 23) {
    const auto& row = rows[i];
    ASSERT_EQ(row.size(), rows[0].size());
    std::vector<std::string> predictArgs{
        "predict",  "--rx", row[1] + "," + row[2], "--freq", "14.2", "--from", row[0], "--to", row[0],
        "--format", "csv"};
    predictArgs.insert(predictArgs.end(), common.begin(), common.end());
    const ProcessResult predict = Command(predictArgs);
    ASSERT_EQ(predict.exitStatus, 0) << predict.err;
    const auto predicted = CsvRows(predict.out);
    ASSERT_EQ(predicted.size(), 2u);
    const std::string where = row[0] + " UTC at " + row[1] + "," + row[2];
    for (const char* field :
         {"mode", "elevation_deg", "days", "days_percent", "signal_db", "quality_stars", "s_meter", "db_over_s9"}) {
      const std::size_t mine = column(rows[0], field);
      const std::size_t theirs = column(predicted[0], field);
      ASSERT_LT(theirs, predicted[0].size()) << field;
      EXPECT_EQ(row[mine], predicted[1][theirs]) << where << " " << field;
    }
    const bool isOpen = row[column(rows[0], "reach")] == "open";
    (isOpen ? open : closed) += 1;
    EXPECT_EQ(isOpen, !predicted[1][column(predicted[0], "mode")].empty()) << where;
  }
  EXPECT_GT(open, 0);
  EXPECT_GT(closed, 0);

  // JSON holds the same cells, with the inputs.
  args[args.size() - common.size() - 1] = "json";
  const ProcessResult json = Command(args);
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  const std::string python = FindProgram("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  const ProcessResult check =
      RunProcess(python,
                 {"-c",
                  "import json,sys\nd=json.load(sys.stdin)\nprint(d['command'], d['inputs']['transmitter']['name'], "
                  "d['inputs']['frequencyMhz'], d['grid']['rows'], len(d['hours']), len(d['hours'][0]['cells']), "
                  "sum(c['reach'] == 'open' for h in d['hours'] for c in h['cells']))"},
                 work_, json.out, {});
  std::size_t openRows = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) openRows += rows[i][column(rows[0], "reach")] == "open" ? 1 : 0;
  EXPECT_EQ(check.out, "map VICTORIA 14.2 12 2 288 " + std::to_string(openRows) + "\n") << check.err;
}

TEST_F(MapCommandTest, BadInputIsRefusedWithOneLine) {
  const std::vector<std::string> tx{"--tx", "51.5N,0.1W"};
  struct Case {
    std::vector<std::string> args;
    std::string message;  // a part of the one line
  };
  const std::vector<Case> cases{
      {{"--freq", "14.2", "--step", "7"}, "divide 180"},
      {{"--freq", "14.2", "--step", "0.2"}, "at least 0.25"},
      {{"--freq", "14.2", "--step", "x"}, "not a number"},
      {{"--freq", "abc"}, "not a number"},
      {{"--freq", "0"}, "above 0"},
      {{"--band", "21m"}, "not a band"},
      {{"--band", "20m", "--freq", "14.2"}, "--freq F (MHz) or --band"},
      {{"--hour", "12"}, "--freq F (MHz) or --band"},
      {{"--freq", "14.2", "--hour", "24"}, "whole UTC hours"},
      {{"--freq", "14.2", "--hour", "12", "--from", "3"}, "one hour or a window"},
      {{"--freq", "14.2", "--show", "snr"}, "days, signal, quality or readable"},
      {{"--freq", "14.2", "--projection", "mercator"}, "equirectangular or azimuthal"},
      {{"--freq", "14.2", "--from", "1", "--to", "2", "--svg", "map.svg"}, "hour placeholder"},
      {{"--freq", "14.2", "--svg", "%02d-%02d.svg"}, "one hour placeholder"},
      {{"--freq", "14.2", "--rx", "95N,10W"}, "option --rx: the latitude"},
      {{"--freq", "14.2", "--rx", "FN31", "--rx", "PM95"}, "--rx is given more than once"},
      {{"--freq", "14.2", "--power", "-1"}, "--power"},  // 0 is the default power, as everywhere
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"map"};
    args.insert(args.end(), tx.begin(), tx.end());
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = Command(args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(run.exitStatus, 2) << joined;
    EXPECT_TRUE(run.out.empty()) << joined;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << joined << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << run.err;
  }
  // No --tx and no stored location in the working folder.
  const ProcessResult none = Command({"map", "--freq", "14.2"});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_NE(none.err.find("--tx is missing"), std::string::npos) << none.err;
  EXPECT_TRUE(fs::is_empty(work_));  // and nothing written
}

TEST_F(MapCommandTest, TerminalMapIsAsWideAsAskedAndPlainWhenPiped) {
  const ProcessResult run = Command({"map", "--tx", "51.5N,0.1W,LONDON", "--band", "20m", "--hour", "18", "--date",
                                     "2025-06-21", "--ssn", "105", "--step", "5"},
                                    {{"COLUMNS", "120"}});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  std::istringstream lines(run.out);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_EQ(all.size(), 3u + 30u + 4u);  // title, 120 / 4 map rows, legend
  EXPECT_EQ(all[0], "COVERAGE FROM LONDON (IO91wm, 51.5N 0.1W), 14.2 MHZ (20M), SHORT PATH");
  EXPECT_EQ(all[1], "21 JUN 2025, 18 UTC, SUNSPOT NUMBER 105, SOLAR FLUX 150");
  std::size_t widest = 0;
  for (std::size_t r = 3; r < 33; ++r) widest = std::max(widest, all[r].size());
  EXPECT_EQ(widest, 120u);
  // London is in the row of 51.5 N (row 6 of 30, 6 degrees each) and the column of 0.1 W (column 59 of 120).
  EXPECT_EQ(all[3 + 6].substr(59, 1), "X");
  EXPECT_NE(all[33].find("% DAYS:"), std::string::npos);

  // Below 80 columns the map still takes 80.
  const ProcessResult narrow =
      Command({"map", "--tx", "51.5N,0.1W", "--freq", "7.1", "--hour", "0", "--step", "10"}, {{"COLUMNS", "40"}});
  ASSERT_EQ(narrow.exitStatus, 0) << narrow.err;
  std::istringstream narrowLines(narrow.out);
  std::size_t count = 0;
  for (std::string line; std::getline(narrowLines, line);) ++count;
  EXPECT_EQ(count, 3u + 20u + 4u);
}

// Without --hour the map is of the program's current hour (HOPWISE_NOW stands in for the clock), titled as now on
// today's map; when HOPWISE_DATE fixes the date there is no current time, and the map is of 12 UTC whatever the
// clock says. (It used to take the system clock's hour even then.)
TEST_F(MapCommandTest, TheHourMappedByDefaultComesFromTheProgramsClock) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> date;
    std::string title;
  };
  const std::vector<Case> cases{
      {{{"HOPWISE_NOW", "2026-12-21T07:45"}, {"HOPWISE_DATE", ""}}, {}, "21 DEC 2026, 07 UTC (NOW), SUNSPOT"},
      {{{"HOPWISE_NOW", "2026-12-21T07:45"}, {"HOPWISE_DATE", ""}},
       {"--date", "2026-12-24"},
       "24 DEC 2026, 07 UTC, SUNSPOT"},
      {{{"HOPWISE_NOW", "2026-12-21T07:45"}, {"HOPWISE_DATE", "2026-12-21"}}, {}, "21 DEC 2026, 12 UTC, SUNSPOT"},
      {{{"HOPWISE_DATE", "2026-12-21"}}, {}, "21 DEC 2026, 12 UTC, SUNSPOT"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"map", "--tx", "JO01", "--band", "20m", "--step", "10"};
    args.insert(args.end(), c.date.begin(), c.date.end());
    const ProcessResult run = Command(args, c.env);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_EQ(line.rfind(c.title, 0), 0u) << line;
  }
}

TEST_F(MapCommandTest, SvgMapsRenderWithTheTransmitterLandAndNight) {
  // 200 MHz opens nothing, so land and sea show between the lines of the hatching (the points read lie between
  // them); at 12 UTC in June Africa and the Atlantic are in daylight and the central Pacific in the night.
  const ProcessResult run = Command({"map", "--tx", "51.5N,0.1W,LONDON", "--freq", "200", "--hour", "12", "--date",
                                     "2025-06-21", "--step", "5", "--svg", "flat.svg"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const ProcessResult azimuthal =
      Command({"map", "--tx", "51.5N,0.1W,LONDON", "--freq", "200", "--hour", "12", "--date", "2025-06-21", "--step",
               "5", "--projection", "azimuthal", "--svg", "round.svg"});
  ASSERT_EQ(azimuthal.exitStatus, 0) << azimuthal.err;

  std::string root;
  auto flat = Elements(work_ / "flat.svg", root);
  if (flat.empty()) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(root, "True 1120 712");
  const auto [txX, txY] = OnEquirectangular(51.5, -0.1);
  EXPECT_EQ(flat["transmitter"], "539.7 115.5 0 0");  // in the map's frame, which starts at 20, 76
  for (const char* id : {"land", "coast", "terminator"}) EXPECT_GT(std::stoi(flat[id].substr(4)), 1000) << id;
  EXPECT_NE(flat.find("graticule"), flat.end());
  EXPECT_EQ(flat.find("legend-all-day-grayline"), flat.end());  // June has no all-day grayline
  auto round = Elements(work_ / "round.svg", root);
  EXPECT_EQ(root, "True 800 932");
  EXPECT_EQ(round["transmitter"], "380 380 0 0");
  for (const char* id : {"range-rings", "bearing-ticks"}) EXPECT_NE(round.find(id), round.end()) << id;
  EXPECT_EQ(round["range-rings"], "- - 0 3");  // 5000, 10000, 15000 km

  const auto [africaX, africaY] = OnEquirectangular(5.0, 20.0);
  const auto [atlanticX, atlanticY] = OnEquirectangular(0.0, -25.0);
  const auto [pacificX, pacificY] = OnEquirectangular(0.0, -170.0);
  const std::vector<Colour> colours =
      Pixels(work_ / "flat.svg", {{txX, txY}, {africaX, africaY}, {atlanticX, atlanticY}, {pacificX, pacificY}});
  if (colours.empty()) GTEST_SKIP() << "rsvg-convert or python3 is not installed";
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_GT(colours[0].r, 180);  // the red marker
  EXPECT_LT(colours[0].g, 80);
  EXPECT_GT(colours[1].r, colours[1].b + 15);          // sandy land
  EXPECT_GT(colours[2].b, colours[2].r + 10);          // blue sea
  EXPECT_LT(colours[3].Sum(), colours[2].Sum() - 60);  // the same sea at night

  // On the azimuthal map: the marker in the middle, the Sahara on land, the corner outside the disc white.
  const MapFrame frame(MapProjection::kAzimuthal, GeoPoint{51.5f, 0.1f}, 760.0, 760.0);
  const PlanePoint sahara = frame.Project(GeoPoint{23.0f, -10.0f});
  const PlanePoint ocean = frame.Project(GeoPoint{30.0f, 40.0f});
  const std::vector<Colour> disc =
      Pixels(work_ / "round.svg",
             {{400.0, 456.0}, {20.0 + sahara.x, 76.0 + sahara.y}, {20.0 + ocean.x, 76.0 + ocean.y}, {25.0, 81.0}});
  ASSERT_EQ(disc.size(), 4u);
  EXPECT_GT(disc[0].r, 180);
  EXPECT_LT(disc[0].g, 80);
  EXPECT_GT(disc[1].r, disc[1].b + 15);
  EXPECT_GT(disc[2].b, disc[2].r + 10);
  EXPECT_EQ(disc[3].Sum(), 3 * 255);
}

TEST_F(MapCommandTest, WindowOfHoursWritesOneSvgPerHour) {
  const ProcessResult run = Command({"map", "--tx", "51.5N,0.1W", "--freq", "7.1", "--from", "23", "--to", "1",
                                     "--step", "10", "--svg", "map-%02d.svg", "--format", "csv"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const char* name : {"map-23.svg", "map-00.svg", "map-01.svg"}) {
    EXPECT_NE(ReadFile(work_ / name).find("</svg>"), std::string::npos) << name;
  }
  EXPECT_EQ(CsvRows(run.out).size(), 1u + 3u * 18u * 36u);
}

}  // namespace
}  // namespace hopwise
