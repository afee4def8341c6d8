/*
 * Drives the hop tracer over paths along the equator, with scripted E and F2 layer answers in
 * place of computed ones. Candidate builds the search state, TraceOn or ResumeOn runs the tracer
 * against a scripted console, and the tests then read the outcome, the TraceState, the search and
 * the printed diagram rows. The layer answers are used up in the order in which the ray meets the
 * layers, so their position in a list decides which hop is affected. TraceState and DiagramState
 * are changed by a run, so most cases build them anew; the absorption angle test reuses them on
 * purpose.
 */
#include "raytrace/hop_tracer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/path_diagram.h"
#include "geo/great_circle.h"
#include "iono/absorption.h"
#include "ray_fixtures.h"
#include "support/scripted_session.h"

namespace hopwise {
namespace {

// The tracer watched through the console's path diagram.
TraceOutcome TraceOn(testing::ScriptedSession& session, const RayPredictionInputs& in, ModeSearch& search,
                     DiagramState& diagram, TraceState& trace, LayerModels& layers) {
  // The view lives for one call only. What the tests read afterwards, such as the ground row,
  // stays in the caller's DiagramState, and the text stays in the session.
  PathDiagramView view(session.console(), diagram, in.run.pauseWhenFull);
  return TraceCandidate(view, in, search, trace, layers);
}

TraceOutcome ResumeOn(testing::ScriptedSession& session, const RayPredictionInputs& in, ModeSearch& search,
                      DiagramState& diagram, TraceState& trace, LayerModels& layers) {
  // Same set-up as TraceOn, but the tracer enters at the ground check with the position, hops and
  // label already in trace.
  PathDiagramView view(session.console(), diagram, in.run.pauseWhenFull);
  return ResumeAtGroundCheck(view, in, search, trace, layers);
}

using testing::ELayerWith;
using testing::EquatorPath;
using testing::ScriptedLayers;
using testing::ScriptedSession;

constexpr float kFrequencyMhz = 14.0f;
// E layers at 14 MHz: foE 2 MHz gives a critical angle of 8.2 degrees, foE 7 MHz one of 30 degrees.
const ELayerResult kPass = ELayerWith(1.2f, 2.0f);
// Same foE as kPass; the first argument alone decides the case, with 1.2 passing, 0.5 reflecting
// and 1.0 marginal.
const ELayerResult kReflect = ELayerWith(0.5f, 2.0f);
const ELayerResult kMarginalLow = ELayerWith(1.0f, 2.0f);
// Shares the marginal 1.0 with kMarginalLow. The higher critical angle is what turns a refraction
// into an R reflection on the way down.
const ELayerResult kMarginalSteep = ELayerWith(1.0f, 7.0f);
// 90 - arccos(2/14) = 90 - 81.8 = 8.2 degrees, the value expected as an end angle after a
// refraction.
const float kLowCriticalAngleDeg = 90.0f - ClampedArcCos(2.0f / kFrequencyMhz) * kRadToDeg;

constexpr int kSingleEHop = 0;  // half-hop count marking the single-E-hop candidate

// The search's candidate for hop count n and a half-hop count, as the prediction loop sets it up.
ModeSearch Candidate(const RayPredictionInputs& in, int hopCount, int halfHopCount) {
  ModeSearch search;
  search.timeUtc = 12.0f;
  search.hopCount = hopCount;
  // The best-mode test looks for a drop from this 80, so its expected value must change along with
  // it.
  search.maxElevationDeg = 80.0f;
  const float c = in.path.centralAngleDeg;
  // The marker 0 would divide by zero in the general formulas below, so this candidate is set up
  // apart and gets a half-hop count of 1. Its hop length is twice the path: half a hop, up to the
  // E layer and down, then covers the whole distance. The elevation is worked from half the
  // central angle and a reflecting height of 115 km.
  if (halfHopCount == kSingleEHop) {
    search.halfHopCount = 1;
    search.hopLengthKm = 2.0f * in.path.distanceKm;
    search.hopAngleDeg = 2.0f * c;
    search.elevationDeg = HopElevationAngle(c / 2.0f, 6367.0f / (115.0f + 6367.0f));
    return search;
  }
  search.halfHopCount = halfHopCount;
  const float halfHops = static_cast<float>(halfHopCount);
  // Two half hops make one hop length: 2000 km in 4 half hops gives 1000 km, and in 3 gives 1333.3
  // km, of which one and a half span the path.
  search.hopLengthKm = 2.0f * in.path.distanceKm / halfHops;
  search.hopAngleDeg = 2.0f * c / halfHops;
  search.elevationDeg = HopElevationAngle(search.hopAngleDeg / 2.0f, 6367.0f / (in.path.f2HeightBaseKm + 6367.0f));
  return search;
}

// The message text on a layer row: what is left of the row once its label and the layer and ray glyphs are gone.
std::string MessageOn(const std::string& line, const std::string& glyphs) {
  // The first 9 columns hold the row's label; a shorter row has no message.
  std::string text = line.size() > 9 ? line.substr(9) : "";
  std::string kept;
  // Glyphs become blanks instead of vanishing, so the words of the message keep their spacing.
  for (char c : text) kept += glyphs.find(c) == std::string::npos ? c : ' ';
  const auto first = kept.find_first_not_of(' ');
  // A row of glyphs alone leaves only blanks. Without this return substr would be given npos as
  // its start and throw.
  if (first == std::string::npos) return "";
  return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

// Puts the text in column 30 counted from 1, which is index 29 in the find checks.
std::string At30(const std::string& text) { return std::string(29, ' ') + text; }

// The lists e and f2Days are read in the order of the ray's progress: the first E entry is the way
// up of the first hop, the second its way down, the third the way up of the second hop. A single
// entry serves the whole trace. So {kPass, kPass, kMarginalLow} lets one F hop finish and stops
// the second.
struct TraceCase {
  const char* name;
  float distanceKm;
  int hopCount;
  int halfHopCount;   // kSingleEHop for the single-E-hop candidate
  float hopLengthKm;  // 0: as the search sets it
  std::vector<ELayerResult> e;
  std::vector<float> f2Days;
  float txGainDbd;
  TraceOutcome outcome;
  std::string label;
  int fHops, eHops, rHops;
  std::string eRowMessage;
  std::string fRowMessage;
  std::string underGround;  // the whole line under the ground line
};

TEST(HopTracerTest, EachPathOfTheStateMachine) {
  const TraceCase cases[] = {
      {"two F hops reach the receiver",
       2000,
       2,
       4,
       0,
       {kPass},
       {20},
       0,
       TraceOutcome::kModeComplete,
       " 2F",
       2,
       0,
       0,
       "",
       "",
       At30("MODE COMPLETE   2F")},
      {"an F2 day figure of 0.5 ends the candidate quietly",
       2000,
       2,
       4,
       0,
       {kPass},
       {0.5f},
       0,
       TraceOutcome::kNextHalfHop,
       " ",
       0,
       0,
       0,
       "",
       "",
       ""},
      {"an F2 day figure of 0 fails the F layer",
       2000,
       2,
       4,
       0,
       {kPass},
       {0},
       0,
       TraceOutcome::kNextHalfHop,
       " ",
       0,
       0,
       0,
       "",
       "FAILURE OF F LAYER REFLECTION, MODE FAILS",
       ""},
      {"an E reflection on a short path with a shorter hop",
       1200,
       2,
       4,
       0,
       {kReflect},
       {20},
       0,
       TraceOutcome::kNextHalfHop,
       " ",
       0,
       0,
       0,
       "",
       "",
       ""},
      {"a marginal E layer at the second hop",
       2000,
       2,
       4,
       0,
       {kPass, kPass, kMarginalLow},
       {20},
       0,
       TraceOutcome::kNextHopCount,
       " 1F",
       1,
       0,
       0,
       "E LAYER REFRACTION, MODE FAILS",
       "",
       ""},
      {"a marginal E layer at the first hop with a low critical angle",
       2000,
       1,
       2,
       0,
       {kMarginalLow, kPass},
       {20},
       0,
       TraceOutcome::kModeComplete,
       " 1F",
       1,
       0,
       0,
       "",
       "",
       "E LAYER REFRACTION 1ST HOP   MODE COMPLETE   1F"},
      {"a refraction on the way down of the last hop",
       2000,
       1,
       2,
       0,
       {kPass, kMarginalLow},
       {20},
       0,
       TraceOutcome::kModeComplete,
       " 1F",
       1,
       0,
       0,
       "",
       "",
       "E LAYER REFRACTION LAST HOP  MODE COMPLETE   1F"},
      {"a refraction on the way down of a middle hop",
       2000,
       2,
       4,
       0,
       {kPass, kMarginalLow},
       {20},
       0,
       TraceOutcome::kNextHalfHop,
       " ",
       0,
       0,
       0,
       "E LAYER REFRACTION, MODE FAILS",
       "",
       ""},
      {"an R reflection beyond the hop limit",
       2000,
       1,
       2,
       0,
       {kPass, kMarginalSteep},
       {20},
       0,
       TraceOutcome::kNextHalfHop,
       " ",
       0,
       0,
       1,
       "HOP LIMIT EXCEEDED, MODE FAILS",
       "",
       ""},
      {"an R reflection and an F hop",
       2000,
       2,
       3,
       0,
       {kPass, kMarginalSteep, kPass},
       {20},
       0,
       TraceOutcome::kModeComplete,
       " 1R1F",
       1,
       0,
       1,
       "",
       "",
       At30("MODE COMPLETE   1R1F")},
      {"a seventh E hop",
       2000,
       4,
       8,
       0,
       {kReflect},
       {20},
       0,
       TraceOutcome::kNextHopCount,
       " 6E",
       0,
       7,
       0,
       "E HOP LIMIT OF  6  EXCEEDED",
       "",
       ""},
      {"the single-E-hop candidate reflected at the midpoint",
       1200,
       1,
       kSingleEHop,
       0,
       {kReflect},
       {20},
       0,
       TraceOutcome::kModeComplete,
       " 1E",
       0,
       1,
       0,
       "",
       "",
       At30("MODE COMPLETE   1E")},
      {"the single-E-hop candidate through a penetrated layer",
       1200,
       1,
       kSingleEHop,
       0,
       {kPass},
       {20},
       0,
       TraceOutcome::kModeFailed,
       " ",
       0,
       0,
       0,
       "FAILURE OF E LAYER REFLECTION, MODE FAILS",
       "",
       ""},
      {"an F hop landing 20 km short of the receiver",
       2000,
       1,
       2,
       1980,
       {kPass},
       {20},
       0,
       TraceOutcome::kModeComplete,
       " 1F",
       1,
       0,
       0,
       "",
       "",
       At30("MODE COMPLETE   1F")},
      {"an F hop landing 30 km short starts another hop",
       2000,
       1,
       2,
       1970,
       {kPass},
       {20},
       0,
       TraceOutcome::kNextHalfHop,
       " 2F",
       2,
       0,
       0,
       "OVERSHOT RCVR QTH, MODE FAILS",
       "",
       ""},
      {"the second F hop landing 30 km beyond the receiver",
       2000,
       2,
       4,
       1015,
       {kPass},
       {20},
       0,
       TraceOutcome::kNextHalfHop,
       " 2F",
       2,
       0,
       0,
       "OVERSHOT RCVR QTH, MODE FAILS",
       "",
       ""},
      {"an E hop landing beyond the receiver",
       2000,
       1,
       2,
       4100,
       {kReflect},
       {20},
       0,
       TraceOutcome::kModeComplete,
       " 1E",
       0,
       1,
       0,
       "",
       "",
       At30("MODE COMPLETE   1E")},
      {"a signal estimate below -10 dB",
       2000,
       1,
       2,
       0,
       {kPass},
       {20},
       -200,
       TraceOutcome::kModeFailed,
       " ",
       0,
       0,
       0,
       "",
       "",
       At30("SIGNAL STRENGTH TOO LOW TO CONTINUE THIS MODE")},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything is rebuilt for each case, because the tracer changes the search, the diagram and
    // the trace.
    RayPredictionInputs in = EquatorPath(c.distanceKm);
    in.station.frequencyMhz = kFrequencyMhz;
    in.station.txGainDbd = c.txGainDbd;
    ModeSearch search = Candidate(in, c.hopCount, c.halfHopCount);
    // Moves only the landing point; angle and elevation remain the candidate's. On 2000 km one hop
    // of 1980 km ends 20 km short and counts as arrival, one of 1970 km does not, and two of 1015
    // km end 30 km too far.
    if (c.hopLengthKm > 0.0f) search.hopLengthKm = c.hopLengthKm;
    ScriptedSession session("");
    DiagramState diagram;
    TraceState trace;
    ScriptedLayers layers(c.e, c.f2Days);
    const TraceOutcome outcome = TraceOn(session, in, search, diagram, trace, layers);
    EXPECT_EQ(outcome, c.outcome);
    // Label and counters are compared separately because they can part: the seventh E hop raises
    // the counter to 7 while the label still reads 6E, and an R reflection over the hop limit is
    // counted but never reaches the label.
    EXPECT_EQ(trace.modeLabel, c.label);
    EXPECT_EQ(trace.fHops, c.fHops);
    EXPECT_EQ(trace.eHops, c.eHops);
    EXPECT_EQ(trace.rHops, c.rHops);
    const int ground = diagram.groundRow;
    // The rows below are found from the ground row. A wrong one ends the whole test here, since
    // the later cases would read the wrong lines too.
    ASSERT_EQ(ground, 8);
    // The E layer is the row above the ground and the F layer the one above that. Dashes are
    // stripped from the E row only, so a stray dash in the F row would show up as message text.
    EXPECT_EQ(MessageOn(session.Line(ground - 1), "-/\\"), c.eRowMessage);
    EXPECT_EQ(MessageOn(session.Line(ground - 2), "/\\"), c.fRowMessage);
    // Searching for an empty string returns 0, not 29, so the column is checked only where a
    // message is due.
    if (!c.eRowMessage.empty()) {
      EXPECT_EQ(session.Line(ground - 1).find(c.eRowMessage), 29u);
    }
    if (!c.fRowMessage.empty()) {
      EXPECT_EQ(session.Line(ground - 2).find(c.fRowMessage), 29u);
    }
    EXPECT_EQ(session.Line(ground + 1), c.underGround);
    if (c.outcome == TraceOutcome::kModeFailed) {
      // A failed mode must leave no days behind, even though the F2 script offered 20.
      EXPECT_EQ(trace.days, 0.0f);
    }
    if (c.outcome == TraceOutcome::kModeComplete) {
      // A mode of E hops alone is open on all 30 days; as soon as an F hop takes part, the
      // scripted F2 figure of 20 applies.
      EXPECT_EQ(trace.days, c.eHops > 0 && c.fHops == 0 ? 30.0f : 20.0f);
    }
  }
}

TEST(HopTracerTest, RefractionAnglesBecomeTheEndAngles) {
  struct Case {
    const char* name;
    std::vector<ELayerResult> e;
    float tx, rx;
  } cases[] = {
      {"first hop", {kMarginalLow, kPass}, kLowCriticalAngleDeg, 0.0f},
      {"last hop", {kPass, kMarginalLow}, 0.0f, kLowCriticalAngleDeg},
      {"both", {kMarginalLow, kMarginalLow}, kLowCriticalAngleDeg, kLowCriticalAngleDeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayPredictionInputs in = EquatorPath(2000.0f);
    // One hop is first and last at once, which is what lets the third case set both angles in one
    // trace.
    ModeSearch search = Candidate(in, 1, 2);
    ScriptedSession session("");
    DiagramState diagram;
    TraceState trace;
    ScriptedLayers layers(c.e, {20.0f});
    EXPECT_EQ(TraceOn(session, in, search, diagram, trace, layers), TraceOutcome::kModeComplete);
    EXPECT_FLOAT_EQ(trace.txEndAngleDeg, c.tx);
    EXPECT_FLOAT_EQ(trace.rxEndAngleDeg, c.rx);
  }
}

TEST(HopTracerTest, SingleEHopIsReflectedAtThePathMidpoint) {
  RayPredictionInputs in = EquatorPath(1200.0f);
  ModeSearch search = Candidate(in, 1, kSingleEHop);
  ScriptedSession session("");
  DiagramState diagram;
  TraceState trace;
  ScriptedLayers layers({kReflect}, {20.0f});
  EXPECT_EQ(TraceOn(session, in, search, diagram, trace, layers), TraceOutcome::kModeComplete);
  // The single hop asks for the E layer once. The assertion also guards the index 0 used below.
  ASSERT_EQ(layers.ePoints.size(), 1u);
  EXPECT_NEAR(layers.ePoints[0].latitudeDeg, 0.0f, 1e-3f);
  EXPECT_NEAR(layers.ePoints[0].longitudeDeg, -in.path.centralAngleDeg / 2.0f, 1e-3f);  // east of the transmitter
  // Position counts hop lengths: 0.5 of 2400 km is the full 1200 km path.
  EXPECT_FLOAT_EQ(trace.position, 0.5f);
  // The angle is the candidate's elevation, worked from the 115 km height and printed in whole
  // degrees.
  EXPECT_EQ(session.Line(4), "TIME IS 12 UTC   TESTING 8 DEGREE ANGLE FOR VIABLE MODE");
}

TEST(HopTracerTest, IsotropicReceptionCountsSixDecibelsWhateverTheGain) {
  // Each call runs a complete trace on fresh state, so two budgets differ only through
  // polarisation and entered gain.
  auto budgetWith = [](Polarisation polarisation, float rxGainDbd) {
    RayPredictionInputs in = EquatorPath(2000.0f);
    in.station.rxPolarisation = polarisation;
    in.station.rxHeightM = 20.0f;
    in.station.rxGainDbd = rxGainDbd;
    ModeSearch search = Candidate(in, 2, 4);
    ScriptedSession session("");
    DiagramState diagram;
    TraceState trace;
    ScriptedLayers layers({kPass}, {20.0f});
    // This has to be an EXPECT: the lambda returns a value, and a fatal assertion compiles only in
    // a function returning void.
    EXPECT_EQ(TraceOn(session, in, search, diagram, trace, layers), TraceOutcome::kModeComplete);
    return trace.signalBudgetDb;
  };
  // An exact match, as the entered 40 dB must not enter the sum at all; the horizontal antenna
  // below gains the full 40.
  EXPECT_EQ(budgetWith(Polarisation::kIsotropic, 0.0f), budgetWith(Polarisation::kIsotropic, 40.0f));
  EXPECT_NEAR(budgetWith(Polarisation::kHorizontal, 40.0f) - budgetWith(Polarisation::kHorizontal, 0.0f), 40.0f, 1e-3f);
  // An unknown polarisation has no gain of its own: only the entered gain counts.
  EXPECT_NEAR(budgetWith(Polarisation::kIsotropic, 0.0f) - budgetWith(Polarisation::kUnrecognised, 6.0f), 0.0f, 1e-3f);
}

// The absorption angle stays from one candidate to the next; a steep marginal first hop uses the candidate's own.
TEST(HopTracerTest, AbsorptionAngleOfASteepMarginalFirstHop) {
  RayPredictionInputs in = EquatorPath(2000.0f);
  ModeSearch search = Candidate(in, 1, 2);
  ScriptedSession session("");
  DiagramState diagram;
  TraceState trace;
  // A recognisable old value, standing for what an earlier candidate left behind.
  trace.absorptionAngleDeg = 3.0f;

  ScriptedLayers tooLow({kPass}, {20.0f});
  // With this gain the trace fails on its signal estimate, before the absorption angle is set, so
  // the 3 must survive.
  in.station.txGainDbd = -200.0f;
  EXPECT_EQ(TraceOn(session, in, search, diagram, trace, tooLow), TraceOutcome::kModeFailed);
  EXPECT_EQ(trace.absorptionAngleDeg, 3.0f);

  // The gain is put back so that the second trace gets past the signal estimate. It uses the same
  // TraceState, which is how the old angle could leak in.
  in.station.txGainDbd = 0.0f;
  // The day figure of 0.5 ends the trace quietly at the first F reflection, so the values set at
  // the first E crossing can still be read.
  ScriptedLayers steep({kMarginalSteep}, {0.5f});
  EXPECT_EQ(TraceOn(session, in, search, diagram, trace, steep), TraceOutcome::kNextHalfHop);
  EXPECT_EQ(trace.absorptionAngleDeg, search.elevationDeg);
  // A steep critical angle is not taken as a refraction, so no end angle is set and no first-hop
  // note is printed under the ground line.
  EXPECT_EQ(trace.txEndAngleDeg, 0.0f);
  // Worked with the very point at which the tracer asked for the E layer, so the two figures can
  // be compared exactly.
  EXPECT_EQ(trace.absorptionDb,
            EAbsorption(6, 1.0f, steep.ePoints[0].latitudeDeg, kFrequencyMhz, 7.0f, search.elevationDeg));
  EXPECT_EQ(session.Line(diagram.groundRow + 1), "");
}

TEST(HopTracerTest, OutrightFLayerFailureOnAnEndHopLowersTheBestModeMaximum) {
  struct Case {
    const char* name;
    bool bestModeOnly;
    int hopCount;
    // One figure for each F hop in turn: {20, 0} lets the first hop through and fails the second.
    std::vector<float> f2Days;
    bool lowered;
  } cases[] = {
      {"first hop, best mode", true, 1, {0.0f}, true},
      {"middle hop of three", true, 3, {20.0f, 0.0f}, false},
      {"last hop of three", true, 3, {20.0f, 20.0f, 0.0f}, true},
      {"first hop, all modes", false, 1, {0.0f}, false},
      {"a day figure of 0.5 is no outright failure", true, 1, {0.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayPredictionInputs in = EquatorPath(3000.0f);
    in.run.modes = c.bestModeOnly ? Modes::kBest : Modes::kAll;
    // Two half hops for each hop, so the candidates consist of full F hops and the failing one is
    // picked by f2Days alone.
    ModeSearch search = Candidate(in, c.hopCount, 2 * c.hopCount);
    ScriptedSession session("");
    DiagramState diagram;
    TraceState trace;
    ScriptedLayers layers({kPass}, c.f2Days);
    // The outcome is the same in all five cases; only the elevation limit tells them apart.
    EXPECT_EQ(TraceOn(session, in, search, diagram, trace, layers), TraceOutcome::kNextHalfHop);
    // The limit drops to the failed candidate's own elevation or stays at the 80 set by Candidate.
    EXPECT_EQ(search.maxElevationDeg, c.lowered ? search.elevationDeg : 80.0f);
  }
}

TEST(HopTracerTest, ResumedGroundCheckGoesOnWithNoDays) {
  struct Case {
    const char* name;
    // In hop lengths of 1000 km on a 2000 km path: 1 is halfway, 2 is the receiver and 3 is 1000
    // km beyond it.
    float position;
    TraceOutcome outcome;
    std::string underGround;
    std::string eRowMessage;
  } cases[] = {
      {"halfway: the next hop finds no days", 1.0f, TraceOutcome::kModeFailed,
       At30("MUF TOO LOW TO CONTINUE THIS PATH."), ""},
      {"at the receiver: complete again", 2.0f, TraceOutcome::kModeComplete, At30("MODE COMPLETE   2F"), ""},
      {"beyond the receiver: overshot", 3.0f, TraceOutcome::kNextHalfHop, "", "OVERSHOT RCVR QTH, MODE FAILS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayPredictionInputs in = EquatorPath(2000.0f);
    // Room for four hops keeps the hop limit out of these cases. Candidate would make the hops 500
    // km long, so the length is replaced next.
    ModeSearch search = Candidate(in, 4, 8);
    search.hopLengthKm = 1000.0f;
    ScriptedSession session("");
    DiagramState diagram;
    // A resumed trace enters past the start of the diagram, so the diagram is begun here; the
    // tests using TraceOn need no such call.
    BeginDiagram(session.console(), diagram, false, 12.0f, 10);
    TraceState trace;
    trace.position = c.position;
    trace.fHops = 2;
    // Both this figure and the F2 script offer 20 days, so the 0 expected below can only come from
    // the resumption itself.
    trace.days = 20.0f;
    trace.modeLabel = " 2F";
    ScriptedLayers layers({kPass}, {20.0f});
    EXPECT_EQ(ResumeOn(session, in, search, diagram, trace, layers), c.outcome);
    EXPECT_EQ(trace.days, 0.0f);
    // No layer is consulted, not even halfway along the path: with no days left the next hop fails
    // before it asks.
    EXPECT_TRUE(layers.ePoints.empty());
    EXPECT_EQ(session.Line(diagram.groundRow + 1), c.underGround);
    EXPECT_EQ(MessageOn(session.Line(diagram.groundRow - 1), "-/\\"), c.eRowMessage);
  }
}

}  // namespace
}  // namespace hopwise
