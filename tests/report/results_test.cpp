/*
 * Checks how prediction results become report text, from single fields up to whole reports. The
 * first tests compare formatted rows character by character and use the row store directly. The
 * later ones fill a store, feed scripted answers to a console and run ShowResults, then look at
 * the transcript, the screen as it stood at key waits, or the file and printer output. Where those
 * tests expect rows with values, FormatResultRow builds them, so the exact row layout rests on the
 * row tests alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/report_devices.h"
#include "console/scripted_backend.h"
#include "report/results.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

using testing::ReadFile;

// The fixed part of a row between the time and the mode: receiver and transmitter skew columns left blank.
const std::string kNoSkew = "   " + std::string(5, ' ') + "      " + std::string(5, ' ') + "    ";

// Leaves the two skews at their defaults for a test to set. The five numbers share one type, so a
// swapped pair still compiles: elevation comes before the transmitter and receiver ends.
ModeResult Mode(std::string label, float elevationDeg, float txEndDeg, float rxEndDeg, float days, float signalDb) {
  ModeResult result;
  result.modeLabel = std::move(label);
  result.elevationDeg = elevationDeg;
  result.txEndAngleDeg = txEndDeg;
  result.rxEndAngleDeg = rxEndDeg;
  result.days = days;
  result.signalDb = signalDb;
  return result;
}

// A leading blank stands where a sign would, and the zero before a decimal point is dropped, so
// 0.25 becomes " .25" plus two blanks. The inputs are exact in binary, which keeps rounding noise
// out of the text.
TEST(ResultRowTest, TimeTextIsTheNumberPaddedToSixCharacters) {
  EXPECT_EQ(ResultTimeText(7.0f), " 7    ");
  EXPECT_EQ(ResultTimeText(12.5f), " 12.5 ");
  EXPECT_EQ(ResultTimeText(0.25f), " .25  ");
  EXPECT_EQ(ResultTimeText(0.0f), " 0    ");
  EXPECT_EQ(ResultTimeText(27.0f), " 27   ");
  EXPECT_EQ(ResultTimeText(12.125f), " 12.125");  // longer than 6: kept whole
  EXPECT_EQ(ExtraRowTimeText(), "      ");
}

struct RowCase {
  const char* name;
  ModeResult result;
  const char* timeText;
  std::string expected;
};

TEST(ResultRowTest, FieldsAndColumnsOfARow) {
  // A row without values has 63 characters: 6 of time, 23 of skew columns and these 34. With
  // values, mode and angles take 11 + 8 characters instead of the first 14 here, so such a row has
  // 68 before its stars.
  const std::string blankValues = std::string(9 + 5, ' ') + "   " + "   " + "     " + "   " + "      ";
  // Percent is days out of 30: 1.5 days give 5, and 0.1 days give 0.33, shown as 0. The stars
  // match the whole tens of percent times signal: 100 % of 42.6 dB gives four, 50 % of 60 dB gives
  // 30 and so three, 5 % of 20 dB gives 1 and so none. Angles round halves to even, 22.5 to 22 and
  // 13.5 to 14. An end angle of 0 leaves its place and its slash blank.
  const RowCase cases[] = {
      {"100 %, E refraction at the transmitter, four stars", Mode(" 2F", 12.0f, 7.0f, 0.0f, 30.0f, 42.6f), " 7    ",
       " 7    " + kNoSkew + " 2F        " + " 7/12   " + "   " + "100" + "     " + " 43" + "      " + "****"},
      {"5 %, one-digit elevation with a receiver-end angle, no star", Mode(" 1E", 9.0f, 0.0f, 7.4f, 1.5f, 20.0f),
       " .25  ", " .25  " + kNoSkew + " 1E        " + "    9/ 7" + "   " + "  5" + "     " + " 20" + "      "},
      {"50 % and 25 dB: index 12.5 rounds to 12, one star", Mode(" 1E1F", 22.5f, 0.0f, 0.0f, 15.0f, 25.0f), "      ",
       "      " + kNoSkew + " 1E1F      " + "   22   " + "   " + " 50" + "     " + " 25" + "      " + "*"},
      {"50 % and 60 dB: three stars; both end angles", Mode(" 3F", 13.5f, 8.0f, 11.0f, 15.0f, 60.0f), " 12.5 ",
       " 12.5 " + kNoSkew + " 3F        " + " 8/14/11" + "   " + " 50" + "     " + " 60" + "      " + "***"},
      {"0.1 days still shows values at 0 %", Mode(" 1F", 5.0f, 0.0f, 0.0f, 0.1f, 30.0f), " 3    ",
       " 3    " + kNoSkew + " 1F        " + "    5   " + "   " + "  0" + "     " + " 30" + "      "},
      {"signal -10.0 dB still shows values", Mode(" 4F", 3.0f, 0.0f, 0.0f, 30.0f, -10.0f), " 3    ",
       " 3    " + kNoSkew + " 4F        " + "    3   " + "   " + "100" + "     " + "-10" + "      "},
      {"signal -9.5 dB rounds half up to -9", Mode(" 4F", 3.0f, 0.0f, 0.0f, 30.0f, -9.5f), " 3    ",
       " 3    " + kNoSkew + " 4F        " + "    3   " + "   " + "100" + "     " + "-9" + "      "},
      {"signal -10.1 dB: no values", Mode(" 4F", 3.0f, 0.0f, 0.0f, 30.0f, -10.1f), " 3    ",
       " 3    " + kNoSkew + blankValues},
      {"0 days: no values", Mode(" 2F", 12.0f, 7.0f, 0.0f, 0.0f, 42.6f), " 7    ", " 7    " + kNoSkew + blankValues},
      {"a label longer than the field is kept whole", Mode(" 1E1F1E1F1E1F", 10.0f, 0.0f, 0.0f, 30.0f, 9.4f), "      ",
       "      " + kNoSkew + " 1E1F1E1F1E1F" + "   10   " + "   " + "100" + "     " + " 9" + "      "},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatResultRow(c.result, c.timeText, false), c.expected);
  }
  // Columns of a valid row: mode label from 30, elevation in 44-45, percent in 52-54, signal from 60.
  const std::string row = FormatResultRow(cases[0].result, " 7    ", false);
  // substr counts from 0, so column 30 is offset 29, after 6 characters of time and 23 of skew
  // columns. Plain offsets still fail if a width is changed in both the formatter and the strings
  // above.
  EXPECT_EQ(row.substr(29, 3), " 2F");
  EXPECT_EQ(row.substr(43, 2), "12");
  EXPECT_EQ(row.substr(51, 3), "100");
  EXPECT_EQ(row.substr(59, 3), " 43");
}

TEST(ResultRowTest, SkewFieldsOfTheZoneMethodWithSkew) {
  struct SkewCase {
    float rxSkewDeg;
    float txSkewDeg;
    const char* rxField;
    const char* txField;
  };
  const SkewCase cases[] = {
      {12.0f, -12.0f, "   12", "  -12"},
      {0.0f, 2.5f, "    0", "    2"},  // halves to even
      {-3.5f, 123.0f, "   -4", "  123"},
  };
  for (const SkewCase& c : cases) {
    SCOPED_TRACE(c.rxField);
    ModeResult result = Mode("1F", 12.0f, 10.0f, 10.0f, 30.0f, 42.6f);
    result.rxSkewDeg = c.rxSkewDeg;
    result.txSkewDeg = c.txSkewDeg;
    EXPECT_EQ(FormatResultRow(result, " 7    ", true), std::string(" 7    ") + "   " + c.rxField + "      " +
                                                           c.txField + "    " + "1F         " + "10/12/10" +
                                                           "   100      43      ****");
  }
  // A row without values blanks the skew fields too.
  ModeResult failed = Mode("1F", 12.0f, 0.0f, 0.0f, 0.0f, 42.6f);
  // If the option alone decided, this 12 would show in the receiver field; zero days overrule it.
  // The 29 characters compared are the time and the skew columns.
  failed.rxSkewDeg = 12.0f;
  EXPECT_EQ(FormatResultRow(failed, " 7    ", true).substr(0, 29), " 7    " + kNoSkew);
}

// Row i carries the time i, so index 99 must hold 100. Index 148 is checked for its old 149
// because a replacement may touch only the last row.
TEST(ResultStoreTest, RowsAreKeptInOrderBeyondAHundred) {
  ResultStore store;
  for (int i = 1; i <= 150; ++i) AddResultRow(store, ResultRow{{}, true, static_cast<float>(i)});
  ReplaceLastResultRow(store, ResultRow{{}, true, 999.0f});
  ASSERT_EQ(store.rows.size(), 150u);
  EXPECT_EQ(store.rows[99].stepTimeUtc, 100.0f);
  EXPECT_EQ(store.rows[148].stepTimeUtc, 149.0f);
  EXPECT_EQ(store.rows[149].stepTimeUtc, 999.0f);
  ClearResultStore(store);
  EXPECT_TRUE(store.rows.empty());
  // Nothing to replace yet: the row is kept.
  ReplaceLastResultRow(store, ResultRow{{}, true, 7.0f});
  // Replacing in an empty store acts as adding, so a caller need not ask first whether a row
  // exists.
  ASSERT_EQ(store.rows.size(), 1u);
  EXPECT_EQ(store.rows[0].stepTimeUtc, 7.0f);
}

// The flag decides, not the time: the second row still stores 7.0 but prints six blanks. The other
// argument reaches the formatter as its skew option.
TEST(ResultStoreTest, RowTextShowsTheStepTimeOnTheFirstRowOnly) {
  const ModeResult mode = Mode(" 2F", 12.0f, 7.0f, 0.0f, 30.0f, 42.6f);
  EXPECT_EQ(ResultRowText(ResultRow{mode, true, 7.0f}, false), FormatResultRow(mode, " 7    ", false));
  EXPECT_EQ(ResultRowText(ResultRow{mode, false, 7.0f}, false), FormatResultRow(mode, "      ", false));
  EXPECT_EQ(ResultRowText(ResultRow{mode, true, 7.0f}, true), FormatResultRow(mode, " 7    ", true));
}

// A scripted console that also keeps what the screen shows at every key wait.
class SnapshotBackend : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  // The screen is copied before the base class handles the wait, so a snapshot holds what stood
  // there when the key was asked for. Screen rows count from 1 and copied lines from 0: index 23
  // is screen row 24.
  void WaitKey(const ScreenModel& screen) override {
    std::vector<std::string> lines;
    for (int row = 1; row <= kScreenRows; ++row) lines.push_back(screen.Line(row));
    snapshots.push_back(lines);
    ScriptedBackend::WaitKey(screen);
  }
  std::vector<std::vector<std::string>> snapshots;
};

// Keeps the report's inputs as members, so a test can alter one before it runs a report. Printer
// and default file lie in the test's own folder, where output can be read back.
class ShowResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestFolder("hopwise_results_");
    settings_.printerPath = dir_ / "PRINTER.PRN";
    settings_.defaultFilePath = dir_ / "PATH.TXT";

    transmitter_ = Location{"Victoria", 48.2f, 123.3f, {}};
    receiver_ = Location{"London", 51.5f, 0.1f, {}};
    date_.day = 21;
    date_.month = 6;
    date_.year = 1990;
    date_.monthName = "JUN";
    direction_ = PathDirection::kShort;
    path_.distanceKm = 7600.0f;
    path_.txBearingDeg = 30.0f;
    path_.rxBearingDeg = 320.0f;
    path_.minFHops = 2.0f;
    path_.minElevationThresholdDeg = 1.0f;
    solar_ = SolarActivity{100.0f, 150.0f};
    station_ = StationSetup{
        14.2f, Polarisation::kHorizontal, 20.0f, 8.0f, 1.0f, 0.0f, Polarisation::kHorizontal, 20.0f, 6.0f, "", ""};
    run_.method = Method::kRay;
    run_.modes = Modes::kBest;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Built from the members as they are at the call, so a change to run_ must come before it.
  ReportContext Context() const {
    return ReportContext{transmitter_, receiver_, date_,     direction_, path_, solar_,
                         station_,     run_,      grayline_, false,      30.0f};
  }

  std::filesystem::path dir_;
  ChannelSettings settings_;
  Location transmitter_;
  Location receiver_;
  PredictionDate date_;
  PathDirection direction_ = PathDirection::kShort;
  PathGeometry path_;
  SolarActivity solar_;
  StationSetup station_;
  RunOptions run_;
  std::string grayline_;
};

// Rows without values show only their time: row i at 1000 + i UTC reads " 100i". Such short lines show that the
// scroll prompt is blanked before the next rows are written over its line.
ResultStore NumberedRows(int count) {
  ResultStore store;
  // Four-digit times give five characters after trimming, which RowNumber relies on. Keep count
  // below 1000, as 2000 would no longer begin with 1.
  for (int i = 1; i <= count; ++i) AddResultRow(store, ResultRow{{}, true, static_cast<float>(1000 + i)});
  return store;
}

std::string TrimmedRight(std::string line) {
  // On a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole line
  // is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Whether a screen line is numbered row i, and which numbered row it is (0 for none).
std::string Row(int i) { return " " + std::to_string(1000 + i); }
// Takes only five characters that begin with a blank and a 1. For " 1007" stoi skips the blank and
// reads 1007, which gives 7.
int RowNumber(const std::string& line) {
  const std::string text = TrimmedRight(line);
  if (text.size() != 5 || text.rfind(" 1", 0) != 0) return 0;
  return std::stoi(text) - 1000;
}

int RowsShown(const std::vector<std::string>& screen) {
  int shown = 0;
  for (const std::string& line : screen) shown += RowNumber(line) > 0 ? 1 : 0;
  return shown;
}

// The first page puts 7 rows on screen rows 17 to 23, below the header, and the prompt on row 24.
// Later pages add 11 rows and end at 7 + 11 = 18 and 18 + 11 = 29, so row 30 is left to follow the
// third prompt.
TEST_F(ShowResultsTest, ScreenPagesThirtyRowsUnderTheHeaderAsSevenThenElevens) {
  const ResultStore store = NumberedRows(30);
  std::istringstream answers("S\nN\n");
  std::ostringstream transcript;
  SnapshotBackend backend(answers, transcript);
  Console console(backend);
  ShowResults(console, store, Context(), settings_);

  // Key waits: before the device question, three scroll prompts, after the footer, after the notes.
  ASSERT_EQ(backend.snapshots.size(), 6u);
  const auto& first = backend.snapshots[1];
  EXPECT_EQ(TrimmedRight(first[16]), Row(1));  // the 16 header lines above it
  EXPECT_EQ(TrimmedRight(first[22]), Row(7));
  EXPECT_EQ(first[23], "PRESS ANY KEY TO SCROLL DISPLAY");
  EXPECT_EQ(RowsShown(first), 7);
  // Row 18 stands on index 23, so row 8, the first of this page, is ten lines higher, on index 13.
  const auto& second = backend.snapshots[2];
  EXPECT_EQ(TrimmedRight(second[23]), Row(18));
  EXPECT_EQ(second[24], "PRESS ANY KEY TO SCROLL DISPLAY");
  EXPECT_EQ(TrimmedRight(second[13]), Row(8));  // written over the blanked prompt line, then scrolled up
  const auto& third = backend.snapshots[3];
  EXPECT_EQ(TrimmedRight(third[23]), Row(29));
  const auto& last = backend.snapshots[4];
  EXPECT_EQ(TrimmedRight(last[20]), Row(30));
  EXPECT_EQ(last[22].substr(0, 8), "UTC     ");
  EXPECT_EQ(last[23], "PRESS ANY KEY TO CONTINUE");
  EXPECT_EQ(backend.snapshots[5][23], "PRESS ANY KEY TO CONTINUE");

  // All rows fit: the scroll prompt never shows.
  const ResultStore few = NumberedRows(7);
  // Seven rows are just what the first page holds, and no prompt may follow when nothing is left
  // to show. The waits before the question, after the footer and after the notes remain, hence 3
  // snapshots. Lower-case answers are taken too.
  std::istringstream answers2("s\nn\n");
  std::ostringstream transcript2;
  SnapshotBackend backend2(answers2, transcript2);
  Console console2(backend2);
  ShowResults(console2, few, Context(), settings_);
  console2.Finish();
  EXPECT_EQ(backend2.snapshots.size(), 3u);
  EXPECT_EQ(transcript2.str().find("SCROLL"), std::string::npos);
}

TEST_F(ShowResultsTest, DevicesInTurnScreenThenFileThenNone) {
  ResultStore store;
  const ModeResult mode1 = Mode(" 2F", 12.0f, 7.0f, 0.0f, 30.0f, 42.6f);
  const ModeResult mode2 = Mode(" 3F", 20.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  const std::string row1 = FormatResultRow(mode1, ResultTimeText(7.0f), false);
  // mode2 has zero days and is not the first row of its step, so row2 is all blanks. Finding it in
  // the file shows that trailing blanks are kept there.
  const std::string row2 = FormatResultRow(mode2, ExtraRowTimeText(), false);
  AddResultRow(store, ResultRow{mode1, true, 7.0f});
  AddResultRow(store, ResultRow{mode2, false, 7.0f});
  const std::filesystem::path file = dir_ / "REPORT.TXT";
  // The temporary stream closes at the end of this statement, so the old text is in the file
  // before ShowResults opens it. Its absence later shows that a report replaces the file and does
  // not append.
  std::ofstream(file) << "old contents that must go\n";

  // Five lines: an answer that is refused, S, a lower-case f, the file's path and N. A count of 5
  // read shows that key waits take no line from the script.
  std::istringstream answers("x\nS\nf\n" + file.string() + "\nN\n");
  std::ostringstream transcript;
  ScriptedBackend backend(answers, transcript);
  Console console(backend);
  ShowResults(console, store, Context(), settings_);
  console.Finish();
  EXPECT_EQ(backend.LinesRead(), 5);

  const std::string screen = transcript.str();
  const std::string question = "DO YOU WISH TO DISPLAY PATH INFO ON SCREEN, PRINTER, FILE, OR NONE (S/P/F/N)? ";
  EXPECT_NE(screen.find(question + "x\n" + question + "S\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(row1 + "\n"), std::string::npos) << screen;
  // After the file is written: a blank line, the key prompt and its wait, then the cleared screen of the next
  // device question (no blank line after the wait).
  EXPECT_NE(screen.find("REPORT.TXT\n\nPRESS ANY KEY TO CONTINUE\n\n\f\n" + question + "N"), std::string::npos)
      << screen;

  const std::string report = ReadFile(file);
  EXPECT_EQ(report.rfind("                                 NOCALL", 0), 0u) << report;
  EXPECT_NE(report.find("\r\n" + row1 + "\r\n" + row2 +
                        "\r\n\r\n"
                        "UTC      LUF, MHZ  MUF, MHZ   MODE        DEG    % DAYS  DB>0.5 uV   QI\r\n\r\n"
                        "IF THE % OF DAYS = 0 OR THE SIGNAL < -10 DB RELATIVE TO 0.5 uV,\r\n"
                        "THEN NO VALUES APPEAR IN THE LAST COLUMNS OF THE PRINT-OUT.\r\n"
                        "QI (QUALITY INDEX) REFLECTS THE PRODUCT OF SIGNAL STRENGTH AND THE % DAYS.\r\n"
                        "IN MODE, E AND F MEAN A REFLECTION FROM E OR F2 TO GROUND, R MEANS REFLECTIONS\r\n"
                        "FROM F2 DOWN TO E, THEN FROM THE TOP OF E BACK UP TO F2.\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("old contents"), std::string::npos);
  // A form feed closes the report on the printer; a file ends with a plain line end.
  EXPECT_EQ(report.find('\f'), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

// Prints one report per method without rows, so the footer is what tells them apart: LUF and MUF,
// MUF alone, or the two skew columns.
TEST_F(ShowResultsTest, FooterOfEachMethodAndTheFormFeedOnThePrinter) {
  struct FooterCase {
    int method;
    bool zoneMethod;
    bool skewOption;
    const char* footer;
  };
  const FooterCase cases[] = {
      {1, false, false, "UTC      LUF, MHZ  MUF, MHZ   MODE        DEG    % DAYS  DB>0.5 uV   QI"},
      {2, true, false, "UTC                MUF, MHZ   MODE        DEG    % DAYS  DB>0.5 uV   QI"},
      {3, true, true, "UTC    RX SKEW    TX SKEW     MODE        DEG    % DAYS  DB>0.5 uV   QI"},
  };
  const ResultStore empty;  // no step ran: header, footer and notes are still written
  for (const FooterCase& c : cases) {
    SCOPED_TRACE(c.method);
    constexpr Method kMethods[] = {Method::kRay, Method::kZone, Method::kZoneSkewed};
    run_.method = kMethods[c.method - 1];
    EXPECT_EQ(run_.ZoneMethod(), c.zoneMethod);
    EXPECT_EQ(run_.SkewedPaths(), c.skewOption);
    // Without this, the printer file of the case before could satisfy the searches. On the first
    // pass there is no file, and remove then returns false without throwing.
    std::filesystem::remove(settings_.printerPath);
    std::istringstream answers("P\nN\n");
    std::ostringstream transcript;
    ScriptedBackend backend(answers, transcript);
    Console console(backend);
    ShowResults(console, empty, Context(), settings_);
    const std::string printed = ReadFile(settings_.printerPath);
    EXPECT_NE(printed.find("\r\n\r\n" + std::string(c.footer) + "\r\n\r\nIF THE % OF DAYS"), std::string::npos)
        << printed;
    const std::string lastNote = "FROM F2 DOWN TO E, THEN FROM THE TOP OF E BACK UP TO F2.\r\n";
    // The 3 counts the form feed, CR and LF after the last note, so the compared tail starts at
    // that note and runs to the end.
    EXPECT_EQ(printed.substr(printed.size() - lastNote.size() - 3), lastNote + "\f\r\n");
  }
}

}  // namespace
}  // namespace hopwise
