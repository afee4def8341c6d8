/*
 * Runs the whole ray prediction and checks its rows, its diagram transcript and the highest
 * elevation it returns. RunWith plays one prediction through a scripted session, either with the
 * program's own layer models or with ScriptedLayers, whose fixed answers steer a candidate into a
 * chosen branch. Tests on the equator path cover the time loop, the order of candidates and the
 * limits that end a step; tests on the transatlantic path pin complete tables and try extreme
 * inputs. Expected headings are built from elevations computed here, so they show which candidate
 * was traced and when.
 */
#include "raytrace/ray_prediction.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dialogue/path_diagram.h"
#include "geo/hop_plan.h"
#include "ray_fixtures.h"
#include "report/results.h"
#include "support/scripted_session.h"
#include "text/format.h"

namespace hopwise {
namespace {

using testing::ELayerWith;
using testing::EquatorPath;
using testing::HeadingsOf;
using testing::LinesHolding;
using testing::ScriptedLayers;
using testing::ScriptedSession;

// The ratio is the frequency over the E layer's MUF: at 1.2 the wave goes through, at 0.5 it is
// turned back, and 1.0 lies right at the limit. The foE of 2 MHz is the same in all three, so only
// the ratio makes the difference.
const ELayerResult kPass = ELayerWith(1.2f, 2.0f);
const ELayerResult kReflect = ELayerWith(0.5f, 2.0f);
const ELayerResult kMarginalLow = ELayerWith(1.0f, 2.0f);

// What a run leaves behind, held by value because the session, engine state and view end with
// RunWith.
struct RunResult {
  ResultStore store;
  float highestElevationDeg = 0.0f;
  std::string transcript;
  int keyWaits = 0;
};

// Without layers the overload that brings its own models is called. Session, engine and diagram
// state are new for each run, so no test sees what another left, and the key waits and transcript
// are read only after the prediction has returned.
RunResult RunWith(const RayPredictionInputs& in, LayerModels* layers = nullptr) {
  ScriptedSession session("");
  RayEngineState engine;
  DiagramState diagram;
  PathDiagramView view(session.console(), diagram, in.run.pauseWhenFull);
  RunResult run;
  run.highestElevationDeg = layers != nullptr ? RunRayPrediction(view, in, engine, run.store, *layers)
                                              : RunRayPrediction(view, in, engine, run.store);
  run.keyWaits = session.backend().KeyWaits();
  run.transcript = session.Transcript();
  return run;
}

// Gives one time per step however many rows the step has, since only its first row carries the
// mark. Comparing its size with the number of rows therefore shows whether a step left more than
// one.
std::vector<float> StepTimes(const ResultStore& store) {
  std::vector<float> times;
  for (const ResultRow& row : store.rows) {
    if (row.firstOfStep) times.push_back(row.result.timeUtc);
  }
  return times;
}

// The heading of a diagram block for a candidate at 12 UTC.
std::string HeadingAt12(float elevationDeg) {
  return "TIME IS 12 UTC   TESTING" + FreeFormat(static_cast<int>(RoundHalfEven(elevationDeg))) +
         "DEGREE ANGLE FOR VIABLE MODE";
}

// Counting in half hops allows for plans such as two and a half hops. On 1200 km the central angle
// is about 10.8 degrees: a count of 2 gives one hop of 10.8 degrees, a count of 4 two hops of 5.4.
// A smaller count means longer hops and so a flatter ray. The second argument is the ratio of the
// earth's radius to the radius at the layer's height.
float FHopElevation(const RayPredictionInputs& in, int halfHopCount) {
  const float hopAngleDeg = 2.0f * in.path.centralAngleDeg / static_cast<float>(halfHopCount);
  return HopElevationAngle(hopAngleDeg / 2.0f, 6367.0f / (in.path.f2HeightBaseKm + 6367.0f));
}

// The same geometry with a single hop over the whole path and the reflection at a height of 115
// km, so on the same path it is flatter than one F hop from a higher layer.
float SingleEHopElevation(const RayPredictionInputs& in) {
  return HopElevationAngle(in.path.centralAngleDeg / 2.0f, 6367.0f / (115.0f + 6367.0f));
}

// A maximum of 0 asks for the automatic choice: the highest-order elevation, but at least 30
// degrees at 3 MHz and 20 at 3.5 and 5 MHz. So 12 becomes 30 at 3 MHz while 35 stays 35, and at 7
// and 14 MHz 12 stays as it is. A maximum that is given, such as 45, is taken unchanged.
TEST(RayPredictionTest, AutomaticMaximumElevation) {
  struct Case {
    float maxAngleDeg, highestOrderDeg, frequencyMhz, expected;
  } cases[] = {
      {0, 12, 3.0f, 30}, {0, 12, 5, 20},    {0, 12, 14, 12}, {0, 35, 3.0f, 35},
      {0, 25, 5, 25},    {0, 12, 3.5f, 20}, {0, 12, 7, 12},  {45, 12, 3.0f, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequencyMhz);
    EXPECT_EQ(StepMaxElevation(c.maxAngleDeg, c.highestOrderDeg, c.frequencyMhz), c.expected);
  }
}

// Every candidate fails at its signal estimate, so each computed step leaves exactly one row with its time.
TEST(RayPredictionTest, TimeLoopStepsThroughTheWindow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float start, end, step;
    // An end above 24 lies in the next day, and the hour after 24 is 1, not 0 or 25. The list is
    // empty where no step may be computed: the step leads away from the end, is 0 or NaN, or is
    // too small, as 1e-9 is lost when added to 23, where neighbouring floats lie about 2e-6 apart.
    std::vector<float> times;
  } cases[] = {
      {"22 to 2 of the next day", 22, 26, 1, {22, 23, 24, 1, 2}},
      {"quarter hours", 10, 11, 0.25f, {10, 10.25f, 10.5f, 10.75f, 11}},
      {"0 to 24 ends at 24", 0, 24, 1, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {"20 to 4 of the next day", 20, 28, 1, {20, 21, 22, 23, 24, 1, 2, 3, 4}},
      {"a negative step with the end above the start", 5, 9, -1, {}},
      {"a negative step with the end at the start", 5, 5, -1, {5}},
      {"a negative step counting down", 6, 3, -1, {6, 5, 4, 3}},
      {"a negative start", -3, 1, 1, {-3, -2, -1, 0, 1}},
      {"a step of 0", 0, 23, 0, {}},
      {"a step that is not a number", 0, 23, nan, {}},
      {"a step lost in the rounding of the times", 0, 23, 1e-9f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayPredictionInputs in = EquatorPath(2000.0f);
    // A gain this low makes the signal estimate fail before the E layer is asked. That keeps the
    // runs short and is also why a start of -3 shows up unraised in the times.
    in.station.txGainDbd = -1000.0f;
    in.run.startHourUtc = c.start;
    in.run.endHourUtc = c.end;
    in.run.stepHours = c.step;
    const RunResult run = RunWith(in);
    EXPECT_EQ(StepTimes(run.store), c.times);
    EXPECT_EQ(run.store.rows.size(), c.times.size());
  }
}

// The window asks for about 48000 steps of 0.001 hours, so only the bound on the number of steps
// can end the run at the expected count.
TEST(RayPredictionTest, LongWindowEndsAtTheStepBound) {
  RayPredictionInputs in = EquatorPath(2000.0f);
  in.station.txGainDbd = -1000.0f;
  in.run.startHourUtc = 0.0f;
  in.run.endHourUtc = 48.0f;
  in.run.stepHours = 0.001f;
  const RunResult run = RunWith(in);
  EXPECT_EQ(run.store.rows.size(), static_cast<std::size_t>(kMostTimeSteps));
}

// The E layer raises a negative step time by 24 in the search's own variable, so the rest of the step and the
// steps after it run a day later.
TEST(RayPredictionTest, NegativeStepTimeIsRaisedByTheELayer) {
  struct Case {
    const char* name;
    float start, end, step;
    // Counting up, -2 is raised to 22 and the next step is 23, the end of the window. Unlike in
    // the time loop test the gain is left alone here, because the candidate has to reach the E
    // layer for the raise to happen.
    std::vector<float> times;
  } cases[] = {
      {"counting up from -2", -2, 23, 1, {22, 23}},
      {"counting down from -2 ends once the raise sends the time back up", -2, -5, -1, {22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayPredictionInputs in = EquatorPath(2000.0f);
    in.run.startHourUtc = c.start;
    in.run.endHourUtc = c.end;
    in.run.stepHours = c.step;
    const RunResult run = RunWith(in);
    EXPECT_EQ(StepTimes(run.store), c.times);
    // The first candidate is drawn at the hour as given; its row carries the raised hour.
    const auto headings = HeadingsOf(run.transcript);
    ASSERT_FALSE(headings.empty());
    // The minus sign takes the place of the space that stands before a positive hour.
    EXPECT_EQ(headings[0].rfind("TIME IS-2 UTC", 0), 0u);
    ASSERT_FALSE(run.store.rows.empty());
    EXPECT_EQ(ResultRowText(run.store.rows[0], false).substr(0, 6), " 22   ");
  }
}

TEST(RayPredictionTest, FirstCandidateAboveTheMaximumLeavesOnlyTheTime) {
  RayPredictionInputs in = EquatorPath(2000.0f);
  // One and a half degrees lies below the first candidate of this path, so nothing is traced or
  // drawn, yet the step must still leave a row of full width with its time.
  in.run.maxAngleDeg = 1.5f;
  const RunResult run = RunWith(in);
  ASSERT_EQ(run.store.rows.size(), 1u);
  EXPECT_EQ(ResultRowText(run.store.rows[0], false),
            " 12   " + std::string(ResultRowText(run.store.rows[0], false).size() - 6, ' '));
  EXPECT_TRUE(HeadingsOf(run.transcript).empty());
  EXPECT_EQ(run.highestElevationDeg, 1.5f);
}

TEST(RayPredictionTest, SingleEHopCandidateOnShortPaths) {
  struct Case {
    const char* name;
    float distanceKm;
    std::vector<ELayerResult> e;
    std::vector<float> f2Days;
    // True where the single E hop is expected straight after the one-hop F candidate, and false
    // where the search goes on to two F hops.
    bool singleEHopSecond;  // the second traced candidate is the single E hop
    const char* label;
  } cases[] = {
      {"one F hop failing quietly", 1200, {kPass, kReflect}, {0.5f}, true, " 1E"},
      {"two E hops lead to it", 1200, {kReflect}, {20}, true, " 2E"},
      {"not from 1750 km on", 1800, {kReflect}, {20}, false, " 2E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayPredictionInputs in = EquatorPath(c.distanceKm);
    // The expected headings start from a count of 2, one F hop, so they hold only if the plan
    // begins there.
    ASSERT_EQ(in.path.minFHops, 1.0f);
    ScriptedLayers layers(c.e, c.f2Days);
    const RunResult run = RunWith(in, &layers);
    const auto headings = HeadingsOf(run.transcript);
    ASSERT_GE(headings.size(), 2u);
    EXPECT_EQ(headings[0], HeadingAt12(FHopElevation(in, 2)));
    EXPECT_EQ(headings[1], HeadingAt12(c.singleEHopSecond ? SingleEHopElevation(in) : FHopElevation(in, 4)));
    // The E hop must not come up again later in the step: it is drawn once on the short paths and
    // not at all at 1800 km.
    EXPECT_EQ(LinesHolding(run.transcript, HeadingAt12(SingleEHopElevation(in))), c.singleEHopSecond ? 1 : 0);
    ASSERT_EQ(run.store.rows.size(), 1u);
    EXPECT_EQ(run.store.rows[0].result.modeLabel, c.label);
  }
}

// A pair of E hops on a short path lowers the working maximum to its own elevation.
TEST(RayPredictionTest, TwoEHopsLowerTheMaximum) {
  RayPredictionInputs in = EquatorPath(1200.0f);
  ScriptedLayers layers({kReflect}, {20.0f});
  // Two half hops make one F hop over the whole path. Its ray, turned back by the E layer, is the
  // one that becomes the pair of E hops, so its elevation is the new maximum.
  EXPECT_EQ(RunWith(in, &layers).highestElevationDeg, FHopElevation(in, 2));
}

// The single E hop passes the E layer, comes down beyond the receiver, and its resumed ground check overshoots
// again: the candidate ends as a failed mode, its message shown once.
TEST(RayPredictionTest, OvershootOfTheResumedSingleEHopEndsTheCandidate) {
  RayPredictionInputs in = EquatorPath(1200.0f);
  // The answers are used up in call order and the last one repeats, with separate counts for the E
  // and F2 layers. A change in how often a trace asks a layer shifts every later answer, so this
  // script fits only the present order of calls.
  ScriptedLayers layers({kPass, kMarginalLow, kPass, kReflect}, {0.5f, 20.0f, 0.5f});
  const RunResult run = RunWith(in, &layers);
  ASSERT_EQ(run.store.rows.size(), 1u);
  EXPECT_EQ(run.store.rows[0].result.days, 0.0f);
  EXPECT_EQ(ResultRowText(run.store.rows[0], false).find_first_not_of(' ', 6), std::string::npos);
  EXPECT_EQ(LinesHolding(run.transcript, "OVERSHOT RCVR QTH, MODE FAILS"), 1);
  EXPECT_EQ(LinesHolding(run.transcript, "E LAYER REFRACTION 1ST HOP"), 1);
}

TEST(RayPredictionTest, OutrightFLayerFailureLowersTheMaximumInBestModeOnly) {
  for (const bool bestModeOnly : {true, false}) {
    SCOPED_TRACE(bestModeOnly ? "best mode" : "all modes");
    RayPredictionInputs in = EquatorPath(9000.0f);
    in.run.modes = bestModeOnly ? Modes::kBest : Modes::kAll;
    // Zero days is the outright failure that lowers the maximum; the 0.5 days used in other tests
    // fails without doing so.
    ScriptedLayers layers({kPass}, {0.0f});
    const RunResult run = RunWith(in, &layers);
    const int n = static_cast<int>(in.path.minFHops);
    // With at least two F hops in the plan there is a flatter candidate of 2n - 1 half hops to
    // follow the one of 2n. If n were 3, the counts would be 6 and then 5.
    ASSERT_GE(n, 2);
    // The 2n candidate lowers the maximum to its angle, the flatter 2n - 1 candidate lowers it again.
    EXPECT_EQ(run.highestElevationDeg, bestModeOnly ? FHopElevation(in, 2 * n - 1) : in.path.highestOrderElevationDeg);
    EXPECT_GE(LinesHolding(run.transcript, "FAILURE OF F LAYER REFLECTION, MODE FAILS"), 2);
  }
}

// With a maximum of 90 degrees or more the angle test never ends a step; the hop-count bound does.
TEST(RayPredictionTest, MaximumOf90OrMoreEndsAtTheHopCountBound) {
  RayPredictionInputs in = EquatorPath(3000.0f);
  in.run.maxAngleDeg = 95.0f;
  // Half a day of F2 propagation is too little for a mode, so no candidate can succeed and end the
  // step early.
  ScriptedLayers layers({kPass}, {0.5f});
  const RunResult run = RunWith(in, &layers);
  ASSERT_EQ(run.store.rows.size(), 1u);
  EXPECT_EQ(run.store.rows[0].result.days, 0.0f);
  EXPECT_EQ(run.highestElevationDeg, 95.0f);
  // Each hop count may add at most two candidates, one with whole hops and one with a half hop,
  // hence the factor of 2.
  EXPECT_LE(HeadingsOf(run.transcript).size(), static_cast<std::size_t>(2 * kMostHopCount));
}

// The path of the regression test: 48.2 N 123.3 W to 51.5 N 0.1 W on 21 June 1990, flux 150, 14.2 MHz with
// horizontal antennas 20 m high (8 and 6 dBd), 1 kW, over the whole day.
RayPredictionInputs TransatlanticPath() {
  RayPredictionInputs in;
  // Longitudes count positive to the west, so 123.3 W is written without a sign.
  const GeoPoint tx{48.2f, 123.3f};
  const GeoPoint rx{51.5f, 0.1f};
  in.solar.fluxSfu = 150.0f;
  // Solves flux = 63.7 + 0.73 R + 0.0009 R² for the sunspot number R, taking the positive root. A
  // flux of 150 gives sqrt(0.8436) = 0.9185, less 0.73 is 0.1885, and divided by 0.0018 that is
  // about 104.7.
  in.solar.sunspotNumber = (std::sqrt(0.5329f + 0.0036f * (in.solar.fluxSfu - 63.7f)) - 0.73f) / 0.0018f;
  in.month = 6;
  in.fractionalMonth = 6.0f + 21.0f / 31.0f;
  // The hop plan depends on the sunspot number and the month, so both have to be set before this
  // call.
  in.path = PlanPathHops(PathGeometryBetween(tx, rx, PathDirection::kShort), PathDirection::kShort,
                         in.solar.sunspotNumber, in.fractionalMonth);
  in.transmitter = tx;
  in.groundMap = BuiltInGroundMap();
  // The values go by position, so a field added or moved in StationSetup would silently shift
  // them: frequency, then polarisation, height, gain and power of the transmitter, then
  // polarisation, height and gain of the receiver.
  in.station = StationSetup{
      14.2f, Polarisation::kHorizontal, 20.0f, 8.0f, 1.0f, 0.0f, Polarisation::kHorizontal, 20.0f, 6.0f, "", ""};
  in.run.startHourUtc = 0.0f;
  in.run.endHourUtc = 23.0f;
  in.run.stepHours = 1.0f;
  in.run.modes = Modes::kBest;
  return in;
}

bool AllFinite(const ModeResult& r) {
  return std::isfinite(r.timeUtc) && std::isfinite(r.elevationDeg) && std::isfinite(r.txEndAngleDeg) &&
         std::isfinite(r.rxEndAngleDeg) && std::isfinite(r.days) && std::isfinite(r.signalDb);
}

// The columns of a row with values: the label from column 30 (its count in 31), the elevation in 44 and 45, the
// percentage in 52 to 54 and the signal from 60.
void ExpectColumnsInPlace(const ResultRow& row) {
  const std::string& t = ResultRowText(row, false);
  // Guards the indexes below, the highest being 60. A failure here returns only from this helper,
  // so the calling test goes on with its next row.
  ASSERT_GE(t.size(), 62u);
  EXPECT_EQ(t[29], ' ');
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t[30])));
  // Columns are counted from 1 and indexes from 0, so this is column 45, the last digit of the
  // elevation. It is checked because a one-digit elevation leaves the column before it blank.
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t[44])));
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t[53])));
  EXPECT_EQ(t[58], ' ');
  EXPECT_TRUE(t[59] == ' ' || t[59] == '-');
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t[60])));
}

// Pinned on first implementation: the best-mode table of the transatlantic path over 24 hours.
TEST(RayPredictionTest, TransatlanticPathRegression) {
  // An end angle stands beside the elevation, on the left at 0 UTC (13/ 8) and on the right at 8
  // UTC (8/13), so the elevation itself keeps its columns. The rows for 9 to 11 UTC are blank
  // after the time because no mode was found.
  const char* const expected[] = {
      " 0                            3F        13/ 8       20      54      *",
      " 1                            3F            8       39      53      **",
      " 2                            3F            8       55      54      ***",
      " 3                            3F            8       50      56      **",
      " 4                            3F            8       45      57      **",
      " 5                            3F            8       40      56      **",
      " 6                            3F            8       36      55      **",
      " 7                            3F            8       24      53      *",
      " 8                            3F            8/13    11      55      ",
      " 9                                                             ",
      " 10                                                            ",
      " 11                                                            ",
      " 12                           1F3E          5       15      30      ",
      " 13                           4F           14        8      43      ",
      " 14                           4F           14       11      42      ",
      " 15                           4F           14       14      41      ",
      " 16                           4F           14       14      41      ",
      " 17                           4F           14       14      41      ",
      " 18                           4F           14       14      42      ",
      " 19                           4F           14       15      43      ",
      " 20                           4F           14       15      44      ",
      " 21                           4F           14       17      46      ",
      " 22                           4F           14       19      48      ",
      " 23                           4F           14       20      49      *",
  };
  RayPredictionInputs in = TransatlanticPath();
  in.run.pauseWhenFull = true;
  const RunResult run = RunWith(in);
  // Has to stop the test on a mismatch, as the loop indexes the expected table by row.
  ASSERT_EQ(run.store.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < run.store.rows.size(); ++i) {
    SCOPED_TRACE(i);
    const ResultRow& row = run.store.rows[i];
    EXPECT_EQ(ResultRowText(row, false), expected[i]);
    EXPECT_TRUE(AllFinite(row.result));
    if (row.result.days > 0.0f) {
      ExpectColumnsInPlace(row);
    }
  }
  EXPECT_EQ(run.highestElevationDeg, in.path.highestOrderElevationDeg);
  // Every full screen waited for a key before it was cleared.
  EXPECT_EQ(run.keyWaits, LinesHolding(run.transcript, "\f"));
  // Without this the comparison above would also hold for a run that never filled a screen, with 0
  // on both sides.
  EXPECT_GT(run.keyWaits, 0);
}

TEST(RayPredictionTest, TransatlanticPathAllModes) {
  RayPredictionInputs in = TransatlanticPath();
  in.run.modes = Modes::kAll;
  const RunResult run = RunWith(in);
  ASSERT_GE(run.store.rows.size(), 3u);
  // A complete first candidate, a complete second one and a failed third at 0 UTC.
  EXPECT_EQ(ResultRowText(run.store.rows[0], false),
            " 0                            3F        13/ 8       20      54      *");
  EXPECT_EQ(ResultRowText(run.store.rows[1], false),
            "                              4F           14       20      51      *");
  EXPECT_EQ(ResultRowText(run.store.rows[2], false).find_first_not_of(' '), std::string::npos);
  // The hours 0 to 23 still count as 24 steps although a step may have several rows, because only
  // the first row of each is marked.
  EXPECT_EQ(StepTimes(run.store).size(), 24u);
  for (const ResultRow& row : run.store.rows) {
    EXPECT_TRUE(AllFinite(row.result));
    if (row.result.days > 0.0f) {
      ExpectColumnsInPlace(row);
    }
  }
}

// Finite but odd inputs end, with a row per step and no figure that is not a number.
TEST(RayPredictionTest, OddInputsEndWithFiniteRows) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything; each
    // changes the inputs it is given.
    void (*change)(RayPredictionInputs&);
  } cases[] = {
      {"negative frequency", [](RayPredictionInputs& in) { in.station.frequencyMhz = -5.0f; }},
      {"zero frequency", [](RayPredictionInputs& in) { in.station.frequencyMhz = 0.0f; }},
      {"huge frequency", [](RayPredictionInputs& in) { in.station.frequencyMhz = 1e30f; }},
      {"very low frequency", [](RayPredictionInputs& in) { in.station.frequencyMhz = 0.1f; }},
      {"negative heights", [](RayPredictionInputs& in) { in.station.txHeightM = in.station.rxHeightM = -100.0f; }},
      {"huge heights", [](RayPredictionInputs& in) { in.station.txHeightM = in.station.rxHeightM = 1e30f; }},
      {"huge gains", [](RayPredictionInputs& in) { in.station.txGainDbd = in.station.rxGainDbd = 3e38f; }},
      {"huge negative gains", [](RayPredictionInputs& in) { in.station.txGainDbd = in.station.rxGainDbd = -3e38f; }},
      {"huge power", [](RayPredictionInputs& in) { in.station.txPowerDb = 3e38f; }},
      {"a negative start hour", [](RayPredictionInputs& in) { in.run.startHourUtc = -30.0f; }},
      {"an operator maximum of 90", [](RayPredictionInputs& in) { in.run.maxAngleDeg = 90.0f; }},
      {"a path of a few km",
       [](RayPredictionInputs& in) {
         // The ends lie 0.02 degrees of latitude apart, about 2.2 km.
         in.path = PlanPathHops(PathGeometryBetween({48.2f, 123.3f}, {48.22f, 123.3f}, PathDirection::kShort),
                                PathDirection::kShort, in.solar.sunspotNumber, in.fractionalMonth);
       }},
      {"coincident ends",
       [](RayPredictionInputs& in) {
         in.path = PlanPathHops(PathGeometryBetween({48.2f, 123.3f}, {48.2f, 123.3f}, PathDirection::kShort),
                                PathDirection::kShort, in.solar.sunspotNumber, in.fractionalMonth);
       }},
      {"a path of 20000 km",
       [](RayPredictionInputs& in) {
         // The short way is 179.9 degrees, so the long way is 180.1 degrees or about 20000 km.
         in.path = PlanPathHops(PathGeometryBetween({0.0f, 0.0f}, {0.0f, 179.9f}, PathDirection::kLong),
                                PathDirection::kLong, in.solar.sunspotNumber, in.fractionalMonth);
       }},
      {"the long way round between neighbours",
       [](RayPredictionInputs& in) {
         in.path = PlanPathHops(PathGeometryBetween({48.2f, 123.3f}, {48.3f, 123.3f}, PathDirection::kLong),
                                PathDirection::kLong, in.solar.sunspotNumber, in.fractionalMonth);
       }},
      {"a sunspot number far below zero",
       [](RayPredictionInputs& in) {
         in.solar.sunspotNumber = -1000.0f;
         // The path is planned again after the sunspot number changes, since otherwise the hops
         // would still be those of the old number.
         in.path = PlanPathHops(in.path, PathDirection::kShort, in.solar.sunspotNumber, in.fractionalMonth);
       }},
      {"a huge sunspot number",
       [](RayPredictionInputs& in) {
         in.solar.sunspotNumber = 1e30f;
         in.path = PlanPathHops(in.path, PathDirection::kShort, in.solar.sunspotNumber, in.fractionalMonth);
       }},
  };
  for (const Case& c : cases) {
    for (const bool bestModeOnly : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (bestModeOnly ? ", best mode" : ", all modes"));
      RayPredictionInputs in = TransatlanticPath();
      // Steps of 6 hours from 0 to 23 give 0, 6, 12 and 18 UTC, the four steps expected below, and
      // keep the many runs short.
      in.run.stepHours = 6.0f;
      in.run.modes = bestModeOnly ? Modes::kBest : Modes::kAll;
      // Applied last, so that a case can override anything set before it.
      c.change(in);
      const RunResult run = RunWith(in);
      EXPECT_TRUE(std::isfinite(run.highestElevationDeg));
      // The case that starts at -30 covers a different window, so the count of four does not apply
      // to it.
      if (in.run.startHourUtc >= 0.0f) {
        EXPECT_EQ(StepTimes(run.store).size(), 4u);
      }
      EXPECT_FALSE(run.store.rows.empty());
      if (bestModeOnly) {
        EXPECT_EQ(run.store.rows.size(), StepTimes(run.store).size());
      }
      for (const ResultRow& row : run.store.rows) {
        EXPECT_TRUE(AllFinite(row.result));
        EXPECT_EQ(ResultRowText(row, false).find("nan"), std::string::npos);
        EXPECT_EQ(ResultRowText(row, false).find("inf"), std::string::npos);
      }
      // The transcript also shows candidates that lost in best mode and left no row, so bad
      // figures in them are found only here.
      EXPECT_EQ(run.transcript.find("nan"), std::string::npos);
      EXPECT_EQ(run.transcript.find("inf"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace hopwise
