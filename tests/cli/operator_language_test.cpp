// The one-shot commands in the operator's terms: places as locators, bands by name, the station file, and the
// habits of a command line (-h everywhere, a repeated option named, the first problem in command-line order),
// with the bounds of impossible input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::CsvRows;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;
using testing::WriteFile;

class OperatorLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_operator_");
    fs::create_directories(work_ / "config" / "hopwise");
  }
  void TearDown() override { fs::remove_all(work_); }

  // The program with a configuration folder of the test's own (and so a station file only when one is written).
  ProcessResult Command(const std::vector<std::string>& args, std::map<std::string, std::string> environment = {}) {
    environment["HOPWISE_DATE"] = "1990-12-21";
    environment["XDG_CONFIG_HOME"] = (work_ / "config").string();
    environment["TMPDIR"] = work_.string();
    return RunProcess(HOPWISE_BINARY, args, work_, "", environment);
  }
  void WriteStationFile(const std::string& text) { WriteFile(work_ / "config" / "hopwise" / "station.toml", text); }

  static std::string Python(const fs::path& work, const std::string& script, const std::string& input) {
    const ProcessResult python = RunProcess("/usr/bin/python3", {"-c", script}, work, input, {});
    if (python.exitStatus == 127) return "(no python3)";
    EXPECT_EQ(python.exitStatus, 0) << python.err;
    return python.out;
  }
  fs::path work_;
};

// A locator stands for the centre of its square: the same answer as its coordinates, whatever their form.
TEST_F(OperatorLanguageTest, LocatorsSuffixesAndSignedDegreesNameTheSamePlaces) {
  const ProcessResult locator = Command({"sun", "--tx", "FN31pr,Boston", "--rx", "jo01,Oxford", "--format", "csv"});
  ASSERT_EQ(locator.exitStatus, 0) << locator.err;
  const ProcessResult suffixes =
      Command({"sun", "--tx", "41.729168N,72.708336W,Boston", "--rx", "51.5N,1E,Oxford", "--format", "csv"});
  const ProcessResult signed_ =
      Command({"sun", "--tx", "41.729168,72.708336,Boston", "--rx", "51.5,-1,Oxford", "--format", "csv"});
  EXPECT_EQ(locator.out, suffixes.out);
  EXPECT_EQ(locator.out, signed_.out);
  const auto rows = CsvRows(locator.out);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0][4], "locator");
  EXPECT_EQ(rows[1][4], "FN31pr");
  EXPECT_EQ(rows[2][4], "JO01mm");
  // An unnamed locator is named by itself.
  const ProcessResult unnamed = Command({"sun", "--tx", "FN31PR", "--rx", "IO91wm45", "--format", "csv"});
  EXPECT_EQ(CsvRows(unnamed.out)[1][1], "FN31pr");
  EXPECT_EQ(CsvRows(unnamed.out)[2][1], "IO91wm45");
}

TEST_F(OperatorLanguageTest, ABandIsItsChartFrequency) {
  const std::vector<std::string> path = {"--tx", "CN88ij", "--rx", "IO91wm", "--from", "15", "--to", "18"};
  std::vector<std::string> band = {"predict", "--band", "20M"};
  std::vector<std::string> freq = {"predict", "--freq", "14.2"};
  band.insert(band.end(), path.begin(), path.end());
  freq.insert(freq.end(), path.begin(), path.end());
  const ProcessResult byBand = Command(band);
  ASSERT_EQ(byBand.exitStatus, 0) << byBand.err;
  EXPECT_EQ(byBand.out, Command(freq).out);
}

// Every refusal is one line on standard error, status 2, nothing on standard output, and says what is wrong.
TEST_F(OperatorLanguageTest, ImpossibleInputIsRefusedWithOneLineSayingWhy) {
  const std::vector<std::string> path = {"--tx", "JO01", "--rx", "FN31"};
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"sun", "--tx", "JO0", "--rx", "FN31"}, "option --tx: 'JO0' is not a locator: 2, 4, 6 or 8 characters"},
      {{"sun", "--tx", "JZ01", "--rx", "FN31"}, "'JZ01' is not a locator: the first two characters are letters A to R"},
      {{"sun", "--tx", "91N,0E", "--rx", "FN31"}, "option --tx: the latitude must be within 90 degrees"},
      {{"sun", "--tx", "51.5N,200W", "--rx", "FN31"}, "option --tx: the longitude must be within 180 degrees"},
      {{"muf", "--ssn", "1e39"}, "option --ssn: '1e39' is out of range (0..1000)"},
      {{"muf", "--ssn", "-1"}, "option --ssn: '-1' is out of range (0..1000)"},
      {{"muf", "--ssn", "many"}, "option --ssn: 'many' is not a number"},
      {{"muf", "--flux", "-5"}, "option --flux: '-5' is out of range (63.7 or more, the flux of no sunspots)"},
      {{"muf", "--flux", "63.69"}, "option --flux: '63.69' is out of range (63.7 or more, the flux of no sunspots)"},
      {{"hops", "--time", "12", "--hops", "0"}, "option --hops: '0' is out of range (a whole number 1..1000)"},
      {{"hops", "--time", "12", "--hops", "2.5"}, "option --hops: '2.5' is not a whole number of hops"},
      {{"hops", "--time", "12", "--angle", "91"}, "option --angle: '91' is out of range (0..90 degrees)"},
      {{"predict", "--band", "20m", "--max-angle", "-1"}, "option --max-angle: '-1' is out of range (0..90 degrees)"},
      {{"predict", "--band", "20m", "--tx-height", "-1"}, "option --tx-height: '-1' is out of range (0 m or more)"},
      // Beyond single precision: once refused by the library without the option's name.
      {{"predict", "--band", "20m", "--rx-height", "3.5e38"},
       "option --rx-height: '3.5e38' is too large (beyond 3.4e38)"},
      {{"predict", "--band", "20m", "--tx-gain", "41"}, "option --tx-gain: '41' is out of range (-30..40 dBd)"},
      {{"bands", "--rx-gain", "-31"}, "option --rx-gain: '-31' is out of range (-30..40 dBd)"},
      {{"bands", "--power", "10001"}, "option --power: '10001' is out of range (0..10000 kW, 0 for the default)"},
      {{"predict", "--band", "20m", "--step", "-1"}, "option --step: '-1' is out of range (0.01..24 hours)"},
      {{"predict", "--band", "20m", "--to", "-25"}, "option --to: '-25' is out of range (-24..24 UTC)"},
      {{"predict", "--band", "20m", "--from", "24"}, "option --from: '24' is out of range (-24..23 UTC)"},
      {{"predict", "--band", "21m"}, "option --band: '21m' is not a band"},
      {{"predict", "--band", "20m", "--freq", "14.2"}, "give the frequency with --freq F (MHz) or --band"},
      {{"muf", "--date", "2026-02-30"}, "option --date: '2026-02-30' is not a date YYYY-MM-DD from 1950 on"},
      // A repeated option is named; the first problem in the order of the command line is the one reported.
      {{"predict", "--freq", "14", "--freq", "7"}, "option --freq is given more than once"},
      {{"predict", "--ssn", "abc", "--freq", "xyz"}, "option --ssn: 'abc' is not a number"},
      {{"predict", "--freq", "xyz", "--ssn", "abc"}, "option --freq: 'xyz' is not a number"},
      {{"predict", "--freq=14", "--bogus", "--ssn", "abc"}, "unknown option '--bogus' for 'hopwise predict'"},
      {{"predict", "--ssn", "abc", "--bogus"}, "option --ssn: 'abc' is not a number"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (std::find(args.begin(), args.end(), "--tx") == args.end()) args.insert(args.end(), path.begin(), path.end());
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const ProcessResult result = Command(args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // 0 kW keeps meaning the default power of 1 kW.
  const std::vector<std::string> predict = {"predict", "--band", "20m", "--tx", "JO01", "--rx",
                                            "FN31",    "--from", "15",  "--to", "16"};
  std::vector<std::string> zero = predict;
  zero.insert(zero.end(), {"--power", "0"});
  EXPECT_EQ(Command(zero).out, Command(predict).out);
}

TEST_F(OperatorLanguageTest, HelpOnEverySubcommandWhateverElseIsGiven) {
  for (const char* sub : {"muf", "hops", "sun", "predict", "bands", "map", "station"}) {
    SCOPED_TRACE(sub);
    for (const char* help : {"-h", "--help"}) {
      const ProcessResult result = Command({sub, "--bogus", help});
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      EXPECT_EQ(result.out.rfind(std::string("Usage: hopwise ") + sub, 0), 0u) << result.out;
    }
  }
  // The locator comes first in the help, then the suffix form, then signed degrees.
  const std::string help = Command({"predict", "-h"}).out;
  const std::size_t locator = help.find("FN31pr"), suffix = help.find("51.5N,0.1W"), degrees = help.find("51.5,0.1");
  EXPECT_LT(locator, suffix);
  EXPECT_LT(suffix, degrees);
  EXPECT_NE(degrees, std::string::npos);
}

// Names are the operator's text: a byte that is not UTF-8 still gives valid JSON (the byte replaced by U+FFFD).
TEST_F(OperatorLanguageTest, ANameThatIsNotUtf8GivesValidJson) {
  const ProcessResult json = Command({"sun", "--tx", "JO01,Caf\xe9 \"1\"\\", "--rx", "FN31", "--format", "json"});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  EXPECT_EQ(Python(work_, "import json,sys; print(json.load(sys.stdin)['inputs']['transmitter']['name'])", json.out),
            "Caf\xef\xbf\xbd \"1\"\\\n");
}

// The grey-line openings are data: start and end as UTC text and as minutes of the day.
TEST_F(OperatorLanguageTest, GreyLineOpeningsAreData) {
  const std::vector<std::string> path = {"--tx", "48.4,123.3,Victoria", "--rx", "51.5N,0.1W,London"};
  std::vector<std::string> json = {"sun", "--format", "json"};
  json.insert(json.end(), path.begin(), path.end());
  const ProcessResult sun = Command(json);
  ASSERT_EQ(sun.exitStatus, 0) << sun.err;
  EXPECT_EQ(Python(work_, "import json,sys; print(json.load(sys.stdin)['sun']['graylineOpenings'])", sun.out),
            "[{'startUtc': '1514', 'endUtc': '1650', 'startMinuteUtc': 914, 'endMinuteUtc': 1010}]\n");
  std::vector<std::string> csv = {"sun", "--format", "csv"};
  csv.insert(csv.end(), path.begin(), path.end());
  const auto rows = CsvRows(Command(csv).out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3],
            (std::vector<std::string>{"grayline_opening", "", "", "", "", "", "", "", "1514", "1650", "914", "1010"}));
}

// --local-time writes the local hour of the time zone under every UTC hour, in the text chart and the SVG.
TEST_F(OperatorLanguageTest, LocalTimeUnderTheUtcHours) {
  const ProcessResult text = Command(
      {"bands", "--tx", "CN88ij", "--rx", "IO91wm", "--from", "22", "--to", "1", "--local-time", "--svg", "c.svg"},
      {{"TZ", "XYZ-5:30"}});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  EXPECT_NE(text.out.find("\n UTC    22 23  0  1\n LOCAL   3  4  5  6\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("LOCAL: THE HOUR IN XYZ AT THE START OF EACH UTC HOUR, PLUS MINUTES."), std::string::npos);
  const std::string svg = ReadFile(work_ / "c.svg");
  EXPECT_NE(svg.find("class=\"local-hour\">3:30</text>"), std::string::npos);
  EXPECT_NE(svg.find("LOCAL TIME (XYZ)"), std::string::npos);
  // The MUF curves too, under all 24 hours.
  ASSERT_EQ(Command({"muf", "--tx", "CN88ij", "--rx", "IO91wm", "--local-time", "--svg", "m.svg"}, {{"TZ", "XYZ-5:30"}})
                .exitStatus,
            0);
  const std::string muf = ReadFile(work_ / "m.svg");
  EXPECT_NE(muf.find("class=\"local-hour\">23:30</text>"), std::string::npos);
  // Without it, no local row.
  EXPECT_EQ(Command({"bands", "--tx", "CN88ij", "--rx", "IO91wm", "--from", "22", "--to", "1"}, {{"TZ", "XYZ-5:30"}})
                .out.find("LOCAL"),
            std::string::npos);
}

// The command line overrides the station file, which overrides HOPWISE.QTH; --rx finds the file's receivers.
TEST_F(OperatorLanguageTest, StationFilePrecedenceAndReceivers) {
  WriteFile(work_ / "HOPWISE.QTH", "\"Victoria\" 48.4  123.3 \r\n");
  const std::vector<std::string> sun = {"sun", "--rx", "IO91wm", "--format", "csv"};
  EXPECT_EQ(CsvRows(Command(sun).out)[1][1], "Victoria");  // no station file: HOPWISE.QTH
  WriteStationFile(
      "# my station\n"
      "name = \"G4ABC\"\n"
      "location = \"JO01\"\n"
      "antenna = \"vertical\"\n"
      "power_kw = 0.4\n"
      "[receivers]\n"
      "vk = \"QF56\"\n"
      "w1 = \"FN31pr,Boston\"\n");
  const auto fromFile = CsvRows(Command(sun).out);
  EXPECT_EQ(fromFile[1][1], "G4ABC");
  EXPECT_EQ(fromFile[1][4], "JO01mm");
  std::vector<std::string> given = sun;
  given.insert(given.end(), {"--tx", "FN31pr,Home"});
  EXPECT_EQ(CsvRows(Command(given).out)[1][1], "Home");

  // Named receivers, with the file's name or the key.
  EXPECT_EQ(CsvRows(Command({"sun", "--rx", "VK", "--format", "csv"}).out)[2][4], "QF56mm");
  EXPECT_EQ(CsvRows(Command({"sun", "--rx", "w1", "--format", "csv"}).out)[2][1], "Boston");

  // The file's station is that of the prediction unless the options say otherwise: its power and antenna.
  const std::vector<std::string> predict = {"predict", "--rx", "FN31", "--band", "20m", "--from", "15", "--to", "15"};
  const std::string withFile = Command(predict).out;
  std::vector<std::string> same = predict;
  same.insert(same.end(), {"--tx", "JO01,G4ABC", "--tx-antenna", "vertical", "--power", "0.4"});
  WriteStationFile("");
  EXPECT_EQ(withFile, Command(same).out);

  // hopwise station says what is in effect and where each value comes from.
  WriteStationFile("location = \"JO01\"\npower_kw = 0.4\n[receivers]\nvk = \"QF56\"\n");
  const ProcessResult station = Command({"station", "--tx-gain", "3"});
  ASSERT_EQ(station.exitStatus, 0) << station.err;
  EXPECT_NE(station.out.find("station.toml line 1)"), std::string::npos) << station.out;
  EXPECT_NE(station.out.find("0.4 kW"), std::string::npos);
  EXPECT_NE(station.out.find("3 dBd"), std::string::npos);
  EXPECT_NE(station.out.find("(command line)"), std::string::npos);
  EXPECT_NE(station.out.find("vk = "), std::string::npos);
  EXPECT_NE(station.out.find("QF56mm"), std::string::npos);
}

// Names beyond ASCII, in either kind of quotes, read back as written, on the line they are on.
TEST_F(OperatorLanguageTest, StationFileTextsBeyondAsciiReadBackAsWritten) {
  WriteStationFile(
      "name = \"Jos\xc3\xa9 \xf0\x9f\x93\xbb \\\"q\\\"\"  # caf\xc3\xa9\n"
      "location = 'JO01,C:\\dir \"x\" \xc3\xa9'\n"
      "[receivers]\n"
      "\"f\xc3\xa9\" = \"\"\"FN31,\\\n  Ren\xc3\xa9" "e\"\"\"\n"
      "'k\xc3\xa9' = '''JN18,a\"\"\"b'''\n");
  const ProcessResult sun = Command({"sun", "--rx", "f\xc3\xa9", "--format", "csv"});
  ASSERT_EQ(sun.exitStatus, 0) << sun.err;
  EXPECT_NE(sun.out.find(",\"Jos\xc3\xa9 \xf0\x9f\x93\xbb \"\"q\"\"\","), std::string::npos) << sun.out;
  EXPECT_EQ(CsvRows(sun.out)[2][1], "Ren\xc3\xa9" "e");
  const ProcessResult station = Command({"station"});
  EXPECT_NE(station.out.find("k\xc3\xa9 = a\"\"\"b"), std::string::npos) << station.out;
  EXPECT_NE(station.out.find("f\xc3\xa9 = Ren\xc3\xa9" "e"), std::string::npos) << station.out;
  EXPECT_NE(station.out.find("station.toml line 4)"), std::string::npos) << station.out;
  EXPECT_NE(station.out.find("station.toml line 6)"), std::string::npos) << station.out;
}

// A station file that cannot be used ends every command with its line and status 2; it is never written.
TEST_F(OperatorLanguageTest, AMalformedStationFileIsReportedWithItsLine) {
  struct Case {
    std::string file;
    const char* message;
  };
  std::string deepHeader = "[a";  // 450 KB of nested tables once crashed the TOML reader
  for (int i = 1; i < 225000; ++i) deepHeader += ".a";
  const Case cases[] = {
      {"name = \"G4ABC\"\nlocation = JO01\n", "line 2: "},
      {"power_kw = 0.4\n\nantenna = \"slanted\"\n", "line 3: antenna: expected horizontal, vertical or isotropic"},
      {"power_kw = 20000\n", "line 1: power_kw: '20000' is out of range"},
      {"gain_dbd = \"six\"\n", "line 1: gain_dbd must be a number"},
      {"colour = \"red\"\n", "line 1: unknown key 'colour'"},
      {"[receivers]\nvk = \"QZ56\"\n", "line 2: receiver vk: 'QZ56' is not a locator"},
      {deepHeader + "]\n", "line 1: nested more than 32 tables or arrays deep"},
      {"name = \"[a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a]\"\n"
       "receivers = " +
           std::string(33, '[') + std::string(33, ']') + "\n",
       "line 2: nested more than 32 tables or arrays deep"},
      // The TOML reader reached a point its code marks as unreachable on these (seen under the sanitizers).
      {"name = \"Jos\xc3\xa9\" # caf\xc3\xa9\n[receivers]\nf\xc3\xa9 = \"JN18\"\n",
       "line 3: a character beyond ASCII outside quotes"},
      {"x = [+\\{'b=\xef\xbb\x9f'\n", "line 1: "},
      {"name = \"a\xff\"\n", "line 1: a quoted text that is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 80));
    WriteStationFile(c.file);
    const ProcessResult result = Command({"muf", "--tx", "JO01", "--rx", "FN31"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("station file " + (work_ / "config" / "hopwise" / "station.toml").string()),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(work_ / "config" / "hopwise" / "station.toml"), c.file);
  }
}

// Names reach the terminal as text: an escape sequence in one is shown, not obeyed (it once cleared the screen).
// CSV and JSON hold the name as given; the messages show a quoted value the way the text does.
TEST_F(OperatorLanguageTest, ControlCharactersInNamesAreShownOnTheTerminal) {
  const std::string name = "Ev\x1b[2Jil\xc2\x9b";
  const std::string shown = "Ev\\x1b[2Jil\\u009b";
  WriteStationFile("name = \"Ev\\u001b[2Jil\\u009b\"\nlocation = \"JO01\"\n[receivers]\nvk = \"QF56,\\u0007Bell\"\n");
  const std::vector<std::vector<std::string>> texts = {
      {"muf", "--rx", "FN31"},
      {"predict", "--rx", "FN31", "--band", "20m"},
      {"bands", "--rx", "FN31"},
      {"map", "--freq", "14", "--hour", "3"},
      {"station"},
      {"muf", "--rx", "vk"},
  };
  for (const auto& args : texts) {
    SCOPED_TRACE(args[0]);
    const ProcessResult result = Command(args);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(std::count_if(result.out.begin(), result.out.end(),
                            [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7f'; }),
              0);
    EXPECT_NE(result.out.find(args[0] == "station" || args.back() == "vk" ? "\\x07Bell" : shown), std::string::npos)
        << result.out;
  }
  const ProcessResult csv = Command({"sun", "--rx", "FN31", "--format", "csv"});
  EXPECT_EQ(CsvRows(csv.out)[1][1], name);
  const ProcessResult json = Command({"sun", "--rx", "FN31", "--format", "json"});
  EXPECT_NE(json.out.find("\"Ev\\u001b[2Jil\xc2\x9b\""), std::string::npos) << json.out;
  const ProcessResult refused = Command({"sun", "--rx", "JZ01\x1b[2J"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.err.find("'JZ01\\x1b[2J' is not a locator"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace hopwise
