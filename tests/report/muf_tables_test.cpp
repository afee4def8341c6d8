#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/muf_dialogue.h"
#include "console/scripted_backend.h"
#include "geo/hop_plan.h"
#include "geo/sun_times.h"
#include "iono/e_layer.h"
#include "iono/f2_layer.h"

namespace hopwise {
namespace {

// A scripted console that also keeps what the screen showed at every key wait.
class KeyWatchBackend : public ScriptedBackend {
 public:
  struct Snapshot {
    std::vector<std::string> lines;  // rows 1..25
    int row = 0;
    int column = 0;
  };
  using ScriptedBackend::ScriptedBackend;
  void WaitKey(const ScreenModel& screen) override {
    Snapshot shot;
    for (int r = 1; r <= kScreenRows; ++r) shot.lines.push_back(screen.Line(r));
    shot.row = screen.Row();
    shot.column = screen.Column();
    snapshots.push_back(shot);
    ScriptedBackend::WaitKey(screen);
  }
  std::vector<Snapshot> snapshots;
};

class Session {
 public:
  explicit Session(const std::string& answers) : in_(answers), backend_(in_, out_), console_(backend_) {}
  Console& console() { return console_; }
  KeyWatchBackend& backend() { return backend_; }
  std::string Transcript() {
    console_.Finish();
    return out_.str();
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  KeyWatchBackend backend_;
  Console console_;
};

// Victoria to London on 21 June 1990 at sunspot number 150, short path, as the setup sequence leaves it.
class MufTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("hwm" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    settings_.printerPath = dir_ / "printer.prn";
    grayline_ = "*** POSSIBLE GRAYLINE OPENING FROM 0540 TO 0620 UTC";
    transmitter_ = Location{"Victoria", 48.4f, 123.3f, {}};
    receiver_ = Location{"London", 51.5f, 0.6f, {}};
    date_.day = 21;
    date_.month = 6;
    date_.year = 1990;
    date_.fractionalMonth = 6.0f + 21.0f / 31.0f;
    const SunReport sun = ComputeSunTimesAndGrayline(Point(transmitter_), Point(receiver_), 21, 6, 1990);
    date_.monthName = std::string(sun.monthName);
    transmitter_.sun = sun.transmitter;
    receiver_.sun = sun.receiver;
    solar_ = SolarActivity{150.0f, 193.0f};
    path_ = PlanPathHops(PathGeometryBetween(Point(transmitter_), Point(receiver_), direction_), direction_,
                         solar_.sunspotNumber, date_.fractionalMonth);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static GeoPoint Point(const Location& end) { return GeoPoint{end.latitudeDeg, end.longitudeDeg}; }

  MufTablesRecords Records() {
    return MufTablesRecords{setUp_, mufTable_};
  }

  MufPathInputs Inputs() const {
    MufPathInputs in;
    in.transmitter = Point(transmitter_);
    in.path = path_;
    in.fractionalMonth = date_.fractionalMonth;
    in.sunspotNumber = solar_.sunspotNumber;
    return in;
  }

  std::filesystem::path dir_;
  ChannelSettings settings_;
  PathSetup setUp_;  // a short path; the members below name its parts
  Location& transmitter_ = setUp_.transmitter;
  Location& receiver_ = setUp_.receiver;
  PredictionDate& date_ = setUp_.date;
  PathDirection& direction_ = setUp_.pathDirection;
  PathGeometry& path_ = setUp_.path;
  SolarActivity& solar_ = setUp_.solar;
  StationSetup& station_ = setUp_.station;
  std::string& grayline_ = setUp_.graylineText;
  bool& graylinePresent_ = setUp_.graylinePresent;
  HourlyMufTable mufTable_;
};

// The MUF is the lowest F2 MUF over the F-hop midpoints, capped at 100; the LUF the highest E MUF over the points a
// quarter hop either side of them. One hop takes the midpoint 0.5 and the points 0.25 and 0.75; two hops the
// midpoints 0.5, 1.5 and the points 0.25, 1.25, 0.75, 1.75. No hop leaves the cap and 0.
TEST_F(MufTablesTest, HourlyTableTakesTheMidpointsAndQuarterHopPoints) {
  struct Case {
    const char* label;
    float distanceKm;
    std::vector<float> fPoints;  // in hops from the transmitter
    std::vector<float> ePoints;
  };
  const Case cases[] = {
      {"one hop", 2500.0f, {0.5f}, {0.25f, 0.75f}},
      {"two hops", 7641.0f, {0.5f, 1.5f}, {0.25f, 1.25f, 0.75f, 1.75f}},
      {"no hop", 0.0f, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PathGeometry path = path_;
    path.distanceKm = c.distanceKm;
    path.centralAngleDeg = c.distanceKm / 111.1f;
    path = PlanPathHops(path, direction_, solar_.sunspotNumber, date_.fractionalMonth);
    if (c.fPoints.empty()) path.minFHops = 0.0f;
    ASSERT_EQ(path.minFHops, static_cast<float>(c.fPoints.size()));
    MufPathInputs in = Inputs();
    in.path = path;
    const HourlyMufTable table = ComputeHourlyMufTable(in);
    for (int hour = 0; hour < 24; ++hour) {
      SCOPED_TRACE(hour);
      float muf = 100.0f;
      for (float k : c.fPoints) {
        F2Inputs f2;
        f2.point = PointAlongPath(k * path.hopArcDeg, path.txBearingDeg, in.transmitter);
        f2.hourUtc = static_cast<float>(hour);
        f2.fractionalMonth = in.fractionalMonth;
        f2.sunspotNumber = in.sunspotNumber;
        f2.elevationDeg = path.minHopElevationDeg;
        f2.pathDistanceKm = path.distanceKm;
        f2.minFHops = path.minFHops;
        f2.f2HeightBaseKm = path.f2HeightBaseKm;
        f2.declinationDeg = path.declinationDeg;
        muf = std::min(muf, F2AtControlPoint(f2).mufMhz);
      }
      float luf = 0.0f;
      for (float k : c.ePoints) {
        float hourUtc = static_cast<float>(hour);
        const GeoPoint point = PointAlongPath(k * path.hopArcDeg, path.txBearingDeg, in.transmitter);
        luf = std::max(
            luf, ELayerAtPoint(hourUtc, point, path.declinationDeg, in.sunspotNumber, path.minHopElevationDeg, 0.0f)
                     .eMufMhz);
      }
      EXPECT_EQ(table.mufMhz[static_cast<std::size_t>(hour)], muf);
      EXPECT_EQ(table.lufMhz[static_cast<std::size_t>(hour)], luf);
    }
    EXPECT_EQ(table.mufMhz[24], 0.0f);
    EXPECT_EQ(table.lufMhz[24], 0.0f);
  }
}

const std::vector<std::string> kHeader = {
    "                                 NOCALL",
    "                      HOPWISE PROPAGATION PROGRAM",
    "",
    "PREDICTING SHORT PATH FOR: 21 JUN 1990    SOLAR FLUX: 193",
    "",
    "      QTH               N.LAT     W.LONG    SUNRISE   SUNSET    GRAYLINE",
    "FROM: Victoria           48.4      123.3     1212      0418     +/- 10 MINS",
    "  TO: London             51.5      .6        0345      2023     +/- 10 MINS",
    "",
    "DISTANCE: 7641 KM       BEARING: 34 DEG          MIN MODE: 2 F HOPS",
    "",
};
const std::string kHeading = "               UTC             LUF, MHZ        MUF, MHZ";
const std::vector<std::string> kRows = {
    "                0                18.3            18.0", "                1                16.8            18.0",
    "                2                14.9            18.0", "                3                12.1            17.7",
    "                4                 7.3            17.6", "                5                11.7            17.8",
    "                6                14.4            17.7", "                7                16.3            17.4",
    "                8                17.8            17.1", "                9                18.9            16.9",
    "                10               19.8            16.8", "                11               20.4            16.6",
    "                12               20.7            17.3", "                13               20.7            17.5",
    "                14               20.5            17.7", "                15               20.0            17.9",
    "                16               19.8            18.0", "                17               20.0            18.1",
    "                18               20.6            18.2", "                19               20.9            18.2",
    "                20               20.9            18.2", "                21               20.7            18.2",
    "                22               20.2            18.1", "                23               19.4            18.1",
};
const std::string kGoOn = std::string(55, ' ') + "PRESS ANY KEY TO GO ON";

// The whole table on the screen: the device question until S or s, the header, the heading and 24 rows, one pause
// before the row written on line 20 (hour 7), and the closing prompt at line 24, column 56.
TEST_F(MufTablesTest, HourlyTableOnTheScreen) {
  Session session("1\nx\ns\n");
  ShowMufTables(session.console(), Records(), settings_);

  const auto& shots = session.backend().snapshots;
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].lines[18], kRows[6]);  // line 19: hour 6; hour 7 waits for the key
  EXPECT_EQ(shots[0].lines[19], "");
  EXPECT_EQ(shots[0].lines[23], kGoOn);
  EXPECT_EQ(shots[1].lines[23], kRows[22] + "  PRESS ANY KEY TO GO ON");
  EXPECT_EQ(shots[1].lines[24], kRows[23]);

  std::string expected =
      "\f\n"
      "DO YOU WISH THE LUF & MUF FOR EACH HOUR FOR THE OVERALL PATH (1),\n"
      "  OR THE MUF FOR EACH HOP ALONG THE PATH AT A SPECIFIC TIME  (2)?\n"
      "ENTER YOUR CHOICE (1 OR 2) 1\n"
      "DO YOU WISH TO DISPLAY THE MUF ON THE SCREEN OR PRINTER (S/P)? x\n"
      "DO YOU WISH TO DISPLAY THE MUF ON THE SCREEN OR PRINTER (S/P)? s\n"
      "\n"
      "\f\n";
  for (const std::string& line : kHeader) expected += line + "\n";
  expected += kHeading + "\n";
  for (std::size_t hour = 0; hour < kRows.size(); ++hour) {
    expected += kRows[hour] + (hour == 22 ? "  PRESS ANY KEY TO GO ON" : "") + "\n";
  }
  EXPECT_EQ(session.Transcript(), expected);
  EXPECT_NEAR(mufTable_.mufMhz[7], 17.4f, 0.05f) << "the table is kept in the program's records";
}

// A grayline opening adds two header lines, so the pause comes before hour 5.
TEST_F(MufTablesTest, HourlyTablePausesEarlierUnderAGraylineLine) {
  graylinePresent_ = true;
  Session session("1\nS\n");
  ShowMufTables(session.console(), Records(), settings_);
  const auto& shots = session.backend().snapshots;
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].lines[18], kRows[4]);
  EXPECT_EQ(shots[0].lines[19], "");
  EXPECT_EQ(shots[0].lines[23], kGoOn);
}

// A MUF left at its cap prints in the picture's overflow form, an LUF of 0 as 0.0.
TEST_F(MufTablesTest, HourlyRowsShowTheCapAndAZeroLuf) {
  path_.minFHops = 0.0f;
  Session session("1\nS\n");
  ShowMufTables(session.console(), Records(), settings_);
  const std::string transcript = session.Transcript();
  EXPECT_NE(transcript.find("\n                0                 0.0            %100.0\n"), std::string::npos)
      << transcript;
}

// On the printer: no pause, CR LF lines (trailing blanks kept), and the form feed on the line of the hour-23 row.
TEST_F(MufTablesTest, HourlyTableOnThePrinter) {
  Session session("1\nP\n");
  ShowMufTables(session.console(), Records(), settings_);

  const auto& shots = session.backend().snapshots;
  ASSERT_EQ(shots.size(), 2u);  // printer ready, then the closing prompt
  EXPECT_EQ(shots[1].lines[14], std::string(19, ' ') + "PRINTING - PLEASE WAIT.");
  EXPECT_EQ(shots[1].lines[23], kGoOn);

  std::vector<std::string> header = kHeader;
  header[0] += std::string(12, ' ');
  header[1] += "  ";
  header[3] += " ";
  std::string expected;
  for (const std::string& line : header) expected += line + "\r\n";
  expected += kHeading;
  for (const std::string& row : kRows) expected += "\r\n" + row;
  expected += "\f\r\n";
  std::ifstream in(settings_.printerPath, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), expected);
}

// The per-hop listing: the choice only as "1" or "2" exactly; "y" changes like "Y" and "YES" keeps; a distance or
// hop count of 0 and a time outside 0..24 are asked again; 2.5 hops list two hops of 1/2.5 of the path.
TEST_F(MufTablesTest, PerHopListingAfterChangingTheBearingDistanceAndHops) {
  Session session(" 1\n2\ny\n45\nY\n0\n5000\nY\n0\n2.5\nYES\n-0.5\n24.5\n24\n");
  ShowMufTables(session.console(), Records(), settings_);
  EXPECT_EQ(session.Transcript(),
            "\f\n"
            "DO YOU WISH THE LUF & MUF FOR EACH HOUR FOR THE OVERALL PATH (1),\n"
            "  OR THE MUF FOR EACH HOP ALONG THE PATH AT A SPECIFIC TIME  (2)?\n"
            "ENTER YOUR CHOICE (1 OR 2)  1\n"
            "ENTER YOUR CHOICE (1 OR 2) 2\n"
            "\n"
            "\f\n"
            "BEARING IS 34 DEGREES\n"
            "CHANGE BEARING (Y/N)? y\n"
            "ENTER BEARING IN DEGREES FROM TRANSMITTER? 45\n"
            "\n"
            "PATH DISTANCE IS 7641 KM\n"
            "CHANGE PATH DISTANCE (Y/N)? Y\n"
            "ENTER PATH DISTANCE IN KM 0\n"
            "ENTER PATH DISTANCE IN KM 5000\n"
            "\n"
            "MINIMUM NUMBER OF HOPS FOR PURE F MODE IS 2\n"
            "CHANGE NUMBER OF HOPS (Y/N)? Y\n"
            "ENTER NUMBER OF HOPS 0\n"
            "ENTER NUMBER OF HOPS 2.5\n"
            "\n"
            "MIN ANGLE FOR PURE F HOP MODE IS  9.6 DEGREES\n"
            "CHANGE ANGLE (Y/N)? YES\n"
            "\n"
            "ENTER TIME IN UTC (0-24) -0.5\n"
            "ENTER TIME IN UTC (0-24) 24.5\n"
            "ENTER TIME IN UTC (0-24) 24\n"
            "\n"
            "NOTE: MUF IS FOR AN ANGLE OF  9.6 DEGREES\n"
            "HOP = 1   DISTANCE = 1000 KM  F2 MUF = 17.4   F2 HEIGHT = 350 KM  E MUF = 13.7\n"
            "HOP = 2   DISTANCE = 3000 KM  F2 MUF = 15.5   F2 HEIGHT = 350 KM  E MUF = 11.3\n"
            "\n"
            "PRESS ANY KEY TO CONTINUE\n"
            "\n");

  // The new distance replanned the hops before they were shown; the listing's hop arc and length replace the
  // plan's and stay in the path.
  PathGeometry replanned = path_;
  replanned.txBearingDeg = 45.0f;
  replanned.distanceKm = 5000.0f;
  replanned.centralAngleDeg = 5000.0f / 111.1f;
  replanned = PlanPathHops(replanned, direction_, solar_.sunspotNumber, date_.fractionalMonth);
  EXPECT_EQ(path_.txBearingDeg, 45.0f);
  EXPECT_EQ(path_.distanceKm, 5000.0f);
  EXPECT_EQ(path_.minFHops, replanned.minFHops);
  EXPECT_EQ(path_.minHopElevationDeg, replanned.minHopElevationDeg);
  EXPECT_EQ(path_.hopArcDeg, 5000.0f / (2.5f * 111.111f));
  EXPECT_EQ(path_.hopLengthKm, 2000.0f);
}

// Declining every change keeps the plan: the hop count and angle are the plan's, and the listing has one line per
// minimum hop. Only the listing's hop arc (111.111 km per degree) replaces the plan's.
TEST_F(MufTablesTest, PerHopListingWithThePlanAsItIs) {
  const PathGeometry before = path_;
  Session session("2\nN\n\nn\nN\n12.5\n");
  ShowMufTables(session.console(), Records(), settings_);
  const std::string transcript = session.Transcript();
  EXPECT_NE(transcript.find("\nHOP = 1   DISTANCE = 1910 KM"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("\nHOP = 2   DISTANCE = 5731 KM"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("HOP = 3"), std::string::npos) << transcript;
  EXPECT_EQ(path_.txBearingDeg, before.txBearingDeg);
  EXPECT_EQ(path_.distanceKm, before.distanceKm);
  EXPECT_EQ(path_.minFHops, before.minFHops);
  EXPECT_EQ(path_.hopArcDeg, before.distanceKm / (2.0f * 111.111f));
}

// The rows of the listing as a function: whole hops only, midpoint distances, and nothing for a count of 0 or
// less (or one that is not a number).
TEST_F(MufTablesTest, HopMufsListWholeHopsOnly) {
  struct Case {
    float hopCount;
    std::size_t rows;
  };
  const Case cases[] = {{1.0f, 1}, {0.99f, 0}, {2.5f, 2}, {3.0f, 3}, {0.0f, 0}, {-2.0f, 0}, {2000.0f, 1000}};
  const MufPathInputs in = Inputs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hopCount);
    const HopMufListing listing = ComputeHopMufs(in, c.hopCount, 10.0f, 6.0f);
    ASSERT_EQ(listing.rows.size(), c.rows);
    for (std::size_t i = 0; i < listing.rows.size(); ++i) {
      EXPECT_EQ(listing.rows[i].hopNumber, static_cast<float>(i + 1));
      EXPECT_NEAR(listing.rows[i].distanceKm, (static_cast<float>(i) + 0.5f) * listing.hopLengthKm, 0.01f);
    }
  }
}

}  // namespace
}  // namespace hopwise
