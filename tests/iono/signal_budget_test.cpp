/*
 * Checks the arithmetic that turns hop counts and path geometry into a loss budget, then into a
 * signal, a share of days, a quality index with stars, and a mode label. Every test calls its
 * functions directly with fixed numbers and shares nothing but constants, so the order of the
 * tests is free. Values that are picked or are simple multiples are compared exactly; those that
 * pass through powers or logarithms get a tolerance. Failed conditions are expected as the exact
 * sentinel kNoModeDb, not as an infinity or a NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "iono/mode_label.h"
#include "iono/signal_budget.h"

namespace hopwise {
namespace {

constexpr float kDbTol = 0.001f;

// Budgets worked out independently of this code.
TEST(PathBudget, ReferenceBudgets) {
  struct Case {
    const char* name;
    int fHops, eHops, rHops, candidateHops;
    float heightKm, distanceKm, elevationDeg, frequencyMhz, txPowerDb;
    float effectiveHops, rayPathKm, lowAngleDb, focusKm, focusingDb, extraDb, budgetDb;
  };
  // In the second row 1 F hop and 2 E hops give 1 + 2/2 = 2 effective hops. In the last, 3 hops at
  // 1.5 dB plus 4.5 make 9 dB extra, and 30000 km focuses as 40000 - 30000 = 10000 km.
  const Case cases[] = {
      {"two F hops", 2, 0, 0, 2, 325.0f, 3000.0f, 10.0f, 14.0f, 10.0f,  //
       2.0f, 3194.617f, 4.75468f, 3000.0f, 0.162039f, 3.0f, 48.72834f},
      {"E hops count half", 1, 2, 0, 3, 300.0f, 1200.0f, 20.0f, 7.0f, 0.0f,  //
       2.0f, 1336.790f, 2.73085f, 1200.0f, 0.025841f, 3.0f, 44.13542f},
      // No hop counted yet: the candidate's 3 hops for the path, 0 hops for the extra loss.
      {"candidate start below 2 MHz", 0, 0, 0, 3, 325.0f, 20000.0f, 3.0f, 1.9f, 3.0f,  //
       3.0f, 20102.37f, 9.0064f, 17750.0f, 9.061411f, 4.5f, 37.40286f},
      {"three hops below 2 MHz", 3, 0, 0, 3, 325.0f, 30000.0f, 6.0f, 1.9f, 0.0f,  //
       3.0f, 28546.11f, 7.15485f, 10000.0f, 1.961334f, 9.0f, 17.90523f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathBudgetTerms t = PathBudget(c.fHops, c.eHops, c.rHops, c.candidateHops, c.heightKm, c.distanceKm,
                                         c.elevationDeg, c.frequencyMhz, c.txPowerDb);
    // The total is a plain count, without halves and without the candidate's hops: the third row
    // has 0 here but 3 effective hops.
    EXPECT_EQ(t.totalHops, c.fHops + c.eHops + c.rHops);
    EXPECT_EQ(t.effectiveHops, c.effectiveHops);
    EXPECT_NEAR(t.rayPathKm, c.rayPathKm, 0.01f);
    EXPECT_NEAR(t.lowAngleTermDb, c.lowAngleDb, kDbTol);
    EXPECT_EQ(t.focusDistanceKm, c.focusKm);
    // Tight enough to tell the radius 6366 from 6366.135 (about 1e-4 dB).
    EXPECT_NEAR(t.focusingGainDb, c.focusingDb, 2e-5f);
    EXPECT_EQ(t.extraLossDb, c.extraDb);
    EXPECT_NEAR(t.budgetDb, c.budgetDb, kDbTol);
  }
}

TEST(PathBudget, TermBoundaries) {
  // Three F hops at 325 km stay fixed, so two results can differ only through distance, elevation
  // or frequency.
  const auto at = [](float distanceKm, float elevationDeg, float frequencyMhz) {
    return PathBudget(3, 0, 0, 3, 325.0f, distanceKm, elevationDeg, frequencyMhz, 0.0f);
  };
  // The low-angle term is held at its 4.5 degree value below 4.5 degrees.
  EXPECT_EQ(at(5000.0f, 3.0f, 14.0f).lowAngleTermDb, at(5000.0f, 4.5f, 14.0f).lowAngleTermDb);
  EXPECT_NEAR(at(5000.0f, 20.0f, 14.0f).lowAngleTermDb, 30.0f / std::pow(20.0f, 0.8f), 1e-5f);
  // Focus distance bands.
  EXPECT_EQ(at(17749.0f, 5.0f, 14.0f).focusDistanceKm, 17749.0f);
  EXPECT_EQ(at(17750.0f, 5.0f, 14.0f).focusDistanceKm, 17750.0f);
  // The distance is capped at 17750 km and mirrored past the halfway point: 40000 - 22249 = 17751
  // is still capped, while 40000 - 22251 = 17749 is not.
  EXPECT_EQ(at(22249.0f, 5.0f, 14.0f).focusDistanceKm, 17750.0f);
  EXPECT_EQ(at(22250.0f, 5.0f, 14.0f).focusDistanceKm, 17750.0f);
  EXPECT_EQ(at(22251.0f, 5.0f, 14.0f).focusDistanceKm, 17749.0f);
  // E and R hops count half.
  EXPECT_EQ(PathBudget(1, 1, 0, 5, 325.0f, 3000.0f, 5.0f, 14.0f, 0.0f).effectiveHops, 1.5f);
  // 2 + 1/2 + 2/2 = 3.5. The candidate's 5 hops play no part once a hop has been counted.
  EXPECT_EQ(PathBudget(2, 1, 2, 5, 325.0f, 3000.0f, 5.0f, 14.0f, 0.0f).effectiveHops, 3.5f);
  // Extra loss: 1.5 per counted hop + 4.5 below 2 MHz, else 3.
  EXPECT_EQ(at(5000.0f, 5.0f, 1.9f).extraLossDb, 9.0f);
  // 2 MHz itself belongs to the upper band: a flat 3 dB, against 3 * 1.5 + 4.5 = 9 dB at 1.9 MHz.
  EXPECT_EQ(at(5000.0f, 5.0f, 2.0f).extraLossDb, 3.0f);
  // A 40000 km path focuses at distance 0: the gain takes its limit, 0 dB.
  const PathBudgetTerms round = at(40000.0f, 5.0f, 14.0f);
  EXPECT_EQ(round.focusingGainDb, 0.0f);
  // A NaN in one term would spread through the sum; isfinite fails on NaN as well as on infinity.
  EXPECT_TRUE(std::isfinite(round.budgetDb));
}

TEST(PathBudget, UndefinedInputsGiveNoMode) {
  struct Case {
    const char* name;
    int fHops, candidateHops;
    float heightKm, distanceKm, elevationDeg, frequencyMhz;
  };
  // Each row spoils one condition and keeps the rest usable. The row without hops needs both
  // counts at 0, since the candidate's count stands in when none is counted. A height of -7000 km
  // lies deeper than the Earth's centre.
  const Case cases[] = {
      {"distance 0", 1, 1, 325.0f, 0.0f, 10.0f, 14.0f},
      {"negative distance", 1, 1, 325.0f, -100.0f, 10.0f, 14.0f},
      {"elevation 90", 1, 1, 325.0f, 3000.0f, 90.0f, 14.0f},
      {"elevation above 90", 1, 1, 325.0f, 3000.0f, 120.0f, 14.0f},
      {"frequency 0", 1, 1, 325.0f, 3000.0f, 10.0f, 0.0f},
      {"negative frequency", 1, 1, 325.0f, 3000.0f, 10.0f, -5.0f},
      {"no hops at all", 0, 0, 325.0f, 3000.0f, 10.0f, 14.0f},
      {"height below the ground", 1, 1, -7000.0f, 3000.0f, 10.0f, 14.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathBudgetTerms t =
        PathBudget(c.fHops, 0, 0, c.candidateHops, c.heightKm, c.distanceKm, c.elevationDeg, c.frequencyMhz, 10.0f);
    EXPECT_EQ(t.budgetDb, kNoModeDb);
  }
}

TEST(SignalOverHalfMicrovolt, FrequencyTerm) {
  EXPECT_NEAR(SignalOverHalfMicrovolt(100.0f, 14.0f), 112.87715f, kDbTol);
  // At 1 MHz the logarithm is 0 and the constant stands alone: -20 + 35.8 = 15.8. At 14 MHz 20
  // log10(14), about 22.92 dB, comes off.
  EXPECT_NEAR(SignalOverHalfMicrovolt(-20.0f, 1.0f), 15.8f, 1e-5f);
  EXPECT_EQ(SignalOverHalfMicrovolt(100.0f, 0.0f), kNoModeDb);
  EXPECT_EQ(SignalOverHalfMicrovolt(100.0f, -1.0f), kNoModeDb);
}

TEST(DaysPercent, FloorOfXPlusHalf) {
  struct Case {
    float days;
    int expected;
  };
  // The days are a share of 30: 1 day is 3.33 %, giving floor(3.83) = 3, and 0.14 days is 0.47 %,
  // giving floor(0.97) = 0.
  const Case cases[] = {{30.0f, 100}, {29.9f, 100}, {15.0f, 50}, {1.0f, 3},
                        {0.1f, 0},    {0.0f, 0},    {0.15f, 1},  {0.14f, 0}};  // 0.15 days is exactly 0.5 %
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(DaysPercent(c.days), c.expected);
  }
}

TEST(QualityIndex, HalvesToEvenAndStars) {
  struct Case {
    int daysPercent;
    float signalDb;
    int expectedIndex;
    const char* stars;
  };
  // The index is the signal times the share of days, with halves going to the even neighbour: 50 %
  // of 25 is 12.5 and gives 12, 50 % of 27 is 13.5 and gives 14. Results beyond 16 bits stop at
  // the ends of the range.
  const Case cases[] = {
      {100, 42.6f, 43, "****"},
      {50, 60.0f, 30, "***"},
      {100, 9.4f, 9, ""},
      {50, 25.0f, 12, "*"},
      {50, 27.0f, 14, "*"},
      {50, 23.0f, 12, "*"},
      {50, -20.0f, -10, ""},
      {0, 80.0f, 0, ""},
      {100, -0.4f, 0, ""},
      // Found by fuzzing: a gain of 1e20 dBd gave a signal that overflowed the 16-bit index.
      {100, 2e20f, 32767, "****"},
      {100, -2e20f, -32768, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.daysPercent << " % " << c.signalDb << " dB");
    const std::int16_t index = QualityIndex(c.daysPercent, c.signalDb);
    EXPECT_EQ(index, c.expectedIndex);
    // The stars come from the rounded index just computed, so rounding and thresholds are checked
    // together.
    EXPECT_EQ(QualityStars(index), c.stars);
  }
}

TEST(QualityStars, Thresholds) {
  struct Case {
    int index;
    const char* stars;
  };
  // Each threshold, 10, 20, 30 and 40, is paired with the index just below it.
  const Case cases[] = {{-5, ""},   {9, ""},     {10, "*"},   {19, "*"},    {20, "**"},
                        {29, "**"}, {30, "***"}, {39, "***"}, {40, "****"}, {99, "****"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(QualityStars(c.index), c.stars);
  }
}

// A label is a run of count and letter groups in hop order. A hop with the last group's letter
// raises that count; another letter opens a new group, so " 1E" with F becomes " 1E1F".
TEST(AppendHopToModeLabel, RunLengthGroups) {
  std::string label = " ";
  const char* const expected[] = {" 1F", " 2F", " 3F", " 4F", " 5F", " 6F", " 7F", " 8F", " 9F", " 10F", " 11F"};
  for (const char* e : expected) {
    // Each result is fed back in, which carries the count from 9 to 10, where the label grows by a
    // character.
    label = AppendHopToModeLabel(label, 'F');
    EXPECT_EQ(label, e);
  }

  struct Case {
    const char* label;
    char letter;
    const char* expected;
  };
  // A count raised in place stays one digit only from 1 to 8; a letter with no count, or the count 0, gets 1.
  const Case cases[] = {
      {" 1E", 'F', " 1E1F"},   {" 1E1F", 'F', " 1E2F"},  {" 1F", 'R', " 1F1R"},     {" 1F1R", 'R', " 1F2R"},
      {" 10F", 'E', " 10F1E"}, {" 1E9F", 'F', " 1E10F"}, {" 1E10F", 'F', " 1E11F"}, {" 2E", 'E', " 3E"},
      {"", 'F', "1F"},         {"1F", 'F', "2F"},        {" 1E8F", 'F', " 1E9F"},   {"F", 'F', "1F"},
      {" 0F", 'F', " 1F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(AppendHopToModeLabel(c.label, c.letter), c.expected);
    // The in-place form works on a copy, so both forms start from the same label and must agree.
    std::string inPlace = c.label;
    AppendHopToModeLabelInPlace(inPlace, c.letter);
    EXPECT_EQ(inPlace, c.expected);
  }
}

}  // namespace
}  // namespace hopwise
