// The one-shot subcommands through the real program: the same numbers and texts as the dialogue, the CSV and
// JSON outputs read back, and every bad option refused with one line and status 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/std_regex.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::CsvRows;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;
using testing::WriteFile;

// The same path and date as kSetupAnswers, so a command given these options and a dialogue given
// those answers must produce the same text. The two have to change together. The W in "0.1W" and
// the bare 0.1 of the dialogue mean the same longitude, as west is positive.
const std::vector<std::string> kPath = {"--tx",   "48.4,123.3,Victoria", "--rx", "51.5N,0.1W,London",
                                        "--date", "1990-06-21"};

// Each test gets its own folder, used as the program's working directory and TMPDIR. Files named
// without a path, such as hops.csv or printer.prn, therefore land in work_ and go away with it in
// TearDown.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_cli_");
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs the program with empty standard input. HOPWISE_DATE is set, so a command without --date
  // does not depend on the day the test runs.
  ProcessResult Command(std::vector<std::string> args) {
    return RunProcess(HOPWISE_BINARY, args, work_, "", {{"HOPWISE_DATE", "2026-12-22"}, {"TMPDIR", work_.string()}});
  }
  // With no arguments the program holds its dialogue, and the answers reach it as standard input,
  // one per line. HOPWISE_PRINTER sends what the P answer prints to printer.prn in work_, where a
  // test can read it back.
  ProcessResult Dialogue(const std::string& answers) {
    return RunProcess(HOPWISE_BINARY, {}, work_, answers,
                      {{"HOPWISE_DATE", "2026-12-22"}, {"TMPDIR", work_.string()}, {"HOPWISE_PRINTER", "printer.prn"}});
  }
  // The subcommand and its own options first, then the path options.
  static std::vector<std::string> With(const std::vector<std::string>& path, std::vector<std::string> command) {
    // The command is a copy, so the shared path options are appended without changing kPath.
    command.insert(command.end(), path.begin(), path.end());
    return command;
  }
  fs::path work_;
};

// Report text as a file holds it, with plain line ends and without the printer's form feed.
std::string Plain(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Drops these characters wherever they stand, not just at a line end: "A\r\n\f" becomes "A\n".
    if (c != '\r' && c != '\f') out += c;
  }
  return out;
}

// Follows the menu choice: transmitter, receiver, then day, month and year. Answers are matched to
// questions by position alone, so one line more or less here shifts every answer that a test
// appends.
constexpr const char* kSetupAnswers =
    "N\nVictoria\n48.4\n123.3\nN\nLondon\n51.5\n0.1\n21\n6\n1990\nS\n\n\n";  // flux 150 by default

TEST_F(CommandLineTest, MufTextEqualsThePrintedHourlyTable) {
  const ProcessResult dialogue = Dialogue(std::string("1\n") + kSetupAnswers + "1\nP\n4\n");
  ASSERT_EQ(dialogue.exitStatus, 0) << dialogue.err;
  const ProcessResult command = Command(With(kPath, {"muf"}));
  ASSERT_EQ(command.exitStatus, 0) << command.err;
  EXPECT_EQ(command.out, Plain(ReadFile(work_ / "printer.prn")));

  // CSV: the numbers behind the printed columns.
  const ProcessResult csv = Command(With(kPath, {"muf", "--format", "csv"}));
  const auto rows = CsvRows(csv.out);
  // The heading and one row for each of the 24 hours.
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"hour_utc", "luf_mhz", "muf_mhz"}));
  std::istringstream printed(command.out);
  std::string line;
  int hour = 0;
  // The condition does all the work: it reads up to and including the line of column headings, so
  // the next line read is the one for hour 0.
  while (std::getline(printed, line) && line.find("LUF, MHZ") == std::string::npos) {
  }
  while (std::getline(printed, line)) {
    SCOPED_TRACE(line);
    // Stops the test before a surplus printed line could index past the last CSV row.
    ASSERT_LT(hour, 24);
    // Row 0 is the heading, so hour 0 is rows[1] and hour 23 is rows[24].
    const auto& row = rows[static_cast<std::size_t>(hour + 1)];
    EXPECT_EQ(std::stoi(row[0]), hour);
    // The printed values sit in fixed columns, LUF at 33 to 36 and MUF at 49 to 52. Rounding to
    // one decimal moves a value by up to 0.05, as 12.35 to 12.4; the extra 0.001 absorbs float
    // error.
    EXPECT_NEAR(std::stof(row[1]), std::stof(line.substr(33, 4)), 0.051f);
    EXPECT_NEAR(std::stof(row[2]), std::stof(line.substr(49, 4)), 0.051f);
    ++hour;
  }
  // The loop checks just the lines it finds, so a table cut short would pass without this count.
  EXPECT_EQ(hour, 24);
}

TEST_F(CommandLineTest, PredictTextEqualsTheReportFileOfTheDialogue) {
  const std::string answers = std::string("2\n") + kSetupAnswers +
                              "1\n14.2\n\n"      // ray tracing, 14.2 MHz, keep the station
                              "6\n12\n\n\n\n\n"  // 6 to 12 UTC in hours, best mode, automatic angle, no pause
                              "F\nreport.txt\nN\n4\n";
  const ProcessResult dialogue = Dialogue(answers);
  ASSERT_EQ(dialogue.exitStatus, 0) << dialogue.err;
  // The command names no method, mode or angle, so equality with the dialogue's report also pins
  // the defaults: ray tracing, best mode and automatic angle.
  const ProcessResult command = Command(With(kPath, {"predict", "--freq", "14.2", "--from", "6", "--to", "12"}));
  ASSERT_EQ(command.exitStatus, 0) << command.err;
  EXPECT_EQ(command.out, Plain(ReadFile(work_ / "report.txt")));

  const ProcessResult json =
      Command(With(kPath, {"predict", "--freq", "14.2", "--from", "6", "--to", "12", "--format", "json"}));
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  // The search ends at the decimal point, which fixes the whole kilometres and leaves the fraction
  // free.
  EXPECT_NE(json.out.find("\"distanceKm\": 7662."), std::string::npos) << json.out;
  // One JSON row per table row, the blank ones with null values; each end with its locator; the signal also as
  // an S-meter reading.
  const ProcessResult python = RunProcess("/usr/bin/python3",
                                          {"-c",
                                           "import json,sys\n"
                                           "d=json.load(sys.stdin)\n"
                                           "rows=d['rows']\n"
                                           "assert all(r['dbOverS9']==r['signalDb']-40 for r in rows if r['mode'])\n"
                                           "print(len(rows), d['inputs']['transmitter']['locator'],"
                                           " d['inputs']['receiver']['locator'], rows[0]['sMeter'])"},
                                          work_, json.out, {});
  // By here the text comparison and the distance check have already run, so a machine without
  // Python loses just the parsed JSON checks.
  if (python.exitStatus == 127) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(python.exitStatus, 0) << python.err;
  // Both ends of the window count: 6 to 12 UTC in steps of one hour gives 7 rows. The script
  // compares dbOverS9 with signalDb just where a mode exists, because subtracting from a null
  // would raise an error in Python.
  EXPECT_EQ(python.out, "7 CN88ij IO91wm S9+10\n");
}

// Ends 116 m off antipodal were given bearings 0 / 0, and the zone method read the layers along a path over the
// pole, 90 degrees of longitude from the true one: at 0 UTC it found no mode.
TEST_F(CommandLineTest, NearAntipodalEndsGetTheirBearingsAndPath) {
  // The exact antipode of 89.4, 163.8 is -89.4, -16.2, so the receiver is 0.1 degree of longitude
  // away from it. So near the pole that is about 111 km x 0.1 x cos 89.4, or 116 m.
  const ProcessResult result =
      Command({"predict", "--tx", "89.4,163.8", "--rx", "-89.4,-16.1", "--date", "2012-03-07", "--ssn", "60", "--freq",
               "14.2", "--method", "zone-skew", "--step", "2"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.out.find("DISTANCE: 19998 KM      BEARING (TX/RX): 90 / 270    XMTR PWR: 1 KW\n"),
            std::string::npos)
      << result.out;
  // The line feeds at both ends make this match the whole row for 0 UTC, including its mode, and
  // not a part of a longer line.
  EXPECT_NE(result.out.find("\n 0           0          0    7F          2/ 2/ 2    38      25      *\n"),
            std::string::npos)
      << result.out;
}

TEST_F(CommandLineTest, SunTextEqualsTheDialoguesReportAndTheStoredTransmitterIsUsed) {
  // Must be written before the command runs: the command gives no --tx and takes the transmitter
  // from this file in its working directory.
  WriteFile(work_ / "HOPWISE.QTH", "\"Victoria\" 48.4  123.3 \r\n");
  const ProcessResult command = Command({"sun", "--rx", "51.5,0.1,London", "--date", "1990-06-21"});
  ASSERT_EQ(command.exitStatus, 0) << command.err;
  // Times are UTC, so at 123.3 degrees west, about 8 hours behind, the sunset at 0418 falls after
  // midnight and reads as earlier than the sunrise at 1212.
  EXPECT_EQ(command.out,
            "\nSUNRISE AT TRANSMITTER  1212 UTC          SUNSET AT TRANSMITTER  0418 UTC\n"
            "WIDTH OF GRAYLINE IS  10  MINUTES BEFORE AND AFTER SUNRISE/SUNSET\n"
            "\nSUNRISE AT RECEIVER  0343 UTC             SUNSET AT RECEIVER  2021 UTC\n"
            "WIDTH OF GRAYLINE IS  10  MINUTES BEFORE AND AFTER SUNRISE/SUNSET\n");
  const ProcessResult dialogue = Dialogue(std::string("2.0\n") + kSetupAnswers + "4\n");
  // The leading line feed is left off, so the match does not depend on a blank line before the
  // report.
  EXPECT_NE(dialogue.out.find(command.out.substr(1)), std::string::npos);

  const ProcessResult json = Command({"sun", "--rx", "51.5,0.1", "--date", "1990-06-21", "--format", "json"});
  EXPECT_NE(json.out.find("\"sunriseUtc\": \"1212\""), std::string::npos) << json.out;
  // The options hold no name at all, so Victoria can come just from the stored station.
  EXPECT_NE(json.out.find("\"name\": \"Victoria\""), std::string::npos);
}

TEST_F(CommandLineTest, HopsTextEqualsTheDialoguesListingAndJsonCarriesTheCsvNumbers) {
  // The per-hop listing at 12 UTC with the plan's hops and angle, in the dialogue and as a command.
  const ProcessResult dialogue = Dialogue(std::string("1\n") + kSetupAnswers + "2\nN\nN\nN\nN\n12\n4\n");
  ASSERT_EQ(dialogue.exitStatus, 0) << dialogue.err;
  const ProcessResult command = Command(With(kPath, {"hops", "--time", "12"}));
  ASSERT_EQ(command.exitStatus, 0) << command.err;
  // Joining the prompt, its answer and the listing into one search text requires the listing to
  // follow at once, with nothing between.
  EXPECT_NE(dialogue.out.find("ENTER TIME IN UTC (0-24) 12\n" + command.out), std::string::npos) << command.out;

  // The JSON rows hold the same numbers as the CSV rows.
  const ProcessResult csv = Command(With(kPath, {"muf", "--format", "csv"}));
  const ProcessResult json = Command(With(kPath, {"muf", "--format", "json"}));
  // Python rewrites the JSON rows in the CSV layout. Its %r prints a float with enough digits to
  // read back as the same value, so the exact comparison below loses nothing.
  const ProcessResult python =
      RunProcess("/usr/bin/python3",
                 {"-c",
                  "import json,sys\nd=json.load(sys.stdin)\nprint('hour_utc,luf_mhz,muf_mhz')\n"
                  "[print('%d,%r,%r' % (r['hourUtc'], r['lufMhz'], r['mufMhz'])) for r in d['rows']]"},
                 work_, json.out, {});
  if (python.exitStatus == 127) GTEST_SKIP() << "python3 is not installed";
  ASSERT_EQ(python.exitStatus, 0) << python.err;
  const auto fromJson = CsvRows(python.out);
  const auto fromCsv = CsvRows(csv.out);
  ASSERT_EQ(fromJson.size(), fromCsv.size());
  for (std::size_t i = 1; i < fromCsv.size(); ++i) {
    SCOPED_TRACE(i);
    // Compared as numbers and not as strings, since 5 and 5.0 are equal but spelled differently.
    for (std::size_t f = 0; f < 3; ++f) EXPECT_EQ(std::stod(fromJson[i][f]), std::stod(fromCsv[i][f]));
  }
}

TEST_F(CommandLineTest, HopsAndOutputFile) {
  const ProcessResult command =
      Command(With(kPath, {"hops", "--time", "12", "--format", "csv", "--output", "hops.csv"}));
  ASSERT_EQ(command.exitStatus, 0) << command.err;
  // With --output the answer goes to the file alone.
  EXPECT_TRUE(command.out.empty());
  const auto rows = CsvRows(ReadFile(work_ / "hops.csv"));
  ASSERT_EQ(rows.size(), 4u);  // heading and the three hops of the minimum-hop path
  EXPECT_EQ(rows[1][0], "1");
  const ProcessResult text = Command(With(kPath, {"hops", "--time", "12", "--hops", "2"}));
  // Asking for 2 hops replaces the three of the minimum-hop path, so the second hop is listed and
  // no third one may appear.
  EXPECT_NE(text.out.find("HOP = 2   DISTANCE ="), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("HOP = 3 "), std::string::npos);
}

TEST_F(CommandLineTest, BadOptionsGiveOneLineAndStatusTwo) {
  // Each row is complete but for one fault: an unknown option, a day that does not exist, a value
  // out of range, two ends at the same point, a missing or unreadable value, or a stray word. The
  // row without --rx relies on the test's folder being empty.
  const std::vector<std::vector<std::string>> cases = {
      {"predict", "--rx", "10,20", "--tx", "11,20", "--freq", "14", "--bogus"},
      {"muf", "--rx", "10,20", "--tx", "11,20", "--date", "2026-02-30"},
      {"muf", "--rx", "10,20", "--tx", "11,20", "--date", "1949-12-31"},
      {"predict", "--rx", "10,20", "--tx", "11,20", "--freq", "14", "--step", "0"},
      {"predict", "--rx", "10,20", "--tx", "11,20", "--freq", "14", "--power", "-1"},
      {"sun", "--rx", "10,20", "--tx", "10,20"},
      {"predict", "--rx", "10,20", "--tx", "11,20", "--freq", "14", "--method", "zone"},
      {"predict", "--rx", "10,20", "--tx", "11,20"},
      {"muf", "--rx", "north,20", "--tx", "11,20"},
      {"muf", "--tx", "11,20"},
      {"muf", "--rx", "10,20", "--tx", "11,20", "--format", "xml"},
      {"hops", "--rx", "10,20", "--tx", "11,20", "--time", "25"},
      {"sun", "--rx", "10,20", "--tx", "11,20", "extra"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const ProcessResult result = Command(args);
    // These are EXPECT checks, so one failing case does not hide the others; the trace shows which
    // options it had.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // rfind with position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(result.err.rfind("hopwise ", 0), 0u) << result.err;
  }
}

TEST_F(CommandLineTest, HelpAndVersion) {
  for (const char* sub : {"muf", "hops", "sun", "predict"}) {
    SCOPED_TRACE(sub);
    const ProcessResult help = Command({sub, "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    // The sign of longitudes has to be in the help of each subcommand, because many other programs
    // count east as positive.
    EXPECT_NE(help.out.find("WEST positive"), std::string::npos);
  }
  // HOPWISE_VERSION is a string literal set by the build, joined to its neighbours when this test
  // is compiled.
  EXPECT_EQ(Command({"--version"}).out, "hopwise " HOPWISE_VERSION "\n");
  const ProcessResult unknown = Command({"--frobnicate"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1);
}

}  // namespace
}  // namespace hopwise
