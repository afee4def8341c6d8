#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "noise/radio_noise.h"
#include "noise/readability.h"

namespace hopwise {
namespace {

struct GoldenRow {
  std::string figure;
  int month = 0;
  float localHour = 0.0f;
  float latitudeDeg = 0.0f;
  float longitudeDeg = 0.0f;
  float frequencyMhz = 0.0f;
  std::string quantity;
  float expectedDb = 0.0f;
};

std::vector<GoldenRow> ReadGolden() {
  std::ifstream in(std::string(HOPWISE_SOURCE_DIR) + "/tests/noise/noise_golden.txt");
  std::vector<GoldenRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    GoldenRow row;
    fields >> row.figure >> row.month >> row.localHour >> row.latitudeDeg >> row.longitudeDeg >> row.frequencyMhz >>
        row.quantity >> row.expectedDb;
    if (fields) rows.push_back(row);
  }
  return rows;
}

TEST(AtmosphericNoise, MatchesTheRecommendationsFigureData) {
  const std::vector<GoldenRow> rows = ReadGolden();
  ASSERT_FALSE(rows.empty());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const GoldenRow& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + " figure " + row.figure + " " + row.quantity);
    const NoiseFigure noise =
        AtmosphericNoise(row.month, row.localHour, row.latitudeDeg, row.longitudeDeg, row.frequencyMhz);
    float got = 0.0f;
    if (row.quantity == "fam1") {
      got = AtmosphericNoiseAt1Mhz(row.month, row.localHour, row.latitudeDeg, row.longitudeDeg);
    } else if (row.quantity == "median") {
      got = noise.medianDb;
    } else if (row.quantity == "upper") {
      got = noise.upperDecileDb;
    } else if (row.quantity == "lower") {
      got = noise.lowerDecileDb;
    } else {
      FAIL() << "unknown quantity";
    }
    EXPECT_NEAR(got, row.expectedDb, 0.02f);
  }
}

TEST(AtmosphericNoise, TakesItsSeasonBlockAndHemisphereFromTheQuery) {
  // December and February share January's maps; the hour picks the block whatever day it has run into.
  EXPECT_FLOAT_EQ(AtmosphericNoiseAt1Mhz(12, 2.0f, 40.0f, -165.0f), AtmosphericNoiseAt1Mhz(1, 2.0f, 40.0f, -165.0f));
  EXPECT_FLOAT_EQ(AtmosphericNoiseAt1Mhz(1, 26.0f, 40.0f, -165.0f), AtmosphericNoiseAt1Mhz(1, 2.0f, 40.0f, -165.0f));
  EXPECT_FLOAT_EQ(AtmosphericNoiseAt1Mhz(1, -22.0f, 40.0f, -165.0f), AtmosphericNoiseAt1Mhz(1, 2.0f, 40.0f, -165.0f));
  EXPECT_NE(AtmosphericNoiseAt1Mhz(1, 3.9f, 40.0f, -165.0f), AtmosphericNoiseAt1Mhz(1, 4.0f, 40.0f, -165.0f));
  // 180 degrees west and east are one meridian; the poles are one point whatever the longitude.
  EXPECT_NEAR(AtmosphericNoiseAt1Mhz(1, 2.0f, 20.0f, 180.0f), AtmosphericNoiseAt1Mhz(1, 2.0f, 20.0f, -180.0f), 0.01f);
  EXPECT_NEAR(AtmosphericNoiseAt1Mhz(7, 2.0f, 90.0f, 0.0f), AtmosphericNoiseAt1Mhz(7, 2.0f, 90.0f, 120.0f), 0.01f);
  // A frequency outside the data's range is taken at its end, so nothing runs off to an infinity.
  const NoiseFigure low = AtmosphericNoise(1, 2.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(std::isfinite(low.medianDb));
  EXPECT_FLOAT_EQ(AtmosphericNoise(1, 2.0f, 0.0f, 0.0f, 54.0f).medianDb,
                  AtmosphericNoise(1, 2.0f, 0.0f, 0.0f, 30.0f).medianDb);
}

TEST(ManMadeAndGalacticNoise, FollowTheRecommendationsTables) {
  // Fam = c - d log10(f) with c and d of its table of man-made noise, and its deciles; at 10 MHz log10 f = 1.
  struct Case {
    NoiseEnvironment environment;
    float medianDb;
    float upperDb;
    float lowerDb;
  };
  const std::array<Case, 4> cases = {{
      {NoiseEnvironment::kCity, 49.1f, 11.0f, 6.7f},
      {NoiseEnvironment::kResidential, 44.8f, 10.6f, 5.3f},
      {NoiseEnvironment::kRural, 39.5f, 9.2f, 4.6f},
      {NoiseEnvironment::kQuiet, 25.0f, 9.2f, 4.6f},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NoiseEnvironmentName(c.environment)));
    const NoiseFigure noise = ManMadeNoise(c.environment, 10.0f);
    EXPECT_NEAR(noise.medianDb, c.medianDb, 0.001f);
    EXPECT_FLOAT_EQ(noise.upperDecileDb, c.upperDb);
    EXPECT_FLOAT_EQ(noise.lowerDecileDb, c.lowerDb);
  }
  EXPECT_NEAR(GalacticNoise(10.0f).medianDb, 29.0f, 0.001f);
  EXPECT_NEAR(GalacticNoise(1.0f).medianDb, 52.0f, 0.001f);
  // The lines go on above the atmospheric data's 30 MHz: 6 m is quieter than 10 m.
  EXPECT_NEAR(ManMadeNoise(NoiseEnvironment::kRural, 50.0f).medianDb, 67.2f - 27.7f * 1.69897f, 0.001f);
  EXPECT_LT(GalacticNoise(50.0f).medianDb, GalacticNoise(28.5f).medianDb);
}

TEST(CombinedNoise, SumsTheComponentsAsTheStudyGroupsWorkedExampleDoes) {
  // January, 40 N 165 E, 1 MHz, city: atmospheric 60.733 (10.601, 8.278), man-made 76.8 (11.0, 6.7), galactic
  // 52.0 (2, 2) give a total of 76.987 with deciles 10.940 and 6.574.
  const std::array<NoiseFigure, 3> parts = {{{60.733f, 10.601f, 8.278f}, {76.8f, 11.0f, 6.7f}, {52.0f, 2.0f, 2.0f}}};
  const NoiseFigure total = CombinedNoise(parts);
  EXPECT_NEAR(total.medianDb, 76.987f, 0.005f);
  EXPECT_NEAR(total.upperDecileDb, 10.940f, 0.005f);
  EXPECT_NEAR(total.lowerDecileDb, 6.574f, 0.005f);
  // One component is itself; two equal components without spread are 3 dB up.
  const std::array<NoiseFigure, 1> one = {{{40.0f, 6.0f, 3.0f}}};
  EXPECT_NEAR(CombinedNoise(one).medianDb, 40.0f, 0.001f);
  EXPECT_NEAR(CombinedNoise(one).upperDecileDb, 6.0f, 0.001f);
  const std::array<NoiseFigure, 2> two = {{{40.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 0.0f}}};
  EXPECT_NEAR(CombinedNoise(two).medianDb, 43.0103f, 0.001f);
  EXPECT_NEAR(CombinedNoise(two).lowerDecileDb, 0.0f, 0.001f);
  // Weak atmospheric noise with a wide spread beside steady rural man-made noise: matching moments alone puts the
  // median near 46.5 dB, under the man-made 51.8 dB that the sum can never fall below; its deciles likewise.
  const std::array<NoiseFigure, 3> wide = {{{36.7f, 15.9f, 11.4f}, {51.8f, 9.2f, 4.6f}, {39.2f, 2.0f, 2.0f}}};
  const NoiseFigure bounded = CombinedNoise(wide);
  EXPECT_GE(bounded.medianDb, 51.8f);
  EXPECT_GE(bounded.medianDb + bounded.upperDecileDb, 51.8f + 9.2f);
  EXPECT_GE(bounded.medianDb - bounded.lowerDecileDb, 51.8f - 4.6f - 0.001f);
  EXPECT_GE(bounded.lowerDecileDb, 0.0f);
}

TEST(NoiseAtReceiver, ReadsTheLocalTimeFromTheWestLongitude) {
  // 14 UTC at 165 E is 01 local time: the 00-04 block of the worked example, residential surroundings.
  NoiseQuery query;
  query.month = 1;
  query.utcHour = 14.0f;
  query.latitudeDeg = 40.0f;
  query.longitudeDeg = -165.0f;
  query.frequencyMhz = 1.0f;
  query.environment = NoiseEnvironment::kCity;
  const ReceiverNoise noise = NoiseAtReceiver(query);
  EXPECT_NEAR(noise.atmospheric.medianDb, 60.733f, 0.01f);
  EXPECT_NEAR(noise.manMade.medianDb, 76.8f, 0.001f);
  EXPECT_NEAR(noise.total.medianDb, 76.987f, 0.01f);
  EXPECT_NEAR(NoisePowerDbw(noise.total.medianDb, 2500.0f), 76.987f - 204.0f + 33.979f, 0.01f);
}

// A table of SNR and readability worked by hand. Noise 20 dB above kT0b with deciles 6 above and 4 below: in
// 2500 Hz the noise power is 20 - 204 + 33.98 = -150.02 dBW. The SNR's upper decile deviation is
// sqrt(5^2 + 4^2) = 6.403 dB and its lower one sqrt(8^2 + 6^2) = 10 dB.
TEST(Readability, WorkedCases) {
  const NoiseFigure noise{20.0f, 6.0f, 4.0f};
  struct Case {
    const char* what;
    float signalDb;
    float daysPercent;
    float requiredSnrDb;
    bool hasSignal;
    float snrDb;
    float readablePercent;
  };
  const std::array<Case, 7> cases = {{
      // Signal 3 dB over 0.5 uV: -140 dBW, SNR 10.02 dB (44.0 dB-Hz).
      {"exactly at the requirement: half the open days", 3.0f, 80.0f, 10.0206f, true, 10.0206f, 40.0f},
      // 10 dB over the requirement on the lower half: z = 10 * 1.282 / 10 = 1.282, 90 % of the days.
      {"one lower decile above", 3.0f, 100.0f, 0.0206f, true, 10.0206f, 90.0f},
      // 6.403 dB under it on the upper half: z = -1.282, 10 % of the days.
      {"one upper decile below", 3.0f, 50.0f, 16.4236f, true, 10.0206f, 5.0f},
      {"a closed mode reads on no day", 3.0f, 0.0f, -21.0f, true, 10.0206f, 0.0f},
      {"no usable mode has no SNR", -999.0f, 100.0f, -21.0f, false, 0.0f, 0.0f},
      {"a signal that is not a number", NAN, 100.0f, -21.0f, false, 0.0f, 0.0f},
      // Far below: the share is as good as none.
      {"60 dB short", 3.0f, 100.0f, 60.0f, true, 10.0206f, 0.0f},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Readability r = ReadabilityOf(c.signalDb, c.daysPercent, noise, c.requiredSnrDb);
    EXPECT_EQ(r.hasSignal, c.hasSignal);
    EXPECT_NEAR(r.noiseDbw, -150.0206f, 0.001f);
    EXPECT_NEAR(r.snrDb, c.snrDb, 0.001f);
    if (c.hasSignal) {
      EXPECT_NEAR(r.snrDbHz, r.snrDb + 33.9794f, 0.001f);
    }
    EXPECT_NEAR(r.readablePercent, c.readablePercent, 0.01f);
    EXPECT_FLOAT_EQ(r.requiredSnrDb, c.requiredSnrDb);
  }
}

TEST(Readability, ShareUsesTheHalfOnTheFailingSide) {
  // The same 3 dB margin either way reads a different half's spread: above, the lower deviation (10 dB); below,
  // the upper (2 dB).
  EXPECT_NEAR(ShareReaching(13.0f, 10.0f, 2.0f, 10.0f), 0.6497f, 0.0005f);  // z = 0.3846
  EXPECT_NEAR(ShareReaching(7.0f, 10.0f, 2.0f, 10.0f), 0.0272f, 0.0005f);   // z = -1.923
  EXPECT_FLOAT_EQ(ShareReaching(10.0f, 10.0f, 2.0f, 10.0f), 0.5f);
  // No spread on the side that matters: every day or none.
  EXPECT_FLOAT_EQ(ShareReaching(10.5f, 10.0f, 3.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(ShareReaching(9.5f, 10.0f, 0.0f, 3.0f), 0.0f);
}

TEST(OperatingModes, NamesRequirementsAndRange) {
  for (const char* name : {"wspr", "ft8", "ft4", "cw", "psk31", "rtty", "ssb", "am"}) {
    SCOPED_TRACE(name);
    const auto mode = OperatingModeNamed(name);
    ASSERT_TRUE(mode.has_value());
    EXPECT_TRUE(IsRequiredSnr(mode->requiredSnrDb));
  }
  EXPECT_FLOAT_EQ(OperatingModeNamed("ft8")->requiredSnrDb, -21.0f);
  EXPECT_FALSE(OperatingModeNamed("FT8x").has_value());
  EXPECT_FALSE(OperatingModeNamed("").has_value());
  EXPECT_TRUE(IsRequiredSnr(-50.0f));
  EXPECT_TRUE(IsRequiredSnr(60.0f));
  EXPECT_FALSE(IsRequiredSnr(-50.5f));
  EXPECT_FALSE(IsRequiredSnr(60.5f));
  EXPECT_FALSE(IsRequiredSnr(NAN));
  for (const char* name : {"city", "residential", "rural", "quiet"}) {
    const auto environment = NoiseEnvironmentNamed(name);
    ASSERT_TRUE(environment.has_value());
    EXPECT_EQ(NoiseEnvironmentName(*environment), name);
  }
  EXPECT_FALSE(NoiseEnvironmentNamed("noisy").has_value());
}

}  // namespace
}  // namespace hopwise
