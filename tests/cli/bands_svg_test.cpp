// The SVG charts of `hopwise bands --svg` and `hopwise muf --svg`: well-formed XML with one cell per band and hour
// and two curves, names escaped, and a PNG of the expected size from rsvg-convert.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charts/svg_chart.h"
#include "charts/utf8_text.h"
#include "hopwise/hopwise.h"
#include "support/png_rows.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::FindProgram;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;

// Reads the SVG with Python's XML parser and lists: the root (svg, version, width, height), the first text, every
// cell id, and per curve its id and number of points.
constexpr const char* kSvgSummary =
    "import sys, xml.etree.ElementTree as ET\n"
    "ns = '{http://www.w3.org/2000/svg}'\n"
    "root = ET.parse(sys.argv[1]).getroot()\n"
    "print(root.tag == ns + 'svg', root.get('version'), root.get('width'), root.get('height'))\n"
    "print(next(root.iter(ns + 'text')).text)\n"
    "for e in root.iter(ns + 'rect'):\n"
    "    if e.get('class') == 'cell': print('cell', e.get('id'))\n"
    "for e in root.iter(ns + 'polyline'):\n"
    "    print('curve', e.get('id'), len(e.get('points').split()))\n";

struct SvgSummary {
  std::string root;
  std::string title;
  std::vector<std::string> cells;
  std::vector<std::string> curves;  // "muf-curve 24"
};

class BandsSvgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_svg_");
    python_ = FindProgram("python3");
    if (python_.empty()) GTEST_SKIP() << "python3 is not installed";
  }
  void TearDown() override { fs::remove_all(work_); }

  ProcessResult Command(std::vector<std::string> args) {
    return RunProcess(HOPWISE_BINARY, args, work_, "", {{"TMPDIR", work_.string()}, {"HOPWISE_DATE", "1990-12-21"}});
  }

  SvgSummary Summary(const fs::path& svg) {
    const ProcessResult python = RunProcess(python_, {"-c", kSvgSummary, svg.string()}, work_, "", {});
    EXPECT_EQ(python.exitStatus, 0) << python.err;
    SvgSummary summary;
    std::istringstream lines(python.out);
    std::getline(lines, summary.root);
    std::getline(lines, summary.title);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("cell ", 0) == 0) summary.cells.push_back(line.substr(5));
      if (line.rfind("curve ", 0) == 0) summary.curves.push_back(line.substr(6));
    }
    return summary;
  }

  // Renders with rsvg-convert and returns the PNG's width and height (from its header), or -1, -1.
  std::pair<long, long> RenderedSize(const fs::path& svg) {
    const std::string rsvg = FindProgram("rsvg-convert");
    if (rsvg.empty()) return {-2, -2};
    const fs::path png = work_ / (svg.stem().string() + ".png");
    const ProcessResult render = RunProcess(rsvg, {svg.string(), "-o", png.string()}, work_, "", {});
    EXPECT_EQ(render.exitStatus, 0) << render.err;
    const std::string bytes = ReadFile(png);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {-1, -1};
    const auto number = [&](std::size_t at) {
      long value = 0;
      for (std::size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
      return value;
    };
    return {number(16), number(20)};
  }

  fs::path work_;
  std::string python_;
};

TEST_F(BandsSvgTest, BandChartHasOneCellPerBandAndHourAndTwoCurves) {
  const ProcessResult bands = Command(
      {"bands", "--tx", "48.4,123.3,Victoria", "--rx", "51.5N,0.1W,London", "--svg", "chart.svg", "--format", "csv"});
  ASSERT_EQ(bands.exitStatus, 0) << bands.err;
  const SvgSummary summary = Summary(work_ / "chart.svg");
  EXPECT_EQ(summary.root, "True 1.1 936 684");
  EXPECT_EQ(summary.title, "BAND CHART: Victoria (CN88ij) TO London (IO91wm), SHORT PATH, 7662 KM");
  std::set<std::string> expected;
  for (const api::AmateurBand& band : api::AmateurBands()) {
    for (int hour = 0; hour < 24; ++hour)
      expected.insert("cell-" + std::string(band.name) + "-" + std::to_string(hour));
  }
  EXPECT_EQ(summary.cells.size(), 240u);
  EXPECT_EQ(std::set<std::string>(summary.cells.begin(), summary.cells.end()), expected);
  EXPECT_EQ(summary.curves, (std::vector<std::string>{"muf-curve 24", "luf-curve 24"}));

  const auto size = RenderedSize(work_ / "chart.svg");
  if (size.first == -2) GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
  EXPECT_EQ(size, (std::pair<long, long>{936, 684}));
}

TEST_F(BandsSvgTest, MufChartHasTwoCurvesOverTheDay) {
  const ProcessResult muf =
      Command({"muf", "--tx", "48.4,123.3,Victoria", "--rx", "51.5N,0.1W,London", "--svg", "muf.svg"});
  ASSERT_EQ(muf.exitStatus, 0) << muf.err;
  EXPECT_NE(muf.out.find("LUF, MHZ"), std::string::npos);  // the table is still written
  const SvgSummary summary = Summary(work_ / "muf.svg");
  EXPECT_EQ(summary.root, "True 1.1 936 364");
  EXPECT_EQ(summary.title, "MUF AND LUF: Victoria (CN88ij) TO London (IO91wm), SHORT PATH, 7662 KM");
  EXPECT_TRUE(summary.cells.empty());
  EXPECT_EQ(summary.curves, (std::vector<std::string>{"muf-curve 24", "luf-curve 24"}));

  const auto size = RenderedSize(work_ / "muf.svg");
  if (size.first == -2) GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
  EXPECT_EQ(size, (std::pair<long, long>{936, 364}));
}

// Names are the operator's text: markup characters, a control character and bytes that are not UTF-8 still give
// a well-formed document, with the markup characters shown as typed. A window of three hours has three columns.
TEST_F(BandsSvgTest, NamesAreEscapedAndTheHoursWindowSetsTheColumns) {
  const ProcessResult bands =
      Command({"bands", "--tx", "48.4,123.3,A&B <\"x\">", "--rx", "51.5N,0.1W,Caf\xc3\xa9 \x01\xff's", "--from", "23",
               "--to", "1", "--svg", "names.svg"});
  ASSERT_EQ(bands.exitStatus, 0) << bands.err;
  const SvgSummary summary = Summary(work_ / "names.svg");
  EXPECT_EQ(summary.title,
            "BAND CHART: A&B <\"x\"> (CN88ij) TO Caf\xc3\xa9 ?"
            "?'s (IO91wm), SHORT PATH, 7662 KM");
  EXPECT_EQ(summary.cells.size(), 30u);
  EXPECT_NE(std::find(summary.cells.begin(), summary.cells.end(), "cell-160M-23"), summary.cells.end());
  EXPECT_NE(std::find(summary.cells.begin(), summary.cells.end(), "cell-10M-1"), summary.cells.end());
  EXPECT_EQ(summary.curves, (std::vector<std::string>{"muf-curve 3", "luf-curve 3"}));
}

// A cell is shaded by its level with its stars written in; a MUF that is not a number is left out of its curve.
// Reads a PNG that rsvg-convert wrote (8-bit RGB or RGBA, not interlaced) and prints the colours found in each
// rectangle "x y width height" given after the file, one line per rectangle, sorted.
const std::string kPngColours = std::string(testing::kPythonPngRows) +
                                "last = max(int(r.split()[1]) + int(r.split()[3]) for r in sys.argv[2:])\n"
                                "w, h, bpp, rows = png_rows(sys.argv[1], last)\n"
                                "for r in sys.argv[2:]:\n"
                                "    x0, y0, rw, rh = map(int, r.split())\n"
                                "    found = sorted({'%02x%02x%02x' % tuple(rows[y][x * bpp:x * bpp + 3]) "
                                "for y in range(y0, y0 + rh)\n"
                                "                    for x in range(x0, x0 + rw)})\n"
                                "    print(' '.join(found))\n";

// Rendered to pixels, a cell without a usable mode is hatched and shares no colour with a 0-9 % cell, which is one
// clear shade.
TEST_F(BandsSvgTest, NoModeLooksNothingLikeTheLowestShade) {
  const std::string rsvg = FindProgram("rsvg-convert");
  if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
  api::BandChart chart;
  chart.hoursUtc = {0, 1};
  chart.cells.assign(2 * api::kBandCount, api::PredictionRow{});
  chart.cells[1].showsValues = true;  // 160M at 1 UTC: 5 % of the days
  chart.cells[1].daysPercent = 5;
  chart.mufMhz = {10.0f, 10.0f};
  chart.lufMhz = {3.0f, 3.0f};
  chart.graylineHour = {false, false};
  testing::WriteFile(work_ / "levels.svg", charts::BandChartSvg(chart, api::ChartCaption{"A TO B", "1 JAN 2000"}));
  const ProcessResult render =
      RunProcess(rsvg, {(work_ / "levels.svg").string(), "-o", (work_ / "levels.png").string()}, work_, "", {});
  ASSERT_EQ(render.exitStatus, 0) << render.err;
  // The inside of the two cells of the first row (x 97..128 and 131..162, y 85..106).
  const ProcessResult colours = RunProcess(
      python_, {"-c", kPngColours, (work_ / "levels.png").string(), "101 89 24 14", "135 89 24 14"}, work_, "", {});
  ASSERT_EQ(colours.exitStatus, 0) << colours.err;
  std::istringstream lines(colours.out);
  std::string noMode, lowest;
  std::getline(lines, noMode);
  std::getline(lines, lowest);
  EXPECT_EQ(lowest, "fff176");
  // White between the stripes and grey stripes (their edges smoothed): only neutral greys, some of them dark.
  std::istringstream found(noMode);
  std::string colour;
  int darkest = 255;
  bool white = false;
  while (found >> colour) {
    SCOPED_TRACE(colour);
    const int red = std::stoi(colour.substr(0, 2), nullptr, 16);
    EXPECT_EQ(colour.substr(0, 2), colour.substr(2, 2));
    EXPECT_EQ(colour.substr(0, 2), colour.substr(4, 2));
    darkest = std::min(darkest, red);
    white = white || colour == "ffffff";
  }
  EXPECT_TRUE(white) << noMode;
  EXPECT_LE(darkest, 0xd0) << noMode;
}

TEST(SvgTextTest, CellsCarryTheirShadeAndStarsAndCurvesSkipWhatIsNotANumber) {
  using charts::DaysLevelFill;
  api::BandChart chart;
  chart.hoursUtc = {7};
  chart.cells.assign(api::kBandCount, api::PredictionRow{});
  api::PredictionRow& open = chart.cells[5];  // 20M
  open.showsValues = true;
  open.mode = "2F2";
  open.daysPercent = 95;
  open.signalDb = 51.6f;
  open.qualityIndex = 49;
  open.qualityStars = "****";
  chart.mufMhz = {21.0f};
  chart.lufMhz = {4.0f};
  chart.graylineHour = {true};
  const std::string svg = charts::BandChartSvg(chart, api::ChartCaption{"A TO B", "1 JAN 2000"});
  const std::size_t cell = svg.find("<rect id=\"cell-20M-7\"");
  ASSERT_NE(cell, std::string::npos);
  const std::string element = svg.substr(cell, svg.find("</rect>", cell) - cell);
  EXPECT_NE(element.find("fill=\"" + std::string(DaysLevelFill(6)) + "\""), std::string::npos) << element;
  // The tooltip holds the whole cell, the signal also as an S-meter reading.
  EXPECT_NE(element.find("<title>20M 7 UTC: 2F2, 95 % DAYS, 52 DB (S9+10), QUALITY 49 ****</title>"), std::string::npos)
      << element;
  EXPECT_NE(svg.find(">****</text>", cell), std::string::npos);
  EXPECT_NE(svg.find("<rect id=\"cell-10M-7\" class=\"cell\" x=\"97\" y=\"301\" width=\"32\" height=\"22\" fill=\"" +
                     std::string(charts::BandCellFill(0)) + "\"><title>10M 7 UTC: NO USABLE MODE</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("class=\"grayline-mark\""), std::string::npos);
  // Every band is a labelled line on the curve panel; the legend explains the stars.
  for (const api::AmateurBand& band : api::AmateurBands()) {
    EXPECT_NE(svg.find("id=\"band-" + std::string(band.name) + "\""), std::string::npos) << band.name;
  }
  EXPECT_NE(svg.find("**** 40 OR MORE"), std::string::npos);

  api::HourlyMuf table;
  for (std::size_t hour = 0; hour < 24; ++hour) {
    table.mufMhz[hour] = 20.0f;
    table.lufMhz[hour] = 5.0f;
  }
  table.mufMhz[3] = std::numeric_limits<float>::quiet_NaN();
  const std::string muf =
      charts::MufChartSvg(table, std::vector<bool>(24, false), api::ChartCaption{"A TO B", "1 JAN 2000"});
  const std::size_t curve = muf.find("id=\"muf-curve\"");
  ASSERT_NE(curve, std::string::npos);
  const std::size_t points = muf.find("points=\"", curve) + 8;
  const std::string list = muf.substr(points, muf.find('"', points) - points);
  EXPECT_EQ(std::count(list.begin(), list.end(), ','), 23);
  EXPECT_EQ(muf.find("nan"), std::string::npos);
  EXPECT_NE(muf.find("id=\"band-20M\""), std::string::npos);
}

TEST(SvgTextTest, XmlTextEscapesMarkupAndReplacesWhatXmlCannotHold) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"plain 20M", "plain 20M"},
      {"a&b<c>\"d\"'e'", "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;"},
      {"tab\tend", "tab\tend"},
      {"bell\x07 del\x7f", "bell? del?"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb"},  // 2, 3, 4 bytes
      {"lone \x80 cut \xc3", "lone ? cut ?"},
      {"overlong \xc0\xaf surrogate \xed\xa0\x80", "overlong ?? surrogate ???"},
      // Once written as they were, which no XML reader takes; U+FFFD just below them is a character.
      {"not \xef\xbf\xbe\xef\xbf\xbf, is \xef\xbf\xbd", "not ??, is \xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(charts::XmlText(c.text), c.expected);
  }
}

TEST(TerminalTextTest, ControlsAndBrokenBytesAreWrittenOutAndCharactersKept) {
  struct Case {
    std::string text;
    bool keepLineFeeds;
    const char* expected;
  };
  const Case cases[] = {
      {"plain \\ caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb", false,
       "plain \\ caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb"},
      {"\x1b[2J\x1b]0;title\x07", false, "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("nul\0tab\tcr\rdel\x7f", 15), false, "nul\\x00tab\\x09cr\\x0ddel\\x7f"},
      {"two\nlines\n", false, "two\\x0alines\\x0a"},
      {"two\nlines\n", true, "two\nlines\n"},
      // C1 controls as UTF-8 and as the lone bytes an 8-bit terminal obeys; U+00A0 is a character.
      {"csi \xc2\x9b bare \x9b nbsp \xc2\xa0 cut \xe2\x82", false,
       "csi \\u009b bare \\x9b nbsp \xc2\xa0 cut \\xe2\\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(charts::WithVisibleControls(c.text, c.keepLineFeeds), c.expected);
  }
}

}  // namespace
}  // namespace hopwise
