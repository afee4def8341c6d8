/*
 * Runs the zone prediction from start to finish on one fixed path and checks both things it
 * produces: the reasoning told on the console and the rows kept in the store. The fixture derives
 * sun times and hop geometry once; a test then changes the window, the method, the station or the
 * path and calls Run, which builds new inputs, a new console session and an empty store from the
 * fixture's present state. Changes therefore have to come before Run, and one test may run several
 * times without rows piling up. The expected texts are whole screens, so a small change in the
 * physics, the rounding or the layout can show up in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/zone_narration.h"
#include "platform/failure.h"
#include "geo/hop_plan.h"
#include "geo/sun_times.h"
#include "report/results.h"
#include "support/scripted_session.h"
#include "zone/zone_prediction.h"

namespace hopwise {
namespace {

using testing::ScriptedSession;

// Victoria (48.2 N, 123.3 W) to Sydney (33.9 S, 151.2 E) on the short path, 12428 km, on 21 June 1990 with a
// sunspot number of 100, 7.1 MHz from a horizontal antenna at 15 m to an isotropic receiver.
class ZoneRunTest : public ::testing::Test {
 protected:
  // Carries results out of Run by value, because the session and the store they come from end with
  // that call.
  struct Outcome {
    std::vector<std::string> reasoning;  // transcript lines after the header's wait line
    std::vector<ResultRow> rows;
    ZoneRunOutcome run;
    int keyWaits = 0;
    int answersRead = 0;
  };

  // The order matters: the day of the year is needed for the sun times, and the path plan needs
  // the fractional month. Direction and sunspot number already hold their values from the member
  // initialisers, which run before this body.
  ZoneRunTest() {
    date_.day = 21;
    date_.month = 6;
    date_.year = 1990;
    date_.monthName = "JUN";
    date_.dayOfYear = DayOfYear(date_.day, date_.month);
    // 6 + 21/31 is about 6.677.
    date_.fractionalMonth = 6.0f + 21.0f / 31.0f;
    // Going through pointers fills in the members themselves; a list of plain Locations would hold
    // copies, and the sun times would be lost.
    for (Location* end : {&transmitter_, &receiver_}) {
      end->sun = SunriseSunset(date_.year, date_.dayOfYear, end->latitudeDeg, end->longitudeDeg);
    }
    path_ = PlanPathHops(PathGeometryBetween(Position(transmitter_), Position(receiver_), direction_), direction_,
                         solar_.sunspotNumber, date_.fractionalMonth);
    run_.method = Method::kZone;
    run_.stepHours = 1.0f;
  }

  static GeoPoint Position(const Location& end) { return GeoPoint{end.latitudeDeg, end.longitudeDeg}; }

  void Window(float startHourUtc, float endHourUtc, float stepHours = 1.0f) {
    run_.startHourUtc = startHourUtc;
    run_.endHourUtc = endHourUtc;
    run_.stepHours = stepHours;
  }
  void WithSkew() { run_.method = Method::kZoneSkewed; }

  // The answers are what the operator would type, one per line. The default declines the pause
  // question, which is asked when the method has no skew.
  Outcome Run(const std::string& answers = "N\n") {
    ScriptedSession session(answers);
    const ReportContext header{transmitter_, receiver_, date_,     direction_, path_, solar_,
                               station_,     run_,      grayline_, false,      0.0f};
    const ZoneRunInputs in{path_,       Position(transmitter_), Position(receiver_), station_, run_, solar_,
                           date_.month, date_.fractionalMonth};
    ResultStore store;
    Outcome out;
    out.run = RunZoneOnConsole(session.console(), in, header, store);
    out.rows = store.rows;
    out.keyWaits = session.backend().KeyWaits();
    out.answersRead = session.backend().LinesRead();
    std::istringstream transcript(session.Transcript());
    bool afterHeader = false;
    for (std::string line; std::getline(transcript, line);) {
      // The line is stored before the flag is set, so the wait line itself is left out and the
      // reasoning starts with the line after it.
      if (afterHeader) out.reasoning.push_back(line);
      if (line == "CALCULATING THESE PATHS TAKES TIME, PLEASE WAIT.") afterHeader = true;
    }
    while (!out.reasoning.empty() && out.reasoning.back().empty()) out.reasoning.pop_back();
    return out;
  }

  // The row of a step without a mode: its time and blanks.
  static std::string BlankRow(const std::string& time) { return time + std::string(63 - time.size(), ' '); }

  std::vector<std::string> RowTexts(const Outcome& out) const {
    // The row text depends on the method as well as on the result: with skewed paths the two skews
    // are printed too. It therefore has to be made with the same run options as the run.
    std::vector<std::string> texts;
    for (const ResultRow& row : out.rows) texts.push_back(ResultRowText(row, run_.SkewedPaths()));
    return texts;
  }

  // Longitudes count west as positive, so Sydney at 151.2 E is entered as -151.2.
  Location transmitter_{"VICTORIA", 48.2f, 123.3f, {}};
  Location receiver_{"SYDNEY", -33.9f, -151.2f, {}};
  PredictionDate date_;
  PathDirection direction_ = PathDirection::kShort;
  SolarActivity solar_{100.0f, 150.0f};
  StationSetup station_{
      7.1f, Polarisation::kHorizontal, 15.0f, 6.0f, 1.5f, 1.76f, Polarisation::kIsotropic, 10.0f, 0.0f, "", ""};
  RunOptions run_;
  std::string grayline_;
  PathGeometry path_;
};

TEST_F(ZoneRunTest, WholeRunReasoningAndRows) {
  // Every distance in the text below rests on this one. If the geometry is off, the test stops
  // here instead of reporting a screenful of differing lines.
  ASSERT_NEAR(path_.distanceKm, 12428.0f, 1.0f);
  Window(5.0f, 8.0f);
  const Outcome out = Run("N\n");
  EXPECT_FALSE(out.run.pauseWhenFull);
  // The zone lengths of a step add up to the path: 8300 + 4128 = 12428 at 5 UTC. There the
  // marginal zone at the receiver is longer than an R hop even after 300 km are taken off, so no
  // mode is left. At 6 UTC the receiver's 14 degrees is above 10 and serves both ends; at 7 UTC
  // both ends are at 2 degrees, and the flatter path covers the same distance in five hops instead
  // of six.
  const std::vector<std::string> reasoning = {
      "",
      "TIME IS 5",
      "BEARING= 46  SOLAR ANGLE= 72  E LAYER PENETRATED 300 KM FROM RCVR AT 19 DEG.",
      "BEARING=243  SOLAR ANGLE= 94  E LAYER PENETRATED 1000 KM FROM XMTR AT  2 DEG.",
      "ZONETYPE = 1    ZONEDIST = 8300 KM    5 F HOPS",
      "ZONETYPE = 2    ZONEDIST = 4128 KM",
      "NO POSSIBLE MODE FOUND AT THIS TIME",
      "",
      "TIME IS 6",
      "BEARING= 46  SOLAR ANGLE= 82  E LAYER PENETRATED 400 KM FROM RCVR AT 14 DEG.",
      "BEARING=243  SOLAR ANGLE=102  E LAYER PENETRATED 1000 KM FROM XMTR AT  2 DEG.",
      "ZONETYPE = 1    ZONEDIST = 12428 KM    6 F HOPS",
      "    MUF = 20.9    MODE = 6F    % DAYS = 50     SIGNAL STRENGTH = 45",
      "",
      "TIME IS 7",
      "BEARING= 46  SOLAR ANGLE= 95  E LAYER PENETRATED 1000 KM FROM RCVR AT  2 DEG.",
      "BEARING=243  SOLAR ANGLE=108  E LAYER PENETRATED 1000 KM FROM XMTR AT  2 DEG.",
      "ZONETYPE = 1    ZONEDIST = 12428 KM    5 F HOPS",
      "    MUF = 20.7    MODE = 5F    % DAYS = 50     SIGNAL STRENGTH = 40",
      "",
      "TIME IS 8",
      "BEARING= 46  SOLAR ANGLE=107  E LAYER PENETRATED 1000 KM FROM RCVR AT  2 DEG.",
      "BEARING=243  SOLAR ANGLE=112  E LAYER PENETRATED 1000 KM FROM XMTR AT  2 DEG.",
      "ZONETYPE = 1    ZONEDIST = 12428 KM    5 F HOPS",
      "    MUF = 20.4    MODE = 5F    % DAYS = 50     SIGNAL STRENGTH = 40",
  };
  EXPECT_EQ(out.reasoning, reasoning);
  // The middle one of the three angles is the path angle. At 6 UTC all three read 14, although the
  // narration gives 2 degrees for the transmitter, because the larger angle was shared. The step
  // without a mode still gets its row.
  const std::vector<std::string> rows = {
      BlankRow(" 5"),
      " 6                           6F         14/14/14    50      45      **",
      " 7                           5F          2/ 2/ 2    50      40      **",
      " 8                           5F          2/ 2/ 2    50      40      **",
  };
  EXPECT_EQ(RowTexts(out), rows);
}

TEST_F(ZoneRunTest, SkewedRunRetriesWithoutSkewAndPausesWhenFull) {
  WithSkew();
  Window(5.0f, 7.0f);
  // The script is empty because this method asks nothing; an unexpected question would count as a
  // line read.
  const Outcome out = Run("");
  EXPECT_TRUE(out.run.pauseWhenFull);
  EXPECT_EQ(out.answersRead, 0);  // no pause question with the skew option
  // One wait for each of the two key prompts in the transcript: the first follows the failed
  // skewed attempt, the second comes when the screen is full.
  EXPECT_EQ(out.keyWaits, 2);
  // Both skews at 5 UTC are 0, so the retry meets the same zones and fails as well, this time for
  // good. The blank lines before a prompt push it down to its row: after the first form feed there
  // are 17 lines of text and 6 blanks, and the prompt is the 24th. At 6 UTC the skew of 15 degrees
  // changes the result from 6F to 3F2R.
  const std::vector<std::string> reasoning = {
      "",
      "TIME IS 5",
      "BEARING= 46  SOLAR ANGLE= 72  E LAYER PENETRATED 300 KM FROM RCVR AT 19 DEG.",
      "             SKEW= 0 DEGREES.",
      "BEARING=243  SOLAR ANGLE= 94  E LAYER PENETRATED 1000 KM FROM XMTR AT  2 DEG.",
      "             SKEW= 0 DEGREES.",
      "ZONETYPE = 1    ZONEDIST = 8300 KM    5 F HOPS",
      "ZONETYPE = 2    ZONEDIST = 4128 KM",
      "PATH FAILED WITH SKEW OPTION, RETRYING AT THIS TIME WITH NO SKEW.",
      "",
      "",
      "",
      "",
      "                             PRESS ANY KEY TO CONTINUE",
      "\f",
      "",
      "TIME IS 5",
      "BEARING= 46  SOLAR ANGLE= 72  E LAYER PENETRATED 300 KM FROM RCVR AT 19 DEG.",
      "BEARING=243  SOLAR ANGLE= 94  E LAYER PENETRATED 1000 KM FROM XMTR AT  2 DEG.",
      "ZONETYPE = 1    ZONEDIST = 8300 KM    5 F HOPS",
      "ZONETYPE = 2    ZONEDIST = 4128 KM",
      "NO POSSIBLE MODE FOUND AT THIS TIME",
      "",
      "TIME IS 6",
      "BEARING= 46  SOLAR ANGLE= 82  E LAYER PENETRATED 400 KM FROM RCVR AT 14 DEG.",
      "             SKEW=15 DEGREES.",
      "BEARING=243  SOLAR ANGLE=102  E LAYER PENETRATED 1000 KM FROM XMTR AT  2 DEG.",
      "             SKEW= 0 DEGREES.",
      "ZONETYPE = 1    ZONEDIST = 8400 KM    3 F HOPS",
      "ZONETYPE = 2    ZONEDIST = 800 KM",
      "ZONETYPE = 3    ZONEDIST = 3228 KM    2 R HOPS",
      "    MUF = 20.9    MODE = 3F2R    % DAYS = 2     SIGNAL STRENGTH =-14",
      "",
      "",
      "",
      "",
      "",
      "",
      "                             PRESS ANY KEY TO CONTINUE",
      "\f",
      "",
      "TIME IS 7",
      "BEARING= 46  SOLAR ANGLE= 95  E LAYER PENETRATED 1000 KM FROM RCVR AT  2 DEG.",
      "             SKEW= 0 DEGREES.",
      "BEARING=243  SOLAR ANGLE=108  E LAYER PENETRATED 1000 KM FROM XMTR AT  2 DEG.",
      "             SKEW= 0 DEGREES.",
      "ZONETYPE = 1    ZONEDIST = 12428 KM    5 F HOPS",
      "    MUF = 20.7    MODE = 5F    % DAYS = 50     SIGNAL STRENGTH = 39",
  };
  EXPECT_EQ(out.reasoning, reasoning);
  // One row per step, the retried step included; the -14 dB mode of 6 UTC is shown without values.
  ASSERT_EQ(out.rows.size(), 3u);
  // The stored result keeps its mode, skew and angle although the row text below is blank, so the
  // figures are checked here directly. Only the receiver is skewed and the transmitter's angle is
  // lower, which is why the path takes the transmitter's.
  EXPECT_EQ(out.rows[1].result.modeLabel, "3F2R");
  EXPECT_EQ(out.rows[1].result.rxSkewDeg, 15.0f);
  EXPECT_NEAR(out.rows[1].result.elevationDeg, 1.988f, 0.001f);  // the unskewed transmitter's angle
  const std::vector<std::string> rows = {
      BlankRow(" 5"),
      BlankRow(" 6"),
      " 7           0          0    5F          2/ 2/ 2    50      39      **",
  };
  EXPECT_EQ(RowTexts(out), rows);
}

TEST_F(ZoneRunTest, SkewedRowsShowTheSkewsFound) {
  WithSkew();
  // Two steps are enough to show skew at both sides of the rule: one whose row is printed and one
  // whose row stays blank.
  Window(13.0f, 14.0f);
  const Outcome out = Run("");
  const std::vector<std::string> rows = {
      // The transmitter is skewed and the receiver's angle is not the smaller: path angle 0, ends kept.
      " 13          0         15    5F          2/ 0/ 2    50      37      *",
      // Skewed at the transmitter only, receiver lower: the receiver's angle, the excess charged at the transmitter.
      BlankRow(" 14"),
  };
  EXPECT_EQ(RowTexts(out), rows);
  // The row of 14 UTC prints as blanks, so its values are read from the result: the path takes the
  // receiver's 1.988 degrees, and the transmitter's excess is 16.455 - 1.988 = 14.467.
  EXPECT_EQ(out.rows[1].result.txSkewDeg, 20.0f);
  EXPECT_NEAR(out.rows[1].result.txEndAngleDeg, 16.455f, 0.001f);
  EXPECT_NEAR(out.rows[1].result.elevationDeg, 1.988f, 0.001f);
  // The narration still reports the weak mode that the row hides. Just this line is looked up,
  // since the full text of a skewed run is compared in the test before.
  EXPECT_NE(std::find(out.reasoning.begin(), out.reasoning.end(),
                      "    MUF = 14.7    MODE = 5F    % DAYS = 0     SIGNAL STRENGTH =-42"),
            out.reasoning.end());
}

// An end whose E layer is first penetrated above the limit angle (50 degrees below 2 MHz, else 20) leaves no day;
// the other end is still examined and the step records a row without a mode. At 4 UTC the transmitter's layer is
// penetrated 100 km out at 48 degrees: inside the limit at 1.99 MHz, outside it at 2 MHz.
TEST_F(ZoneRunTest, AnEndNotPenetratedWithinTheLimitLeavesNoMode) {
  struct Case {
    float frequencyMhz;
    std::vector<std::string> reasoning;
  };
  // The receiver fails in all three cases, so no mode can come out whatever the transmitter does.
  // The first two differ by 0.01 MHz and show the limit moving from 50 to 20 degrees; in the third
  // the transmitter gets through at 12 degrees, and the step still ends without a mode.
  const Case cases[] = {
      {1.99f,
       {"", "TIME IS 4", "BEARING= 46 FAILURE TO PENETRATE E LAYER BELOW 50 DEGREES AT RCVR END",
        "BEARING=243  SOLAR ANGLE= 89  E LAYER PENETRATED 100 KM FROM XMTR AT 48 DEG.",
        "NO POSSIBLE MODE FOUND AT THIS TIME"}},
      {2.0f,
       {"", "TIME IS 4", "BEARING= 46 FAILURE TO PENETRATE E LAYER BELOW 20 DEGREES AT RCVR END",
        "BEARING=243 FAILURE TO PENETRATE E LAYER BELOW 20 DEGREES AT XMTR END",
        "NO POSSIBLE MODE FOUND AT THIS TIME"}},
      {5.0f,
       {"", "TIME IS 4", "BEARING= 46 FAILURE TO PENETRATE E LAYER BELOW 20 DEGREES AT RCVR END",
        "BEARING=243  SOLAR ANGLE= 87  E LAYER PENETRATED 450 KM FROM XMTR AT 12 DEG.",
        "NO POSSIBLE MODE FOUND AT THIS TIME"}},
  };
  // The end of the window is included, so equal start and end give one step.
  Window(4.0f, 4.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequencyMhz);
    station_.frequencyMhz = c.frequencyMhz;
    const Outcome out = Run("N\n");
    EXPECT_EQ(out.reasoning, c.reasoning);
    EXPECT_EQ(RowTexts(out), std::vector<std::string>{BlankRow(" 4")});
    ASSERT_EQ(out.rows.size(), 1u);
    // The blank text alone would not show this, because a weak mode prints blank too while its
    // result keeps its values.
    EXPECT_EQ(out.rows[0].result.days, 0.0f);
  }
}

TEST_F(ZoneRunTest, PathsBelow8000KmRestartTheProgram) {
  Window(6.0f, 6.0f);
  path_.distanceKm = 7999.0f;
  // The session is made here and not by Run, because the screen has to be read after the
  // exception, and Run's own session would be gone by then.
  ScriptedSession session("N\n");
  const ReportContext header{transmitter_, receiver_, date_,     direction_, path_, solar_,
                             station_,     run_,      grayline_, false,      0.0f};
  ZoneRunInputs in{path_,       Position(transmitter_), Position(receiver_), station_, run_, solar_,
                   date_.month, date_.fractionalMonth};
  ResultStore store;
  // The engine returns the refusal; the dialogue shows it and restarts.
  NullZoneObserver nobody;
  EXPECT_EQ(RunZonePrediction(nobody, in, store), ZoneRunResult::kPathTooShort);
  // A comparison with NaN is false, so a plain test for less than 8000 would let this distance
  // through. It has to be refused like a short path.
  in.path.distanceKm = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(RunZonePrediction(nobody, in, store), ZoneRunResult::kPathTooShort);
  EXPECT_TRUE(store.rows.empty());
  in.path.distanceKm = 7999.0f;
  EXPECT_THROW(RunZoneOnConsole(session.console(), in, header, store), RestartRequested);
  // The refusal takes one key press and reads no answer, so it comes before the pause question.
  EXPECT_EQ(session.Line(1), "ZONE METHOD CAN NOT BE USED FOR PATH DISTANCES < 8000 KM");
  EXPECT_EQ(session.Line(2), "PRESS ANY KEY TO CONTINUE");
  EXPECT_EQ(session.backend().KeyWaits(), 1);
  EXPECT_EQ(session.backend().LinesRead(), 0);
  EXPECT_TRUE(store.rows.empty());

  // The limit itself is allowed: at exactly 8000 km the question is asked and the step gives its
  // row.
  path_.distanceKm = 8000.0f;
  const Outcome out = Run("N\n");
  EXPECT_EQ(out.answersRead, 1);
  ASSERT_EQ(out.rows.size(), 1u);
  ASSERT_GE(out.reasoning.size(), 2u);
  EXPECT_EQ(out.reasoning[1], "TIME IS 6");
}

TEST_F(ZoneRunTest, WindowTimesAreNotReducedPast24) {
  struct Case {
    float start, end, step;
    std::vector<std::string> times;  // the time fields of the rows
  };
  // The window runs like a counting loop with its end included, and hours past 24 are not wrapped:
  // 22 to 26 gives 24, 25 and 26. With a negative step it counts down as long as the time is not
  // below the end, so 5 to 5 gives one row and 5 to 8 none. Floats near 5 lie about 4.8e-7 apart,
  // so adding 1.0e-7 leaves 5 unchanged and the loop would not end; such steps give no rows, even
  // when start and end are equal.
  const Case cases[] = {
      {22.0f, 26.0f, 1.0f, {" 22   ", " 23   ", " 24   ", " 25   ", " 26   "}},
      {10.0f, 11.0f, 0.25f, {" 10   ", " 10.25", " 10.5 ", " 10.75", " 11   "}},
      // A start on the previous day: the E layer reads the hour raised by 24, the window's times stay as given.
      {-19.0f, -16.0f, 1.0f, {"-19   ", "-18   ", "-17   ", "-16   "}},
      {5.0f, 5.0f, -1.0f, {" 5    "}},
      {5.0f, 8.0f, -1.0f, {}},  // counting down from below the end: nothing
      {5.0f, 8.0f, 0.0f, {}},   // a step that never moves the time is refused
      {5.0f, 5.0f, 0.0f, {}},
      {5.0f, 8.0f, 1.0e-7f, {}},  // too small to move the time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " to " << c.end << " by " << c.step);
    Window(c.start, c.end, c.step);
    const Outcome out = Run("N\n");
    std::vector<std::string> times;
    std::vector<std::string> headings;
    // The time field is the first six characters of a row, padded with blanks.
    for (const ResultRow& row : out.rows) times.push_back(ResultRowText(row, run_.SkewedPaths()).substr(0, 6));
    for (const std::string& line : out.reasoning) {
      // Searching backwards from position 0 can match just at the start of the line, which makes
      // this a prefix test.
      if (line.rfind("TIME IS", 0) == 0) headings.push_back(line);
    }
    EXPECT_EQ(times, c.times);
    // Counting the headings as well shows that the narration and the store went through the same
    // number of steps.
    EXPECT_EQ(headings.size(), c.times.size());
  }
}

TEST_F(ZoneRunTest, PauseQuestionSetsThePause) {
  Window(7.0f, 7.0f);
  struct Case {
    const char* answer;
    bool pause;
  };
  // A single y in either case turns the pause on. An empty answer and the longer "yes" both count
  // as no.
  const Case cases[] = {{"y\n", true}, {"Y\n", true}, {"N\n", false}, {"\n", false}, {"yes\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const Outcome out = Run(c.answer);
    EXPECT_EQ(out.run.pauseWhenFull, c.pause);
    // The question is not repeated, even after an answer such as "yes".
    EXPECT_EQ(out.answersRead, 1);
  }
}

// Frequencies, antenna heights, gains and powers far outside the dialogue's usual answers still give finite
// figures in every row (a strict-number build also aborts on any non-finite figure the run prints).
TEST_F(ZoneRunTest, OddStationsGiveFiniteFigures) {
  struct Case {
    float frequencyMhz, heightM, gainDbd, powerDb;
    Polarisation polarisation;
  };
  // Zero and negative frequencies would upset a logarithm or a division, and so would a height of
  // zero. Gains and powers of 3.0e38 are close to the largest float, about 3.4e38, so the sum of
  // two of them overflows to infinity unless it is held back; the row with -3.0e38 does the same
  // downwards.
  const Case cases[] = {
      {0.0f, 15.0f, 6.0f, 1.76f, Polarisation::kHorizontal},
      {-3.0f, 15.0f, 6.0f, 1.76f, Polarisation::kVertical},
      {0.001f, 0.0f, 0.0f, 0.0f, Polarisation::kHorizontal},
      {1.9f, 0.0f, 0.0f, 0.0f, Polarisation::kVertical},
      {2.0f, 1.0e6f, 3.0e38f, 3.0e38f, Polarisation::kHorizontal},
      {30.0f, 1.0e-30f, -3.0e38f, -3.0e38f, Polarisation::kVertical},
      {1.0e6f, 1.0e30f, 0.0f, 0.0f, Polarisation::kHorizontal},
      {3.0e38f, 15.0f, 6.0f, 1.76f, Polarisation::kHorizontal},
  };
  // Steps of two hours from 0 reach 22, since 24 is past the end: twelve rows, spread over day and
  // night.
  Window(0.0f, 23.0f, 2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frequencyMhz << " MHz, " << c.heightM << " m, " << c.gainDbd << " dBd");
    // Both ends get the same polarisation, height and gain, so the extreme values go through the
    // transmitter's and the receiver's sums alike.
    station_ = StationSetup{c.frequencyMhz, c.polarisation, c.heightM, c.gainDbd, 1.0f, c.powerDb,
                            c.polarisation, c.heightM,      c.gainDbd, "",        ""};
    const Outcome out = Run("N\n");
    // No odd station may drop a step: the checks below would pass on an empty list.
    ASSERT_EQ(out.rows.size(), 12u);
    for (const ResultRow& row : out.rows) {
      const ModeResult& r = row.result;
      for (float value :
           {r.elevationDeg, r.txEndAngleDeg, r.rxEndAngleDeg, r.days, r.signalDb, r.rxSkewDeg, r.txSkewDeg}) {
        EXPECT_TRUE(std::isfinite(value)) << ResultRowText(row, run_.SkewedPaths());
      }
      // Finite is not enough for the days, which also have to stay within 0 to 30.
      EXPECT_GE(r.days, 0.0f);
      EXPECT_LE(r.days, 30.0f);
    }
  }
}

}  // namespace
}  // namespace hopwise
