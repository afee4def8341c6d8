// --mode, --noise and --required-snr through the program: without a mode every answer is as it was; with one the
// CSV and JSON carry the same figures, the text gains its readability table, the charts shade by readable % days,
// a map cell reads as its prediction row; the station file's keys act as the options; bad values are one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::CsvRows;
using testing::ProcessResult;
using testing::RunProcess;
using testing::WriteFile;

// Runs the built program as a child process and checks its answers mostly against one another, so
// few predicted figures are written down here. Command fixes the date, the thread count and the
// configuration folder, which leaves the arguments and the station file as what differs between
// two runs. The argument lists kPredict and kBands are extended through With, and a station file
// has to be written before the Command meant to read it. A file stays in force for the later
// commands of the same test, and the folder is new for the next test.
class ReadabilityCommandTest : public ::testing::Test {
 protected:
  // The folder of the station file is made up front, so WriteStationFile has only the file itself
  // to write.
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_readability_");
    fs::create_directories(work_ / "config" / "hopwise");
  }
  void TearDown() override { fs::remove_all(work_); }

  // Tests compare whole outputs of separate runs, so the date is pinned: without it two runs on
  // either side of midnight could differ. The noise test also looks for this date in its heading.
  // The configuration folder lies inside work_, where WriteStationFile puts its text.
  ProcessResult Command(std::vector<std::string> args) {
    std::map<std::string, std::string> environment{{"HOPWISE_DATE", "2025-03-21"},
                                                   {"XDG_CONFIG_HOME", (work_ / "config").string()},
                                                   {"TMPDIR", work_.string()},
                                                   {"HOPWISE_THREADS", "2"}};
    return RunProcess(HOPWISE_BINARY, args, work_, "", environment);
  }
  // The text is the whole station file: a second call must replace the first, not add to it, since
  // the tests rely on earlier keys being gone.
  void WriteStationFile(const std::string& text) { WriteFile(work_ / "config" / "hopwise" / "station.toml", text); }

  // The list is taken by value, so the shared constants stay as they are. The extra arguments go
  // at the end, which keeps the command name first: With(kPredict, {"--mode", "ft8"}) has 9 + 2 =
  // 11 arguments.
  static std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  fs::path work_;
};

// The sunspot number is given here, so a test of the station file's ssn or flux as a source of the
// prediction needs a list without --ssn.
const std::vector<std::string> kPredict = {"predict", "--tx", "IO91wm", "--rx", "QF22",
                                           "--band",  "20m",  "--ssn",  "105"};
// The hours 4 to 12 include 8, the hour at which a chart cell is compared with its prediction row.
const std::vector<std::string> kBands = {"bands", "--tx",   "IO91wm", "--rx", "QF22", "--ssn",
                                         "105",   "--from", "4",      "--to", "12"};

// Every answer without a mode is the one before modes existed: a noise setting alone asks for nothing.
TEST_F(ReadabilityCommandTest, WithoutAModeNothingChanges) {
  for (const auto& base : {kPredict, kBands}) {
    for (const char* format : {"text", "csv", "json"}) {
      const ProcessResult plain = Command(With(base, {"--format", format}));
      ASSERT_EQ(plain.exitStatus, 0) << plain.err;
      const ProcessResult noisy = Command(With(base, {"--format", format, "--noise", "city"}));
      // The whole output is compared, so even a changed heading or an extra column would show.
      EXPECT_EQ(noisy.out, plain.out) << base[0] << " " << format;
      // The search minds capitals, hence two checks: the CSV and JSON names are readable_percent
      // and readablePercent, while the charts print READABLE % DAYS.
      EXPECT_EQ(plain.out.find("readable"), std::string::npos) << base[0] << " " << format;
      EXPECT_EQ(plain.out.find("READABLE"), std::string::npos) << base[0] << " " << format;
    }
  }
}

TEST_F(ReadabilityCommandTest, CsvJsonAndTextCarryTheSameReadability) {
  const ProcessResult csv = Command(With(kPredict, {"--mode", "ft8", "--format", "csv"}));
  const ProcessResult json = Command(With(kPredict, {"--mode", "ft8", "--format", "json"}));
  const ProcessResult text = Command(With(kPredict, {"--mode", "ft8"}));
  ASSERT_EQ(csv.exitStatus, 0) << csv.err;
  const auto rows = CsvRows(csv.out);
  const auto answer = nlohmann::json::parse(json.out);
  // The CSV has a header line that the JSON lacks, so CSV row i belongs to JSON row i - 1 in the
  // loop below.
  ASSERT_EQ(rows.size(), answer["rows"].size() + 1);
  const std::vector<std::string>& header = rows.front();
  ASSERT_GE(header.size(), 5u);
  // The five readability columns must come last and in this order. The loop counts back from the
  // end of a row, from n - 5 for the noise to n - 1 for the readable percent, so columns added
  // before them do no harm.
  EXPECT_EQ(std::vector<std::string>(header.end() - 5, header.end()),
            (std::vector<std::string>{"noise_dbw", "snr_db", "snr_db_hz", "required_snr_db", "readable_percent"}));
  EXPECT_EQ(answer["readability"]["mode"], "ft8");
  // Only --mode was given: the -21 dB and the residential noise are what the program fills in for
  // ft8 by itself.
  EXPECT_EQ(answer["readability"]["requiredSnrDb"], -21.0);
  EXPECT_EQ(answer["readability"]["noise"], "residential");
  int readable = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = answer["rows"][i - 1];
    const auto& fields = rows[i];
    const std::size_t n = fields.size();
    SCOPED_TRACE("row " + std::to_string(i));
    // The noise is compared before the SNR is looked at, because it must be a number even in a row
    // without an SNR. Both sides are parsed to double and must be equal, with no tolerance.
    EXPECT_EQ(std::stod(fields[n - 5]), row["noiseDbw"].get<double>());
    // A null SNR leaves no number to parse, so the two SNR figures are compared only in the other
    // branch. The row's own mode is not the --mode value, which stands under readability: here it
    // is null although ft8 was asked for.
    if (row["snrDb"].is_null()) {
      EXPECT_EQ(fields[n - 4], "");
      EXPECT_TRUE(row["mode"].is_null());
    } else {
      EXPECT_EQ(std::stod(fields[n - 4]), row["snrDb"].get<double>());
      EXPECT_EQ(std::stod(fields[n - 3]), row["snrDbHz"].get<double>());
    }
    EXPECT_EQ(std::stod(fields[n - 1]), row["readablePercent"].get<double>());
    // A null daysPercent counts as 0, so such a row may not claim any readable days. With 40
    // percent of days, a readable 40 passes and 41 fails.
    const double days = row["daysPercent"].is_null() ? 0.0 : row["daysPercent"].get<double>();
    EXPECT_LE(row["readablePercent"].get<double>(), days);
    readable += row["readablePercent"].get<double>() > 0.0 ? 1 : 0;
  }
  // Rows that are all 0 would meet the limit above as well, so at least one must be readable.
  EXPECT_GT(readable, 0);
  // The report stays as it is; the readability table follows it.
  const ProcessResult report = Command(kPredict);
  // rfind from position 0 can match only at the start: the plain report must be an unchanged
  // prefix of the longer text.
  ASSERT_EQ(text.out.rfind(report.out, 0), 0u);
  EXPECT_NE(text.out.find("READABILITY: FT8, REQUIRED SNR -21 DB IN 2500 HZ, RESIDENTIAL NOISE"), std::string::npos);
}

// A band chart cell and a map cell carry what the prediction row of their band, receiver and hour carries.
TEST_F(ReadabilityCommandTest, ChartAndMapCellsAreTheirPredictionRows) {
  const ProcessResult bands = Command(With(kBands, {"--mode", "cw", "--noise", "rural", "--format", "json"}));
  // The same start and end hour narrows the prediction to hour 8, whose row is taken as the first
  // one.
  const ProcessResult row =
      Command(With(kPredict, {"--mode", "cw", "--noise", "rural", "--from", "8", "--to", "8", "--format", "json"}));
  ASSERT_EQ(bands.exitStatus, 0) << bands.err;
  const auto chart = nlohmann::json::parse(bands.out);
  const auto prediction = nlohmann::json::parse(row.out)["rows"][0];
  // The loops skip what does not match, so a chart without 20M or without hour 8 would compare
  // nothing and still pass. The flag turns that into a failure.
  bool found = false;
  for (const auto& band : chart["bands"]) {
    if (band["band"] != "20M") continue;
    for (const auto& cell : band["cells"]) {
      if (cell["hourUtc"] != 8) continue;
      found = true;
      for (const char* key : {"noiseDbw", "snrDb", "snrDbHz", "requiredSnrDb", "readablePercent"}) {
        // JSON values are compared as they are, so a null SNR in the cell must be null in the
        // prediction too.
        EXPECT_EQ(cell[key], prediction[key]) << key;
      }
    }
  }
  EXPECT_TRUE(found);

  const ProcessResult map = Command({"map", "--tx", "IO91wm", "--band", "20m", "--ssn", "105", "--hour", "8", "--step",
                                     "30", "--mode", "cw", "--noise", "rural", "--format", "json"});
  ASSERT_EQ(map.exitStatus, 0) << map.err;
  const auto cells = nlohmann::json::parse(map.out)["hours"][0]["cells"];
  int compared = 0;
  // Each compared cell costs a program run of its own, so only every seventh is taken.
  for (std::size_t i = 0; i < cells.size(); i += 7) {
    const auto& cell = cells[i];
    // to_string writes six decimals, so a cell at -15 and 30 degrees is asked for as
    // "-15.000000,30.000000".
    const std::string rx =
        std::to_string(cell["latitudeDeg"].get<double>()) + "," + std::to_string(cell["longitudeDeg"].get<double>());
    const ProcessResult alone =
        Command({"predict", "--tx", "IO91wm", "--rx", rx, "--band", "20m", "--ssn", "105", "--from", "8", "--to", "8",
                 "--mode", "cw", "--noise", "rural", "--format", "json"});
    ASSERT_EQ(alone.exitStatus, 0) << alone.err;
    const auto predicted = nlohmann::json::parse(alone.out)["rows"][0];
    for (const char* key : {"noiseDbw", "snrDb", "readablePercent"}) EXPECT_EQ(cell[key], predicted[key]) << rx;
    ++compared;
  }
  // More than 5 comparisons means indices 0, 7, 14, 21, 28 and 35 at least, so the map must have
  // 36 cells or more.
  EXPECT_GT(compared, 5);
}

TEST_F(ReadabilityCommandTest, ChartsShadeByReadableDays) {
  const ProcessResult plain = Command(kBands);
  const ProcessResult shaded = Command(With(kBands, {"--mode", "ssb"}));
  ASSERT_EQ(shaded.exitStatus, 0) << shaded.err;
  EXPECT_NE(shaded.out, plain.out);
  EXPECT_NE(shaded.out.find("SHADED BY READABLE % DAYS: SSB, REQUIRED SNR 10 DB IN 2500 HZ"), std::string::npos);
  // The map is allowed to show readable days because --mode is there;
  // BadValuesAreOneLineNamingTheOption covers the refusal without it.
  const ProcessResult map = Command(
      {"map", "--tx", "IO91wm", "--band", "20m", "--hour", "8", "--step", "10", "--mode", "ft8", "--show", "readable"});
  ASSERT_EQ(map.exitStatus, 0) << map.err;
  EXPECT_NE(map.out.find("READABLE % DAYS"), std::string::npos);
}

TEST_F(ReadabilityCommandTest, StationFileKeysActAsTheOptions) {
  // This run comes before the station file is written, so its answer rests on the options alone.
  const ProcessResult options =
      Command(With(kPredict, {"--mode", "rtty", "--noise", "quiet", "--required-snr", "-3", "--format", "csv"}));
  WriteStationFile("mode = \"rtty\"\nnoise = \"quiet\"\nrequired_snr = -3\nssn = 105\n");
  // Without --ssn the sunspot number has to come from the file, which makes the equality below
  // cover that key too.
  const std::vector<std::string> noSsn = {"predict", "--tx", "IO91wm", "--rx", "QF22", "--band", "20m"};
  const ProcessResult file = Command(With(noSsn, {"--format", "csv"}));
  ASSERT_EQ(file.exitStatus, 0) << file.err;
  EXPECT_EQ(file.out, options.out);
  const ProcessResult report = Command({"station"});
  // The spaces are part of what is searched for, so a change in the report's column width fails
  // here.
  for (const char* shown : {"mode          rtty", "noise         quiet", "required snr  -3 dB in 2500 Hz",
                            "solar         sunspot number 105"}) {
    EXPECT_NE(report.out.find(shown), std::string::npos) << shown << "\n" << report.out;
  }
  // The options still win over the file.
  const ProcessResult over = Command(With(noSsn, {"--required-snr", "10", "--format", "json"}));
  EXPECT_EQ(nlohmann::json::parse(over.out)["readability"]["requiredSnrDb"], 10.0);
  // This replaces the whole file, ssn included, which is needed because a file with both ssn and
  // flux is refused.
  WriteStationFile("flux = 150\n");
  EXPECT_EQ(Command(With(noSsn, {"--format", "csv"})).out,
            Command(With(noSsn, {"--flux", "150", "--format", "csv"})).out);
}

TEST_F(ReadabilityCommandTest, BadValuesAreOneLineNamingTheOption) {
  // extra goes after kPredict, stationFile is the whole text of the station file, and message need
  // only be a part of what is written to stderr.
  struct Case {
    std::vector<std::string> extra;
    std::string stationFile;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--mode", "ft9"}, "", "option --mode: 'ft9' is not a mode"},
      {{"--mode", "ft8", "--noise", "loud"}, "", "option --noise: expected city, residential, rural or quiet"},
      {{"--required-snr", "60.5"}, "", "option --required-snr: '60.5' is out of range (-50..60 dB)"},
      {{"--required-snr", "-51"}, "", "option --required-snr: '-51' is out of range"},
      {{"--required-snr", "nan"}, "", "option --required-snr: 'nan' is not a number"},
      {{}, "mode = \"voice\"\n", "line 1: mode: 'voice' is not a mode"},
      {{}, "required_snr = 99\n", "line 1: required_snr: '99' is out of range"},
      {{}, "noise = 3\n", "line 1: noise must be a text"},
      {{}, "ssn = 105\nflux = 150\n", "line 2: flux: give only one of ssn and flux"},
      {{}, "flux = 50\n", "line 1: flux: '50' is out of range (63.7 or more"},
      {{}, "ssn = -1\n", "line 1: ssn: '-1' is out of range (0..1000)"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, so a bad key from the case before cannot cause the failure. The
    // file's ssn and flux are refused although kPredict gives --ssn: an option does not excuse a
    // bad line.
    WriteStationFile(c.stationFile);
    const ProcessResult run = Command(With(kPredict, c.extra));
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The first newline must be the last character: for "abc\n" both sides are 3. For no output at
    // all both sides would be npos, so the message check above is needed as well.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  // Clears the last case's ssn = -1, which would be refused before --show could be.
  WriteStationFile("");
  const ProcessResult map = Command({"map", "--tx", "IO91wm", "--band", "20m", "--show", "readable"});
  EXPECT_EQ(map.exitStatus, 2);
  EXPECT_NE(map.err.find("option --show: readable needs --mode or --required-snr"), std::string::npos) << map.err;
}

TEST_F(ReadabilityCommandTest, NoiseByHourInEveryFormat) {
  const std::vector<std::string> noise = {"noise", "--rx", "KI88", "--band", "80m", "--noise", "rural"};
  const ProcessResult text = Command(noise);
  const ProcessResult csv = Command(With(noise, {"--format", "csv"}));
  const ProcessResult json = Command(With(noise, {"--format", "json"}));
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  EXPECT_NE(text.out.find("3.6 MHZ (80M), RURAL, 2025-03-21"), std::string::npos) << text.out;
  const auto rows = CsvRows(csv.out);
  const auto answer = nlohmann::json::parse(json.out);
  // One header line and 24 hours; the JSON has the hours alone, so hour h is CSV row h + 1.
  ASSERT_EQ(rows.size(), 25u);
  ASSERT_EQ(answer["rows"].size(), 24u);
  for (std::size_t hour = 0; hour < 24; ++hour) {
    const auto& row = answer["rows"][hour];
    SCOPED_TRACE("hour " + std::to_string(hour));
    EXPECT_EQ(std::stoi(rows[hour + 1][0]), row["hourUtc"].get<int>());
    // Column 11, counted from 0, must hold the total's median; a column put in before it moves
    // this index.
    EXPECT_EQ(std::stod(rows[hour + 1][11]), row["total"]["medianDb"].get<double>());
    for (const char* part : {"atmospheric", "manMade", "galactic"}) {
      // The total of three noises may not lie below any one of them. The 0.05 is slack: beside a
      // part of 40.0, a total of 39.96 passes and 39.9 fails.
      EXPECT_GE(row["total"]["medianDb"].get<double>(), row[part]["medianDb"].get<double>() - 0.05) << part;
    }
  }
  const ProcessResult missing = Command({"noise", "--rx", "KI88"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_NE(missing.err.find("option --freq or --band is required"), std::string::npos);
}

}  // namespace
}  // namespace hopwise
