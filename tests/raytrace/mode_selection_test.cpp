/*
 * Checks how the result of a traced candidate becomes a row of the ResultStore, and when a
 * candidate ends a best-mode step. Most tests hand made-up days and signals to RecordModeResult;
 * the last passes a TraceState to RecordCandidate and looks at the elevation left in the search.
 * Candidates of one step share a search and a store, so what a later one does depends on the row
 * kept so far.
 */
#include "raytrace/mode_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "iono/signal_budget.h"
#include "report/results.h"

namespace hopwise {
namespace {

struct Candidate {
  const char* label;
  float days;
  float signalDb;
};

ModeResult ResultOf(const Candidate& c, float elevationDeg) {
  ModeResult r;
  r.modeLabel = c.label;
  r.elevationDeg = elevationDeg;
  r.days = c.days;
  r.signalDb = c.signalDb;
  return r;
}

// Records the candidates of one step at 7 UTC and returns the store.
ResultStore RecordStep(const std::vector<Candidate>& candidates, bool bestModeOnly) {
  ModeSearch search;
  search.timeUtc = 7.0f;
  ResultStore store;
  float elevationDeg = 5.0f;
  for (const Candidate& c : candidates) {
    RecordModeResult(search, ResultOf(c, elevationDeg), bestModeOnly, store);
    // Each candidate gets its own elevation (5, 8, 11 and so on), so the kept row's text also
    // depends on which candidate it came from.
    elevationDeg += 3.0f;
  }
  return store;
}

// A later mode needs more days than the kept one, and then either a stronger signal or a lead of
// over one day with a signal above 4 dB. In the last case 2F (5 days, 12 dB) replaces 1E, 3F leads
// by only 0.5 days and is weaker, and 4F leads 2F by 1.6 days with 5 dB, so it wins.
TEST(ModeSelectionTest, BestModeReplacesTheRowOnlyForAClearlyBetterMode) {
  struct Case {
    const char* name;
    std::vector<Candidate> candidates;
    const char* kept;
  } cases[] = {
      {"more than a day more with a signal above 4 dB", {{" 1E", 10, 20}, {" 2F", 11.5f, 5}}, " 2F"},
      {"more than a day more but a signal of just 4 dB", {{" 1E", 10, 20}, {" 2F", 11.5f, 4}}, " 1E"},
      {"exactly one day more and weaker", {{" 1E", 10, 20}, {" 2F", 11, 19}}, " 1E"},
      {"a tie keeps the earlier", {{" 1E", 10, 20}, {" 2F", 10, 20}}, " 1E"},
      {"a little more and stronger", {{" 1E", 10, 20}, {" 2F", 10.5f, 20.5f}}, " 2F"},
      {"a little more but weaker", {{" 1E", 10, 20}, {" 2F", 10.5f, 19}}, " 1E"},
      {"a stronger mode with fewer days", {{" 1E", 10, 20}, {" 2F", 9, 40}}, " 1E"},
      {"a failed first mode keeps its estimate as the signal to beat", {{" ", 0, 30}, {" 2F", 5, 2}}, " "},
      {"a failed first mode gives way to a mode with days and signal", {{" ", 0, 30}, {" 2F", 5, 31}}, " 2F"},
      {"each replacement raises the bar", {{" 1E", 2, 10}, {" 2F", 5, 12}, {" 3F", 5.5f, 11}, {" 4F", 6.6f, 5}}, " 4F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResultStore store = RecordStep(c.candidates, true);
    ASSERT_EQ(store.rows.size(), 1u);
    const ResultRow& row = store.rows[0];
    EXPECT_EQ(row.result.modeLabel, c.kept);
    // A winner takes the place of the first row and does not add one, so it must keep the mark and
    // the time column of the step.
    EXPECT_TRUE(row.firstOfStep);
    EXPECT_EQ(ResultRowText(row, false), FormatResultRow(row.result, " 7    ", false));
  }
}

// The second and third candidates have 0 days, which prints no figures whatever their signal. As
// they also stand under a blank time, their whole text is spaces.
TEST(ModeSelectionTest, AllModesAddARowPerCandidateUnderABlankTime) {
  const ResultStore store = RecordStep({{" 2F", 20, 30}, {" ", 0, 30}, {" 3F", 0, -20}}, false);
  ASSERT_EQ(store.rows.size(), 3u);
  EXPECT_EQ(ResultRowText(store.rows[0], false).substr(0, 6), " 7    ");
  EXPECT_TRUE(store.rows[0].firstOfStep);
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(store.rows[static_cast<std::size_t>(i)].firstOfStep);
    EXPECT_EQ(ResultRowText(store.rows[static_cast<std::size_t>(i)], false),
              FormatResultRow(store.rows[static_cast<std::size_t>(i)].result, "      ", false));
    EXPECT_EQ(ResultRowText(store.rows[static_cast<std::size_t>(i)], false).find_first_not_of(' '), std::string::npos);
  }
}

TEST(ModeSelectionTest, FiguresThatAreNotNumbersRecordAFailedMode) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  ModeSearch search;
  ResultStore store;
  RecordModeResult(search, ResultOf({" 2F", nan, 30}, 5.0f), false, store);
  RecordModeResult(search, ResultOf({" 3F", 20, inf}, 5.0f), false, store);
  // Here days and signal are good and only the elevation is NaN, yet the whole mode must fail: the
  // row ends with 0 days and a finite elevation.
  RecordModeResult(search, ResultOf({" 4F", 20, 30}, nan), false, store);
  ASSERT_EQ(store.rows.size(), 3u);
  for (const ResultRow& row : store.rows) {
    EXPECT_EQ(row.result.days, 0.0f);
    EXPECT_TRUE(std::isfinite(row.result.elevationDeg));
    EXPECT_EQ(row.result.signalDb, kNoModeDb);
    // The search starts from 6 on because the first six characters hold the time.
    EXPECT_EQ(ResultRowText(row, false).find_first_not_of(' ', 6), std::string::npos);
  }
}

// A best-mode step ends at the first recorded candidate without E or R hops or end angles.
TEST(ModeSelectionTest, PlainFCandidateEndsABestModeStep) {
  struct Case {
    const char* name;
    bool bestModeOnly;
    int eHops, rHops;
    float txEnd, rxEnd, days;
    // 90 means the step was ended by moving the search to the top elevation; 12 is the starting
    // value, so the search goes on.
    float elevationAfter;
  } cases[] = {
      {"plain F mode", true, 0, 0, 0, 0, 20, 90},
      {"plain F but failed", true, 0, 0, 0, 0, 0, 90},
      {"an E hop", true, 1, 0, 0, 0, 20, 12},
      {"an R hop", true, 0, 1, 0, 0, 20, 12},
      {"a first-hop refraction", true, 0, 0, 8, 0, 20, 12},
      {"a last-hop refraction", true, 0, 0, 0, 8, 20, 12},
      {"all modes", false, 0, 0, 0, 0, 20, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModeSearch search;
    search.elevationDeg = 12.0f;
    TraceState trace;
    trace.modeLabel = " 2F";
    trace.eHops = c.eHops;
    trace.rHops = c.rHops;
    trace.txEndAngleDeg = c.txEnd;
    trace.rxEndAngleDeg = c.rxEnd;
    trace.days = c.days;
    trace.signalDb = 25.0f;
    ResultStore store;
    RecordCandidate(search, trace, c.bestModeOnly, store);
    EXPECT_EQ(search.elevationDeg, c.elevationAfter);
    ASSERT_EQ(store.rows.size(), 1u);
    EXPECT_EQ(store.rows[0].result.elevationDeg, 12.0f);  // recorded before the step is ended
    EXPECT_EQ(store.rows[0].result.txEndAngleDeg, c.txEnd);
  }
}

}  // namespace
}  // namespace hopwise
