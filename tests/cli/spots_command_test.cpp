// hopwise spots as a user runs it: every scored path-hour is what hopwise predict gives for the same inputs (read
// as the log's mode), a file that is no spot log is refused with one line (a FIFO without a writer too, at once),
// and the pictures show the receivers where they are, in the colour of their SNR.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "hopwise/operator_units.h"
#include "support/png_rows.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
namespace testing = hopwise::testing;
using Json = nlohmann::json;
using testing::ProcessResult;

// Runs the spots command on sample logs and on small logs written by the tests, and holds its
// answers against the predict command, against fixed messages and against the pixels of a rendered
// picture. In the first test the JSON answer supplies the arguments of the predict runs it is then
// compared with, so no expected figures are stored. The other tests write their inputs into the
// work folder, which is also where the program runs and leaves its pictures.
const fs::path kFixtures = fs::path(HOPWISE_SOURCE_DIR) / "tests/spots/fixtures";

// Every test has a new work folder, and Hopwise runs the program inside it. Tests that call
// another program, such as the SVG renderer, pass the same folder to RunProcess themselves.
class SpotsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { work_ = testing::FreshTestFolder("hopwise_spots_"); }
  void TearDown() override { fs::remove_all(work_); }

  // The program with no station file and no stored transmitter of the machine's.
  ProcessResult Hopwise(const std::vector<std::string>& args) {
    // Running in work_ lets tests name files as a user would, such as "log.csv", and find
    // "heard.svg" there afterwards. Both variables point to that folder, so settings are looked
    // for there and not in the user's home.
    return testing::RunProcess(HOPWISE_BINARY, args, work_, "",
                               {{"HOME", work_.string()}, {"XDG_CONFIG_HOME", work_.string()}}, 120);
  }

  fs::path work_;
};

// Turns a JSON value into a command-line argument. A string must go without the quotes that
// streaming would add: IO91, not "IO91". Numbers are streamed by the JSON library, whose digits
// read back to the same double; to_string would cut them to six decimals.
std::string Text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  std::ostringstream text;
  text << value;
  return text.str();
}

TEST_F(SpotsCommandTest, EveryPathHourIsThePredictionOfItsSquaresHourFrequencyAndPower) {
  // The four logs differ in layout, yet each must give three groups and two bad rows, so a changed
  // fixture has to keep those counts.
  for (const char* fixture : {"wspr_archive.csv", "wspr_query.tsv", "psk_export.csv", "hand_log.csv"}) {
    SCOPED_TRACE(fixture);
    const ProcessResult spots = Hopwise({"spots", (kFixtures / fixture).string(), "--ssn", "100", "--format", "json"});
    ASSERT_EQ(spots.exitStatus, 0) << spots.err;
    const Json answer = Json::parse(spots.out);
    ASSERT_EQ(answer["groups"].size(), 3u);
    for (const Json& group : answer["groups"]) {
      SCOPED_TRACE(group.dump());
      const std::string hour = std::to_string(group["hourUtc"].get<int>());
      // The group's own values go back in as arguments, with its hour as both start and end, so
      // the prediction's first row is the one to compare.
      const ProcessResult predict = Hopwise({"predict",
                                             "--tx",
                                             Text(group["txSquare"]),
                                             "--rx",
                                             Text(group["rxSquare"]),
                                             "--date",
                                             Text(group["date"]),
                                             "--from",
                                             hour,
                                             "--to",
                                             hour,
                                             "--freq",
                                             Text(group["frequencyMhz"]),
                                             "--power",
                                             Text(group["powerKw"]),
                                             "--mode",
                                             Text(group["logMode"]),
                                             "--ssn",
                                             "100",
                                             "--format",
                                             "json"});
      ASSERT_EQ(predict.exitStatus, 0) << predict.err;
      const Json expected = Json::parse(predict.out);
      Json row = expected["rows"].at(0);
      // Read as the log's mode (the command writes the SNR and the readable days to a tenth).
      const Json snr = row["snrDb"];
      // Either both have an SNR or neither has; the figures are compared only when there is one.
      EXPECT_EQ(snr.is_null(), group["predictedSnrDb"].is_null());
      if (!snr.is_null()) {
        // Rounding to a tenth moves a value by at most 0.05, and 0.001 more allows for floating
        // point: 12.34 written as 12.3 is off by 0.04.
        EXPECT_NEAR(group["predictedSnrDb"].get<double>(), snr.get<double>(), 0.051);
        // The difference is predicted minus observed: 5 dB predicted and -3 dB observed give 8, so
        // a positive value means the prediction was the stronger.
        EXPECT_NEAR(group["differenceDb"].get<double>(), snr.get<double>() - group["observedSnrDb"].get<double>(),
                    0.051);
      }
      EXPECT_NEAR(group["readablePercent"].get<double>(), row["readablePercent"].get<double>(), 0.051);
      EXPECT_EQ(group["requiredSnrDb"], row["requiredSnrDb"]);
      // The group's predicted object does not hold these keys, so they are taken out of the copied
      // row. What is left must match exactly, so a key added to the prediction rows has to appear
      // in the group as well or be erased here.
      for (const char* key : {"timeUtc", "noiseDbw", "snrDb", "snrDbHz", "requiredSnrDb", "readablePercent"}) {
        row.erase(key);
      }
      EXPECT_EQ(group["predicted"], row);
      EXPECT_EQ(group["distanceKm"], expected["path"]["distanceKm"]);
      // Null days count as closed. The null test comes first because get<int> throws on a null. 1
      // percent of days is enough to be open.
      EXPECT_EQ(group["open"].get<bool>(), !row["daysPercent"].is_null() && row["daysPercent"].get<int>() > 0);
    }
    EXPECT_EQ(answer["log"]["badRows"], 2);
  }
}

TEST_F(SpotsCommandTest, WhatIsNoSpotLogIsRefusedWithOneLine) {
  // The length is given because the text contains zero bytes: built from the pointer alone, the
  // string would end after three bytes.
  testing::WriteFile(work_ / "log.bin", std::string("\x1f\x8b\x08\0\0\0\0\0", 8));
  testing::WriteFile(work_ / "people.csv", "name,age\nalice,3\n");
  // It has all the columns, but its one row has no receiver square. That makes it a log that can
  // be read and yet has nothing to draw, which the --svg case needs.
  testing::WriteFile(work_ / "bad.csv", "time,txgrid,rxgrid,freq,snr\n2024-05-01 12:00,IO91,,14.097,-3\n");
  // Opening a FIFO for reading normally blocks until a writer opens it, and none ever does here.
  // The program has to answer without waiting.
  ASSERT_EQ(::mkfifo((work_ / "fifo").c_str(), 0600), 0);
  // A message ending in a newline is the whole expected output; the others give only how the line
  // begins.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"spots", "log.bin"}, "hopwise spots: 'log.bin' is not a text file\n"},
      {{"spots", "people.csv"}, "hopwise spots: 'people.csv' has none of the expected columns"},
      {{"spots", "absent.csv"}, "hopwise spots: spot log 'absent.csv': No such file or directory\n"},
      {{"spots", "."}, "hopwise spots: spot log '.': is a folder\n"},
      {{"spots", "fifo"}, "hopwise spots: 'fifo' is empty\n"},  // no writer: not waited for
      {{"spots"}, "hopwise spots: the spot log is required (hopwise spots FILE)\n"},
      {{"spots", "bad.csv", "people.csv"}, "hopwise spots: unexpected argument 'people.csv'"},
      {{"spots", "bad.csv", "--svg", "out.svg"},
       "hopwise spots: option --svg: the log has no heard path-hour to draw\n"},
      {{"spots", "bad.csv", "--ssn", "2000"}, "hopwise spots: option --ssn: '2000' is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ProcessResult run = Hopwise(c.args);
    // Tells a hang, as on the FIFO, apart from a wrong exit status.
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    // The match is tied to position 0, so nothing may be printed before the message.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  // The refused --svg run must not leave a started picture behind.
  EXPECT_FALSE(fs::exists(work_ / "out.svg"));
}

// Prints the colour of each x,y argument in the PNG.
const std::string kPixels = std::string(testing::kPythonPngRows) +
                            "w, h, bpp, rows = png_rows(sys.argv[1])\n"
                            "for arg in sys.argv[2:]:\n"
                            "    x, y = map(int, arg.split(','))\n"
                            "    print('%02x%02x%02x' % tuple(rows[y][x * bpp:x * bpp + 3]))\n";

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST_F(SpotsCommandTest, PicturesShowTheReceiversInTheColourOfTheirSnrAndFrameTheHeardHours) {
  // Three receivers of IO91 at 12 UTC (the busiest hour) and FN31 again at 14 UTC (so its path is the busiest).
  testing::WriteFile(work_ / "log.csv",
                     "time,txgrid,rxgrid,freq,snr,pwr,call,reporter\n"
                     "2024-05-01 12:00,IO91wm,FN31pr,14.0971,+3,37,G4XYZ,K1ABC\n"
                     "2024-05-01 12:02,IO91wm,PM95,14.0971,-25,37,G4XYZ,JA1XX\n"
                     "2024-05-01 12:04,IO91wm,QF56,14.0971,+12,37,G4XYZ,VK2XX\n"
                     "2024-05-01 14:00,IO91wm,FN31pr,14.0971,-5,37,G4XYZ,K1ABC\n");
  // One --svg name gives two files: the map under that name and the band chart with -bands before
  // the extension.
  const ProcessResult run = Hopwise({"spots", "log.csv", "--ssn", "100", "--svg", "heard.svg"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string map = testing::ReadFile(work_ / "heard.svg");
  const std::string chart = testing::ReadFile(work_ / "heard-bands.svg");
  // The map shows a single hour, 12 UTC with three receivers, so the spot at 14 UTC adds no dot.
  EXPECT_EQ(Count(map, "class=\"dot\""), 3u);
  EXPECT_NE(map.find("1 MAY 2024, 12 UTC"), std::string::npos);
  // The chart follows one path over the day: FN31 was heard at 12 and at 14 UTC, hence two marks.
  EXPECT_EQ(Count(chart, "class=\"heard\""), 2u);
  // The log says IO91wm and FN31pr, but the title has mm in both: a path goes by its
  // four-character squares, and mm is the middle of one.
  EXPECT_NE(chart.find("G4XYZ (IO91mm) TO K1ABC (FN31mm)"), std::string::npos);

  const std::string rsvg = testing::FindProgram("rsvg-convert");
  const std::string python = testing::FindProgram("python3");
  // The skip ends the test here, so the checks on the SVG text above have already run on a machine
  // without these programs.
  if (rsvg.empty() || python.empty()) GTEST_SKIP() << "rsvg-convert or python3 is not installed";
  // No scale is asked for, so the pixel positions below can be worked out in the units of the
  // drawing.
  const ProcessResult render = testing::RunProcess(rsvg, {"heard.svg", "-o", "heard.png"}, work_, "", {});
  ASSERT_EQ(render.exitStatus, 0) << render.err;
  // The equirectangular map starts at 20, 76 and takes 3 units a degree; each dot is at its square's centre.
  const struct {
    const char* square;
    // Six hex digits in lower case without a #, the form kPixels prints. At 12 UTC the log has +3
    // dB for FN31, -25 for PM95 and +12 for QF56, so three different colours are expected.
    const char* fill;
  } receivers[] = {{"FN31", "fdae61"}, {"PM95", "2c7bb6"}, {"QF56", "7b3294"}};
  // After -c, Python counts the picture as argv[1], and the points follow from argv[2] on.
  std::vector<std::string> args{"-c", kPixels, "heard.png"};
  for (const auto& r : receivers) {
    const hopwise::api::Place at = hopwise::api::PlaceOfLocator(r.square);
    // The longitude is positive to the west here, so its sign is turned before 180 is added. For
    // 73 west and 41.5 north, x is 20 + 107 * 3 = 341 and y is 76 + 48.5 * 3 = 221.5; the cast to
    // int drops the fraction and asks for 341,221.
    const double x = 20.0 + (-static_cast<double>(at.longitudeDeg) + 180.0) * 3.0;
    const double y = 76.0 + (90.0 - static_cast<double>(at.latitudeDeg)) * 3.0;
    args.push_back(std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
  }
  const ProcessResult pixels = testing::RunProcess(python, args, work_, "", {});
  ASSERT_EQ(pixels.exitStatus, 0) << pixels.err;
  std::istringstream colours(pixels.out);
  // The script prints one colour per point in the order given, so the same loop order pairs them
  // again. If a line were missing, colour would stay empty and the check would fail.
  for (const auto& r : receivers) {
    std::string colour;
    colours >> colour;
    EXPECT_EQ(colour, r.fill) << r.square;
  }
}

}  // namespace
