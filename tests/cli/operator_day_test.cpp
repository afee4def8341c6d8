// The rough edges a new operator met: the local hours in the MUF table, one hour of a prediction, a zone-method
// band chart for a long path (and a short one refused with the reason), the note on a place in signed degrees,
// and the current hour marked on the MUF chart's picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "answers/place_note.h"
#include "support/png_rows.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::CsvRows;
using testing::ProcessResult;
using testing::RunProcess;

// Runs the built hopwise program as a child process and checks its exit status, its two output
// streams and the pictures it writes. Each test gets a fresh folder, which serves as working,
// configuration and temporary folder and is removed afterwards, so no test sees another's files.
// The tests go through Command, which fixes the date and the time zone to keep the expected
// figures stable; they mostly compare two runs that must agree, or one run with an exact text.
class OperatorDayTest : public ::testing::Test {
 protected:
  void SetUp() override { work_ = testing::FreshTestFolder("hopwise_operator_day_"); }
  void TearDown() override { fs::remove_all(work_); }
  // A test may replace HOPWISE_DATE and TZ, since emplace leaves an entry that is already there;
  // the configuration and temporary folders are assigned, so they win over whatever the caller
  // passes.
  ProcessResult Command(const std::vector<std::string>& args, std::map<std::string, std::string> environment = {}) {
    environment.emplace("HOPWISE_DATE", "1990-12-21");
    environment["XDG_CONFIG_HOME"] = (work_ / "config").string();
    environment["TMPDIR"] = work_.string();
    environment.emplace("TZ", "UTC");
    return RunProcess(HOPWISE_BINARY, args, work_, "", environment);
  }
  fs::path work_;
};

TEST_F(OperatorDayTest, MufTableGainsTheLocalHours) {
  const std::vector<std::string> words = {"muf", "--tx", "JO01", "--rx", "FN31"};
  const ProcessResult plain = Command(words);
  std::vector<std::string> local = words;
  local.push_back("--local-time");
  const ProcessResult india = Command(local, {{"TZ", "Asia/Kolkata"}});
  ASSERT_EQ(india.exitStatus, 0) << india.err;
  std::istringstream a(plain.out), b(india.out);
  std::string left, right;
  int rows = 0;
  while (std::getline(a, left) && std::getline(b, right)) {
    // Equal lines are skipped uncounted, so rows numbers only the lines that the local time
    // changed.
    if (left == right) continue;
    // Only the table's lines differ, and each only by what is added at its end.
    while (!left.empty() && left.back() == ' ') left.pop_back();
    // rfind from position 0 can match only at the start, which makes this a prefix test: the plain
    // line, less its trailing blanks, must open the longer one.
    ASSERT_EQ(right.rfind(left, 0), 0u) << right;
    const std::string added = right.substr(left.size());
    if (rows == 0) {
      EXPECT_NE(added.find("LOCAL (IST)"), std::string::npos) << right;
    } else {
      // Row 1 is 0 UTC and India is 5:30 ahead: row 1 gives 5:30, and row 20, which is 19 UTC,
      // gives (19 + 5) % 24 = 0, so 0:30.
      EXPECT_NE(added.find(std::to_string((rows - 1 + 5) % 24) + ":30"), std::string::npos) << right;
    }
    ++rows;
  }
  // The heading and 24 hours; this also fails if the option changed nothing at all.
  EXPECT_EQ(rows, 25);
}

TEST_F(OperatorDayTest, PredictTakesOneHour) {
  const std::vector<std::string> path = {"predict", "--tx", "JO01", "--rx", "QF56", "--band", "20m", "--format", "csv"};
  std::vector<std::string> hour = path, window = path, both = path;
  hour.insert(hour.end(), {"--hour", "7"});
  window.insert(window.end(), {"--from", "7", "--to", "7"});
  // The single hour and the window contradict each other, so the command must refuse the pair
  // instead of choosing one.
  both.insert(both.end(), {"--hour", "7", "--from", "3"});
  const ProcessResult one = Command(hour);
  ASSERT_EQ(one.exitStatus, 0) << one.err;
  EXPECT_EQ(one.out, Command(window).out);
  // The heading and the row of 7 UTC.
  EXPECT_EQ(CsvRows(one.out).size(), 2u);
  const ProcessResult refused = Command(both);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.err.find("--hour"), std::string::npos) << refused.err;
  EXPECT_EQ(Command({"predict", "--tx", "JO01", "--rx", "QF56", "--band", "20m", "--hour", "7.5"}).exitStatus, 2);
}

// Each cell of a zone-method chart is that hour's zone-method prediction of the band.
TEST_F(OperatorDayTest, BandsByAZoneMethodAreThePredictionsOfEachHour) {
  for (const std::string method : {"zone", "zone-skew"}) {
    const ProcessResult chart = Command(
        {"bands", "--tx", "JO01", "--rx", "QF56", "--method", method, "--from", "6", "--to", "8", "--format", "csv"});
    ASSERT_EQ(chart.exitStatus, 0) << chart.err;
    const auto rows = CsvRows(chart.out);
    // A heading, then ten bands for each of the hours 6, 7 and 8, as the window includes its last
    // hour.
    ASSERT_EQ(rows.size(), 1u + 10u * 3u);
    for (const std::string band : {"40m", "20m", "10m"}) {
      const ProcessResult predict = Command({"predict", "--tx", "JO01", "--rx", "QF56", "--method", method, "--band",
                                             band, "--from", "6", "--to", "8", "--format", "csv"});
      ASSERT_EQ(predict.exitStatus, 0) << predict.err;
      const auto predicted = CsvRows(predict.out);
      // The option takes 40m, but the chart's CSV writes 40M.
      std::string upper = band;
      upper.back() = 'M';
      std::size_t compared = 0;
      for (const auto& row : rows) {
        if (row[0] != upper) continue;
        for (const auto& p : predicted) {
          if (p[0] != row[2]) continue;
          // The chart has the band and the hour ahead of its figures, so its columns 3 to 12 stand
          // against columns 1 to 10 of the prediction, whose hour is column 0.
          for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(row[2 + i], p[i]) << method << " " << band << " " << row[2];
          ++compared;
        }
      }
      // The comparisons sit behind two filters and would pass unseen if no row matched; three
      // matches prove that each hour was compared.
      EXPECT_EQ(compared, 3u) << method << " " << band;
    }
  }
  const ProcessResult shorter = Command({"bands", "--tx", "JO01", "--rx", "FN31", "--method", "zone"});
  EXPECT_EQ(shorter.exitStatus, 2);
  EXPECT_EQ(shorter.out, "");
  EXPECT_EQ(shorter.err,
            "hopwise bands: option --method: the zone method needs a path of 8000 km or more (this one is 5519 km); "
            "shorter paths are ray traced, the default\n");
}

TEST(SignedDegreesNoteTest, OnlySignedLongitudesAreEchoed) {
  // A bare longitude counts west as positive, so -74.0 reads as 74.00E. The sign convention
  // matters only there: a suffix on the latitude alone still gets a reading, while a suffixed
  // longitude, a locator, a name or an impossible place gives none.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"40.7,-74.0", "40.70N 74.00E"},
      {"40.7,74.0,New York", "40.70N 74.00W"},
      {"-33.9, -151.2 ,Sydney", "33.90S 151.20E"},
      {"40.7N,-74", "40.70N 74.00E"},
      {"40.7,74.0W", ""},
      {"40.7N,74e", ""},
      {"FN31pr", ""},
      {"FN31,40.7", ""},
      {"boston", ""},
      {"91,0", ""},
      {"40.7,", ""},
  };
  for (const auto& [text, reading] : cases) {
    EXPECT_EQ(answers::SignedDegreesReading(text).value_or(""), reading) << text;
  }
}

TEST_F(OperatorDayTest, ASignedPlaceGetsOneNoteAndTheSameAnswer) {
  // The trailing underscore is needed because signed is a C++ keyword.
  const ProcessResult signed_ = Command({"sun", "--tx", "JO01", "--rx", "40.7,-74.0"});
  const ProcessResult suffixed = Command({"sun", "--tx", "JO01", "--rx", "40.7N,74.0E"});
  ASSERT_EQ(signed_.exitStatus, 0) << signed_.err;
  // The note goes to standard error alone, so output that is piped or saved stays the same for
  // both spellings.
  EXPECT_EQ(signed_.out, suffixed.out);
  EXPECT_EQ(suffixed.err, "");
  EXPECT_EQ(signed_.err,
            "hopwise sun: note: --rx 40.7,-74.0 is read as 40.70N 74.00E (longitudes count west positive; write W or "
            "E to be sure)\n");
  // A refused command says only what is wrong.
  const ProcessResult refused = Command({"sun", "--tx", "40.7,-74.0", "--rx", "JO01", "--ssn", "-1"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.err.find("note"), std::string::npos) << refused.err;
}

// The MUF chart's picture: the red line of the current time at 16:30 UTC, half a column right of the hour 16.
TEST_F(OperatorDayTest, MufChartMarksTheCurrentTime) {
  const std::string rsvg = testing::FindProgram("rsvg-convert");
  if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert is not installed";
  // The HOPWISE_DATE entry keeps Command from putting in its 1990 date, which would stand against
  // the clock given here.
  const std::map<std::string, std::string> clock = {{"HOPWISE_DATE", ""}, {"HOPWISE_NOW", "2026-12-25T16:30"}};
  for (const std::string date : {"", "2026-12-24"}) {
    std::vector<std::string> words = {"muf", "--tx", "JO01", "--rx", "FN31", "--svg", (work_ / "muf.svg").string()};
    if (!date.empty()) words.insert(words.end(), {"--date", date});
    const ProcessResult muf = Command(words, clock);
    ASSERT_EQ(muf.exitStatus, 0) << muf.err;
    const std::string svg = testing::ReadFile(work_ / "muf.svg");
    // The line must be there exactly when no date was given; the day before the clock's must not
    // have it.
    EXPECT_EQ(svg.find("now-line") != std::string::npos, date.empty()) << date;
  }
  // Drawn again because the loop's last pass left the chart of 2026-12-24, without the line, in
  // the same file.
  std::vector<std::string> words = {"muf", "--tx", "JO01", "--rx", "FN31", "--svg", (work_ / "muf.svg").string()};
  ASSERT_EQ(Command(words, clock).exitStatus, 0);
  const std::string svg = testing::ReadFile(work_ / "muf.svg");
  const std::size_t at = svg.find("id=\"now-line\"");
  ASSERT_NE(at, std::string::npos);
  // The id may follow the coordinates, so the search goes back to the start of its element and
  // reads x1 from there; the 4 skips the characters x1=" themselves.
  const std::size_t line = svg.rfind("<line", at);
  const std::size_t x1 = svg.find("x1=\"", line) + 4;
  // stoi stops at a decimal point, which leaves the whole pixel column. It is used unscaled below,
  // so the picture must be drawn at one pixel to the SVG unit.
  const int x = std::stoi(svg.substr(x1, svg.find('"', x1) - x1));
  const ProcessResult png =
      RunProcess(rsvg, {"-o", (work_ / "muf.png").string(), (work_ / "muf.svg").string()}, work_, "", {});
  ASSERT_EQ(png.exitStatus, 0) << png.err;
  // The shared Python text comes first because it defines png_rows. The slice takes three bytes
  // from x * bpp, the red, green and blue, whatever bytes a pixel has beyond them.
  const std::string script = std::string(testing::kPythonPngRows) +
                             "w, h, bpp, rows = png_rows(sys.argv[1])\n"
                             "x = int(sys.argv[2])\n"
                             "print('%02x%02x%02x' % tuple(rows[150][x * bpp:x * bpp + 3]))\n";
  const ProcessResult pixel =
      RunProcess("/usr/bin/python3", {"-c", script, (work_ / "muf.png").string(), std::to_string(x)}, work_, "", {});
  ASSERT_EQ(pixel.exitStatus, 0) << pixel.err;
  EXPECT_EQ(pixel.out, "d00000\n");
}

// The map of the current hour says so in its title, in the text and in the picture; other hours and dates do not.
TEST_F(OperatorDayTest, TheMapOfTheCurrentHourIsTitledNow) {
  const std::map<std::string, std::string> clock = {{"HOPWISE_DATE", ""}, {"HOPWISE_NOW", "2026-12-25T16:30"}};
  struct Case {
    std::vector<std::string> more;
    std::string dateLine;
  };
  // Both the date and the hour must match the clock: hour 3 of the same day and hour 16 of the day
  // before each go without the mark.
  const std::vector<Case> cases = {
      {{}, "25 DEC 2026, 16 UTC (NOW), SUNSPOT NUMBER 150, SOLAR FLUX 193"},
      {{"--hour", "3"}, "25 DEC 2026, 03 UTC, SUNSPOT NUMBER 150, SOLAR FLUX 193"},
      {{"--date", "2026-12-24", "--hour", "16"}, "24 DEC 2026, 16 UTC, SUNSPOT NUMBER 150, SOLAR FLUX 193"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {
        "map", "--tx", "JO01", "--band", "20m", "--step", "10", "--ssn", "150", "--svg", (work_ / "map.svg").string()};
    words.insert(words.end(), c.more.begin(), c.more.end());
    const ProcessResult map = Command(words, clock);
    ASSERT_EQ(map.exitStatus, 0) << map.err;
    std::istringstream lines(map.out);
    std::string line;
    // The first line is read only to be passed over; the date stands on the second.
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_EQ(line, c.dateLine);
    // The whole line is sought, so a stray (NOW) between the hour and the comma would fail the
    // last two cases in the picture as well.
    EXPECT_NE(testing::ReadFile(work_ / "map.svg").find(c.dateLine), std::string::npos) << c.dateLine;
  }
}

}  // namespace
}  // namespace hopwise
