/*
 * Compares report headers with their full expected text, line by line. The fixture holds one set
 * of records as members; a test changes some of them, and Context() gathers them when a header is
 * printed. The path report and MUF table headers go through a file that FileLines reads back and
 * splits, while the zone run header goes to a scripted console and is read row by row. The
 * variants round the same numbers differently, so their expected lines cannot be exchanged.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogue/screen_sink.h"
#include "report/report_header.h"
#include "support/scripted_session.h"

namespace hopwise {
namespace {

using testing::ScriptedSession;

// The records of a Victoria to London report on 21 June 1990, with values on the rounding edges: a distance
// ending in .7 km, a transmitter bearing of 44.5 degrees, a flux of 150.5, a highest angle of 29.5 degrees.
class ReportHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("hwh" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The sun times are held as text and as minutes after midnight, and the two must agree: 1213
    // is 12 * 60 + 13 = 733, and 0417 is 257. The next number is the half-width printed as +/- 10
    // MINS. West longitude is positive.
    transmitter_ = Location{"Victoria", 48.2f, 123.3f, SunTimes{" 1213", " 0417", 733, 257, 10, true}};
    receiver_ = Location{"London", 51.5f, 0.6f, SunTimes{" 0345", " 2023", 225, 1223, 18, true}};
    date_.day = 21;
    date_.month = 6;
    date_.year = 1990;
    date_.monthName = "JUN";
    // The path report cuts this to 7641, while its ties go to the even number: 44.5 gives 44,
    // 320.5 gives 320, a flux of 150.5 gives 150 and an angle of 29.5 gives 30. Rounding half up
    // would change the first three.
    path_.distanceKm = 7641.7f;
    path_.txBearingDeg = 44.5f;
    path_.rxBearingDeg = 320.5f;
    path_.minFHops = 2.0f;
    path_.minElevationThresholdDeg = 1.0f;
    solar_.fluxSfu = 150.5f;
    // The values go by position: 14.2 is the frequency, 15 and 6 are the height and gain of the
    // transmitter antenna, and 1.5 is the power. Isotropic, 10 and 0 belong to the receiver
    // antenna.
    station_ = StationSetup{
        14.2f, Polarisation::kHorizontal, 15.0f, 6.0f, 1.5f, 1.76f, Polarisation::kIsotropic, 10.0f, 0.0f, "", ""};
    run_.method = Method::kRay;
    run_.modes = Modes::kBest;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Built at each call, so a test can change the members up to the moment it prints.
  ReportContext Context() const {
    return ReportContext{transmitter_, receiver_, date_,     direction_,       path_, solar_,
                         station_,     run_,      grayline_, graylinePresent_, 29.5f};
  }

  // The header written to a report file, split into its CR LF lines.
  std::vector<std::string> FileLines(ReportHeaderVariant variant) {
    const std::filesystem::path file = dir_ / "header.txt";
    {
      // The block ends the life of channel and sink before the file is read. The file name is the
      // same at each call, so a second header in one test relies on the opening to empty the file.
      DeviceSink sink(ChannelKind::kFile, file);
      OutputChannel channel(sink);
      PrintReportHeader(channel, variant, Context());
      channel.Close();
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass takes the text up to the next CR LF and goes on two bytes later, so blank lines
    // are kept as empty strings.
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
      lines.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    // Text after the last CR LF is not in the returned lines, so it has to be caught here.
    EXPECT_EQ(start, bytes.size()) << "the header ends with an open line";
    return lines;
  }

  std::filesystem::path dir_;
  Location transmitter_;
  Location receiver_;
  PredictionDate date_;
  PathDirection direction_ = PathDirection::kShort;
  PathGeometry path_;
  SolarActivity solar_;
  StationSetup station_;
  RunOptions run_;
  // Filled even while the flag below is false, so a header that ignored the flag would print it
  // and fail.
  std::string grayline_ = "*** POSSIBLE GRAYLINE OPENING FROM 0540 TO 0620 UTC";
  bool graylinePresent_ = false;
};

// The trailing spaces count, as the lines of a file are compared untrimmed.
const std::string kTitle1 = std::string(33, ' ') + "NOCALL" + std::string(12, ' ');
const std::string kTitle2 = std::string(22, ' ') + "HOPWISE PROPAGATION PROGRAM  ";
const std::string kLocationHeading = "      QTH               N.LAT     W.LONG    SUNRISE   SUNSET    GRAYLINE";
const std::string kFromVictoria = "FROM: Victoria           48.2      123.3     1213      0417     +/- 10 MINS";
// Both prefixes are six characters wide, which keeps the names aligned. A longitude of 0.6 is
// printed without its leading zero.
const std::string kToLondon = "  TO: London             51.5      .6        0345      2023     +/- 18 MINS";
const std::string kGrayline = "*** POSSIBLE GRAYLINE OPENING FROM 0540 TO 0620 UTC";

TEST_F(ReportHeaderTest, PathReportHeaderLineByLine) {
  const std::vector<std::string> expected = {
      kTitle1,
      kTitle2,
      "",
      "PREDICTING SHORT PATH FOR: 21 JUN 1990   FREQ: 14.2 MHz  SOLAR FLUX: 150 ",
      "",
      kLocationHeading,
      kFromVictoria,
      kToLondon,
      "",
      "DISTANCE: 7641 KM       BEARING (TX/RX): 44 / 320    XMTR PWR: 1.5 KW",
      "TRANS ANT GAIN: 6 DBd   ANT HT: 15 MTRS          POLARIZATION: HORIZONTAL",
      "RCVR  ANT GAIN: 0 DBd   ANT HT: 10 MTRS          POLARIZATION: ISOTROPIC",
      "PREDICTING BEST MODE BETWEEN 1 AND 30 DEGREES.   MIN MODE: 2 F HOPS",
      "",
      "UTC                           MODE        DEG    % DAYS  DB>0.5 uV   QI",
      "",
  };
  EXPECT_EQ(FileLines(ReportHeaderVariant::kPathReportHeader), expected);
}

// The method line and the column heading of each method; a grayline opening adds its two lines just before the
// blank line that precedes the heading.
TEST_F(ReportHeaderTest, PathReportHeaderEndsPerMethodAndGrayline) {
  struct Case {
    const char* label;
    bool zoneMethod;
    bool skewOption;
    bool grayline;
    std::vector<std::string> tail;  // from the method line on
  };
  const std::string rayHeading = "UTC                           MODE        DEG    % DAYS  DB>0.5 uV   QI";
  const Case cases[] = {
      {"ray tracing with grayline",
       false,
       false,
       true,
       {"PREDICTING BEST MODE BETWEEN 1 AND 30 DEGREES.   MIN MODE: 2 F HOPS", "", kGrayline, "", rayHeading, ""}},
      {"zone method", true, false, false, {"PREDICTING BY THE ZONE METHOD", "", rayHeading, ""}},
      {"zone method with skew and grayline",
       true,
       true,
       true,
       {"PREDICTING BY THE ZONE METHOD, SKEWED BEARING PREDICTION", "", kGrayline, "",
        "UTC    RX SKEW    TX SKEW     MODE        DEG    % DAYS  DB>0.5 uV   QI", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The skew flag is asked first, so a case with both flags set gets kZoneSkewed.
    run_.method = c.skewOption ? Method::kZoneSkewed : c.zoneMethod ? Method::kZone : Method::kRay;
    graylinePresent_ = c.grayline;
    const std::vector<std::string> lines = FileLines(ReportHeaderVariant::kPathReportHeader);
    // Twelve lines stand before the method line. The size is asserted first because begin() + 12
    // is not valid on a shorter list.
    ASSERT_EQ(lines.size(), 12 + c.tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 12, lines.end()), c.tail);
  }
}

// No frequency, the bearing rounded half up (44.5 gives 45), the hop count, and the grayline lines when present.
TEST_F(ReportHeaderTest, MufTableHeaderLineByLine) {
  std::vector<std::string> expected = {
      kTitle1,
      kTitle2,
      "",
      "PREDICTING SHORT PATH FOR: 21 JUN 1990    SOLAR FLUX: 150 ",
      "",
      kLocationHeading,
      kFromVictoria,
      kToLondon,
      "",
      "DISTANCE: 7641 KM       BEARING: 45 DEG          MIN MODE: 2 F HOPS",
      "",
  };
  EXPECT_EQ(FileLines(ReportHeaderVariant::kMufTableHeader), expected);

  graylinePresent_ = true;
  // Goes in before the closing blank line, so the header ends with a blank line, the grayline text
  // and a blank line.
  expected.insert(expected.end() - 1, {"", kGrayline});
  EXPECT_EQ(FileLines(ReportHeaderVariant::kMufTableHeader), expected);
}

// On the console after clearing it: the distance to the nearest km (7641.7 gives 7642), both bearings with DEG,
// the transmitter antenna only, and the wait line.
TEST_F(ReportHeaderTest, ZoneRunHeaderGoesToTheClearedConsole) {
  for (bool grayline : {false, true}) {
    SCOPED_TRACE(grayline ? "with grayline" : "without grayline");
    graylinePresent_ = grayline;
    ScriptedSession session("");
    session.console().Write("AN EARLIER SCREEN");
    // Puts the cursor back at the top, so the header starts on row 1, where the loop below begins
    // to read.
    session.console().Clear();
    ScreenSink screen(session.console());
    OutputChannel channel(screen);
    PrintReportHeader(channel, ReportHeaderVariant::kZoneRunHeader, Context());
    std::vector<std::string> expected = {
        "PREDICTING SHORT PATH FOR: 21 JUN 1990   FREQ: 14.2 MHz  SOLAR FLUX: 150",
        "",
        kLocationHeading,
        kFromVictoria,
        kToLondon,
        "",
        "DISTANCE: 7642 KM       BEARING (TX/RX): 44 / 320 DEG",
        "TRANS ANT GAIN: 6 DBd   ANT HT: 15 MTRS          POLARIZATION: HORIZONTAL",
        "",
        "CALCULATING THESE PATHS TAKES TIME, PLEASE WAIT.",
    };
    // Two from the end is just before the blank line and the wait line; ten rows become twelve.
    if (grayline) expected.insert(expected.end() - 2, {"", kGrayline});
    std::vector<std::string> lines;
    for (int row = 1; row <= static_cast<int>(expected.size()); ++row) lines.push_back(session.Line(row));
    EXPECT_EQ(lines, expected);
    // The wait line is ended as well, so the cursor rests at the start of row 11, or of row 13
    // with the grayline.
    EXPECT_EQ(session.console().Row(), static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(session.console().Column(), 1);
  }
}

// A name of 19 characters pushes the latitude to column 25 of the next line (18 characters still fit); an end
// without sunrise shows the sun texts and NONE for the half-width that was not computed.
TEST_F(ReportHeaderTest, LongNamesAndPolarEndsInTheLocationLines) {
  // The prefix and 18 characters fill 24 columns and leave the cursor at 25, where the latitude
  // field starts. One more character leaves it at 26, past that column, hence the new line.
  transmitter_.name = "Port Alberni Harbr";  // 18 characters
  receiver_.name = "Longyearbyen Svalba";    // 19 characters
  receiver_.latitudeDeg = 78.2f;
  receiver_.longitudeDeg = -15.6f;
  receiver_.sun = SunTimes{"NO SUNRISE", "NO SUNSET", 0, 0, 0, false};
  const std::vector<std::string> lines = FileLines(ReportHeaderVariant::kMufTableHeader);
  // The checks below read up to index 9, so ten lines must be there.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[6], "FROM: Port Alberni Harbr 48.2      123.3     1213      0417     +/- 10 MINS");
  EXPECT_EQ(lines[7], "  TO: Longyearbyen Svalba");
  // NO SUNRISE fills its ten columns, so NO SUNSET follows without a gap. The minus sign of an
  // east longitude takes the place of the space before a positive number.
  EXPECT_EQ(lines[8], "                         78.2     -15.6     NO SUNRISENO SUNSET NONE");
  EXPECT_EQ(lines[9], "");
}

}  // namespace
}  // namespace hopwise
