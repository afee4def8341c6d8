/*
 * Feeds scripted answer lines to the station and run-option dialogues and checks the settings they
 * leave behind. Table tests hold the answers, the number of lines the dialogue should read and the
 * expected result, so a question that is skipped, added or repeated shows up even when the final
 * values happen to agree. Separate transcript tests compare the console text, including echoed
 * defaults and repeated prompts. The station cases share one record on purpose, while the
 * run-option cases each start from a fresh program state.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogue/prediction_dialogues.h"
#include "report/results.h"
#include "support/scripted_session.h"

namespace hopwise {
namespace {

using testing::ScriptedSession;

// One scripted run of the station questions. The expected record is filled by position: frequency,
// then transmit polarisation, height, gain, power in kW and in dB, then receive polarisation,
// height and gain, and last the two unrecognised answers as text. A reordered StationSetup would
// silently change what the rows mean.
struct StationCase {
  const char* name;
  const char* answers;
  // Counts the questions put, repeats included. An unknown transmit polarisation still gets its
  // height question, so that case reads 10 lines, while a vertical antenna at both ends skips both
  // height questions and reads 8.
  int answerLines;
  StationSetup expected;
};

// One station record runs through all cases in order: each prediction starts again from the frequency's
// defaults, whatever the case before it entered.
TEST(StationDialogueTest, DefaultsAndChangesGiveTheStation) {
  const StationCase cases[] = {
      {"blank frequency and answers: 14.2 MHz with the horizontal defaults",
       "\n\n",
       2,
       {14.2f, Polarisation::kHorizontal, 20.0f, 8.0f, 1.0f, 0.0f, Polarisation::kHorizontal, 20.0f, 6.0f, "", ""}},
      {"isotropic transmitter: no height question, blank gain stays 0, power 10 kW",
       "21\ny\nI\n\n10\n\n",
       6,
       {21.0f, Polarisation::kIsotropic, 0.0f, 0.0f, 10.0f, 10.0f, Polarisation::kIsotropic, 0.0f, 0.0f, "", ""}},
      {"7.3 MHz is still vertical",
       "7.3\nn\n",
       2,
       {7.3f, Polarisation::kVertical, 0.0f, 0.0f, 1.0f, 0.0f, Polarisation::kVertical, 0.0f, 0.0f, "", ""}},
      {"unknown polarisation kept as typed; horizontal receiver with its default height",
       "14\nY\nx\n\n\n0.1\nn\n\n\n3\n",
       10,
       {14.0f, Polarisation::kUnrecognised, 0.0f, 0.0f, 0.1f, -10.0f, Polarisation::kHorizontal, 20.0f, 3.0f, "x", ""}},
      {"7.31 MHz is horizontal; any answer but Y keeps the defaults",
       "7.31\nyes\n",
       2,
       {7.31f, Polarisation::kHorizontal, 20.0f, 8.0f, 1.0f, 0.0f, Polarisation::kHorizontal, 20.0f, 6.0f, "", ""}},
      {"horizontal defaults of height and gain; a negative power is asked again",
       "14\nY\nh\n\n\n-5\n2\nY\n",
       8,
       {14.0f, Polarisation::kHorizontal, 20.0f, 8.0f, 2.0f, 3.0103f, Polarisation::kIsotropic, 0.0f, 0.0f, "", ""}},
      {"vertical antennas: no height questions, the receive gain is still asked",
       "3.5\nY\nv\n5\n\nn\nv\n4\n",
       8,
       {3.5f, Polarisation::kVertical, 0.0f, 5.0f, 1.0f, 0.0f, Polarisation::kVertical, 0.0f, 4.0f, "", ""}},
      {"unknown receive polarisation is upper-cased and has no height",
       "3.5\nY\nV\n\n\nN\nq\n-2\n",
       8,
       {3.5f, Polarisation::kVertical, 0.0f, 0.0f, 1.0f, 0.0f, Polarisation::kUnrecognised, 0.0f, -2.0f, "", "Q"}},
  };
  StationSetup station;
  for (const StationCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSession session(c.answers);
    TakeStationParameters(session.console(), station);
    // A wrong count means the later answers went to other questions than the case intends, so look
    // at this failure before the field mismatches below.
    EXPECT_EQ(session.backend().LinesRead(), c.answerLines);
    const StationSetup& e = c.expected;
    EXPECT_EQ(station.frequencyMhz, e.frequencyMhz);
    EXPECT_EQ(station.txPolarisation, e.txPolarisation);
    EXPECT_EQ(station.txHeightM, e.txHeightM);
    EXPECT_EQ(station.txGainDbd, e.txGainDbd);
    EXPECT_EQ(station.txPowerKw, e.txPowerKw);
    // The level is 10 log10 of the power in kW: 10 kW gives 10, 0.1 kW gives -10 and 2 kW gives
    // 3.0103. The table rounds that last value to four decimals, hence the tolerance; the other
    // numbers are compared exactly.
    EXPECT_NEAR(station.txPowerDb, e.txPowerDb, 1e-4f);
    EXPECT_EQ(station.rxPolarisation, e.rxPolarisation);
    EXPECT_EQ(station.rxHeightM, e.rxHeightM);
    EXPECT_EQ(station.rxGainDbd, e.rxGainDbd);
    // The answer texts are filled only for a polarisation that was not recognised and are empty
    // otherwise, so a text left by an earlier case would fail here.
    EXPECT_EQ(station.txPolarisationAnswer, e.txPolarisationAnswer);
    EXPECT_EQ(station.rxPolarisationAnswer, e.rxPolarisationAnswer);
  }
}

TEST(StationDialogueTest, TranscriptShowsDefaultsEchoesAndTheRepeatedPowerQuestion) {
  ScriptedSession plain("\n\n");
  StationSetup station;
  TakeStationParameters(plain.console(), station);
  EXPECT_EQ(plain.Transcript(),
            "\nOPERATING FREQUENCY (MHZ)?\n 14.2\n\n"
            "TRANSMIT ANTENNA HORIZONTAL, HEIGHT 20 METERS, POWER 1 KW\n"
            "RECEIVE  ANTENNA HORIZONTAL, HEIGHT 20 METERS\n"
            "DO YOU WISH TO CHANGE THESE STATION PARAMETERS? (Y/N) N\n\n");

  // The blank line after -1 answers the repeated power question and takes the default of 1 kW; the
  // rejected -1 must not survive into the record.
  ScriptedSession changed("14\ny\n\n\n\n-1\n\nn\n\n\n\n");
  TakeStationParameters(changed.console(), station);
  EXPECT_EQ(station.txPowerKw, 1.0f);
  EXPECT_EQ(station.txPowerDb, 0.0f);
  const std::string transcript = changed.Transcript();
  // Number defaults echo with a second space before them, where typed answers and the letter H
  // have one. The blank receive gain echoes nothing.
  EXPECT_NE(transcript.find("DO YOU WISH TO CHANGE THESE STATION PARAMETERS? (Y/N) y\n"
                            "TRANSMIT ANTENNA VERTICAL OR HORIZONTAL OR ISOTROPIC (V/H/I)? H\n\n"
                            "TRANSMITTER ANTENNA HEIGHT IN METERS?  20\n\n"
                            "TRANSMITTER ANTENNA GAIN (DBd)  8\n\n"
                            "GIVE TRANSMITTER POWER (KW)? -1\n"
                            "GIVE TRANSMITTER POWER (KW)?  1\n\n\n"
                            "ASSUME 6DB ISOTROPIC RECEIVER ANTENNA GAIN (Y/N) n\n"
                            "RECEIVE ANTENNA VERTICAL OR HORIZONTAL (V/H)? H\n\n"
                            "RECEIVE ANTENNA HEIGHT IN METERS?  20\n\n"
                            "RECEIVER ANTENNA GAIN (DBd)\n"),
            std::string::npos)
      << transcript;
}

// One scripted run of the ray method's questions, in the order start, end, one-hour step, mode,
// angle and pause. Declining the one-hour step adds a question for its size, so a run without
// repeats reads 6 or 7 lines.
struct RunOptionsCase {
  const char* name;
  const char* answers;
  int answerLines;
  float startHourUtc;
  // Hours continue past midnight: an end below the start gets 24 added, so start 20 with end 4 is
  // stored as 28, and start 0 with end -24 as 0, a single time.
  float endHourUtc;
  float stepHours;
  // A blank or N at the mode question leaves this true; the other answers in the table, x
  // included, make it false.
  bool bestModeOnly;
  float maxAngleDeg;
  bool pauseWhenFull;
};

TEST(RunOptionsDialogueTest, WindowStepAndRayOptions) {
  const RunOptionsCase cases[] = {
      {"all blank", "\n\n\n\n\n\n", 6, 0.0f, 23.0f, 1.0f, true, 0.0f, false},
      {"end below start lies on the next day", "20\n4\n\nN\n30\ny\n", 6, 20.0f, 28.0f, 1.0f, true, 30.0f, true},
      {"start 24 asked again; one time at 5", "24\n5\n5\nx\nY\n\nY\n", 7, 5.0f, 5.0f, 1.0f, false, 0.0f, true},
      {"end 24 with start 0; quarter-hour step", "0\n24\nn\n0.25\nn\n\nn\n", 7, 0.0f, 24.0f, 0.25f, true, 0.0f, false},
      {"end 25 asked again; a word is 0, below the start", "6\n25\nword\nx\ny\n12.5\nx\n", 7, 6.0f, 24.0f, 1.0f, false,
       12.5f, false},
      {"zero and negative steps, blank included, asked again", "\n\nN\n0\n\n-0.5\n0.5\nx\n\n\n", 10, 0.0f, 23.0f, 0.5f,
       false, 0.0f, false},
      {"negative times are accepted", "-3\n-2\n\n\n\n\n", 6, -3.0f, -2.0f, 1.0f, true, 0.0f, false},
      // A start further back than the previous day, or a step under 0.01 h, would make a window of endless steps.
      {"start before -24 asked again", "-1e6\n-25\n-24\n\n\n\n\n\n", 8, -24.0f, 23.0f, 1.0f, true, 0.0f, false},
      {"end before -24 asked again", "\n-1e38\n-25\n-24\n\n\n\n\n", 8, 0.0f, 0.0f, 1.0f, true, 0.0f, false},
      {"step under 0.01 asked again", "\n\nn\n0.001\n-0.005\n0.01\n\n\n\n", 9, 0.0f, 23.0f, 0.01f, true, 0.0f, false},
  };
  for (const RunOptionsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSession session(c.answers);
    ProgramState state;
    // The ray method is needed for the mode, angle and pause questions to come up at all.
    state.run.method = Method::kRay;
    // A leftover row from an earlier prediction, there so that the check for empty results below
    // proves the dialogue clears them.
    AddResultRow(state.results, ResultRow{{}, true, 1.0f});
    TakeRunOptions(session.console(), state);
    EXPECT_EQ(session.backend().LinesRead(), c.answerLines);
    EXPECT_EQ(state.run.startHourUtc, c.startHourUtc);
    EXPECT_EQ(state.run.endHourUtc, c.endHourUtc);
    EXPECT_EQ(state.run.stepHours, c.stepHours);
    EXPECT_EQ(state.run.BestModeOnly(), c.bestModeOnly);
    EXPECT_EQ(state.run.maxAngleDeg, c.maxAngleDeg);
    EXPECT_EQ(state.run.pauseWhenFull, c.pauseWhenFull);
    EXPECT_TRUE(state.results.rows.empty());
    // The pause question stands at the top of a cleared screen.
    EXPECT_EQ(session.Line(1).rfind("DO YOU WISH THE SCREEN PATH DISPLAY TO STOP WHEN THE SCREEN IS FULL? (Y/N)", 0),
              0u);
  }
}

TEST(RunOptionsDialogueTest, TranscriptOfTheRepeatedEndAndStepQuestions) {
  ScriptedSession session("6\n25\nword\nn\n0\n\n0.5\n");
  ProgramState state;
  state.run.method = Method::kZone;
  TakeRunOptions(session.console(), state);
  EXPECT_EQ(state.run.endHourUtc, 24.0f);
  EXPECT_EQ(state.run.stepHours, 0.5f);
  EXPECT_EQ(session.backend().LinesRead(), 7);  // the zone method asks no mode, angle or pause question
  // The word reads as 0, which lies below the start of 6 and so becomes 24. A blank step shows no
  // default and is refused just like 0.
  EXPECT_EQ(session.Transcript(),
            "\n\nFOR PRINT-OUT OF SIGNAL STRENGTH INFORMATION\n"
            "GIVE STARTING TIME IN UTC (0 TO 23)? 6\n\n"
            "GIVE ENDING TIME (0 TO 24) IN UTC? 25\n\n"
            "GIVE ENDING TIME (0 TO 24) IN UTC? word\n\n"
            "INCREMENT TIME IN UNITS OF 1.0 HOUR (Y/N)? n\n"
            "ENTER UNITS OF HOURS TO INCREMENT TIME (E.G. 0.25) 0\n"
            "ENTER UNITS OF HOURS TO INCREMENT TIME (E.G. 0.25)\n"
            "ENTER UNITS OF HOURS TO INCREMENT TIME (E.G. 0.25) 0.5\n\n");
}

TEST(RunOptionsDialogueTest, StepTooSmallToMoveTheTimeIsAskedAgain) {
  // 1e-7 h added to 23 h leaves 23 h in single precision: the prediction would never leave its first time.
  ScriptedSession session("\n\nn\n1e-7\n0.1\n");
  ProgramState state;
  state.run.method = Method::kZone;
  TakeRunOptions(session.console(), state);
  // Neighbouring floats near 23 are about 2e-6 apart, so 1e-7 is lost in the sum; it also lies
  // below the 0.01 h limit, and the next answer is the one kept.
  EXPECT_EQ(state.run.stepHours, 0.1f);
}

}  // namespace
}  // namespace hopwise
