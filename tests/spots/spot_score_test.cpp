// Scoring spots: how spots make path-hours (what joins, what parts, what is left out), the medians they keep,
// the prediction of each path-hour against the library's own, and the summary.
#include "spots/spot_score.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hopwise/operator_units.h"

namespace {

using hopwise::spots::ScoredGroup;
using hopwise::spots::ScoreSpotLog;
using hopwise::spots::ScoringSettings;
using hopwise::spots::SpotScore;
namespace api = hopwise::api;

SpotScore Score(const std::string& rows, int threads = 1) {
  std::istringstream in("time,txgrid,rxgrid,freq,snr,pwr,mode\n" + rows);
  ScoringSettings settings;
  settings.solar = api::SolarActivity::FromSunspotNumber(100.0f);
  settings.threadCount = threads;
  return ScoreSpotLog(in, "log", settings);
}

TEST(SpotScore, SpotsOfOnePathHourMakeOneGroupWithTheirMedians) {
  const SpotScore score = Score(
      // One path-hour: 6-character locators of one square, four SNRs (median between the middle two),
      // frequencies around 14.097 MHz and two powers.
      "2024-05-01 12:00,IO91wm,FN31pr,14.0970,-20,37,WSPR\n"
      "2024-05-01 12:10,IO91vl,FN31aa,14.0971,-11,30,WSPR\n"
      "2024-05-01 12:20,IO91,FN31,14.0972,+3,,WSPR\n"
      "2024-05-01 12:58,IO91wm,FN31pr,14.0969,-14,37,WSPR\n"
      // Apart: the next hour, another band, another mode, another day, another receiver square.
      "2024-05-01 13:00,IO91wm,FN31pr,14.097,-9,37,WSPR\n"
      "2024-05-01 12:30,IO91wm,FN31pr,7.0401,-9,37,WSPR\n"
      "2024-05-01 12:30,IO91wm,FN31pr,14.074,-9,37,FT8\n"
      "2024-05-02 12:30,IO91wm,FN31pr,14.097,-9,37,WSPR\n"
      "2024-05-01 12:30,IO91wm,FN32,14.097,-9,37,WSPR\n"
      // Left out: off the amateur bands, and both ends in one square.
      "2024-05-01 12:30,IO91wm,FN31pr,13.5,-9,37,WSPR\n"
      "2024-05-01 12:30,IO91wm,IO91aa,14.097,-9,37,WSPR\n");
  EXPECT_EQ(score.spotsOutsideBands, 1);
  EXPECT_EQ(score.spotsInOneSquare, 1);
  ASSERT_EQ(score.groups.size(), 6u);
  // In the order of date, hour, band (40 m before 20 m), squares and mode.
  EXPECT_EQ(api::AmateurBands()[score.groups[0].band].name, "40M");
  EXPECT_EQ(score.groups[1].mode, "ft8");
  const ScoredGroup& g = score.groups[2];
  EXPECT_EQ(g.hourUtc, 12);
  EXPECT_EQ(api::AmateurBands()[g.band].name, "20M");
  EXPECT_EQ(g.transmitterSquare, "IO91");
  EXPECT_EQ(g.receiverSquare, "FN31");
  EXPECT_EQ(g.mode, "wspr");
  EXPECT_EQ(g.spots, 4);
  EXPECT_FLOAT_EQ(g.observedSnrDb, -12.5f);
  EXPECT_FLOAT_EQ(g.frequencyMhz, 14.097f);
  ASSERT_TRUE(g.powerDbm.has_value());
  EXPECT_FLOAT_EQ(*g.powerDbm, 37.0f);
  EXPECT_FLOAT_EQ(g.powerKw, 0.0050118723f);
  EXPECT_EQ(score.groups[3].receiverSquare, "FN32");
  EXPECT_EQ(score.groups[4].hourUtc, 13);
  EXPECT_EQ(score.groups[5].date.day, 2);
}

// Each group is the library's one-hour best-mode prediction between the centres of its squares at its frequency
// with its power, read as its mode, whatever the number of threads.
TEST(SpotScore, EveryGroupIsTheLibrarysPredictionOfItsHour) {
  std::string rows;
  const char* receivers[] = {"FN31", "JO62", "QF56", "PM95", "GG66", "KP20", "EM10", "OH20"};
  for (int hour = 0; hour < 24; hour += 3) {
    for (const char* rx : receivers) {
      rows += "2024-05-01 " + std::string(hour < 10 ? "0" : "") + std::to_string(hour) + ":30,IO91wm," + rx +
              ",14.0971,-15,37,WSPR\n";
    }
  }
  const SpotScore one = Score(rows, 1);
  const SpotScore four = Score(rows, 4);
  ASSERT_EQ(one.groups.size(), 64u);
  ASSERT_EQ(four.groups.size(), one.groups.size());
  int open = 0;
  for (std::size_t i = 0; i < one.groups.size(); ++i) {
    const ScoredGroup& g = one.groups[i];
    SCOPED_TRACE(g.receiverSquare + " " + std::to_string(g.hourUtc));
    api::PathRequest path;
    path.transmitter = api::PlaceOfLocator("IO91");
    path.receiver = api::PlaceOfLocator(g.receiverSquare);
    path.date = {2024, 5, 1};
    path.solar = api::SolarActivity::FromSunspotNumber(100.0f);
    api::PredictionRequest request = api::DefaultPredictionRequest(14.097f);
    request.station.powerKw = hopwise::spots::KwOfDbm(37.0f);
    request.startHourUtc = request.endHourUtc = static_cast<float>(g.hourUtc);
    request.readability = api::ReadabilityRequest{"wspr", std::nullopt, api::NoiseEnvironment::kResidential};
    const api::PredictionRow row = api::Predict(api::SetUpPath(path), request).rows.at(0);
    ASSERT_TRUE(row.readability.has_value());
    EXPECT_EQ(g.readablePercent, row.readability->readablePercent);
    EXPECT_EQ(g.predictedSnrDb.has_value(), row.readability->hasSignal);
    if (row.readability->hasSignal && g.predictedSnrDb) {
      EXPECT_EQ(*g.predictedSnrDb, row.readability->snrDb);
    }
    EXPECT_EQ(g.predicted.mode, row.mode);
    EXPECT_EQ(g.predicted.daysPercent, row.daysPercent);
    EXPECT_EQ(g.predicted.signalDb, row.signalDb);
    EXPECT_EQ(g.open, row.showsValues && row.daysPercent > 0);
    EXPECT_EQ(four.groups[i].predicted.mode, g.predicted.mode);
    EXPECT_EQ(four.groups[i].predicted.signalDb, g.predicted.signalDb);
    EXPECT_EQ(four.groups[i].distanceKm, g.distanceKm);
    open += g.open ? 1 : 0;
  }
  EXPECT_EQ(one.summary.pathHours, 64);
  EXPECT_EQ(one.summary.open, open);
  ASSERT_EQ(one.summary.byBand.size(), 1u);
  EXPECT_EQ(one.summary.byBand[0].name, "20M");
  EXPECT_EQ(one.summary.byBand[0].pathHours, 64);
  std::int64_t byDistance = 0;
  for (const auto& c : one.summary.byDistance) byDistance += c.pathHours;
  EXPECT_EQ(byDistance, 64);
}

TEST(SpotScore, MedianOfCountedValues) {
  const struct {
    std::vector<int> values;
    double median;
  } cases[] = {{{5}, 5.0}, {{1, 9}, 5.0}, {{3, 1, 2}, 2.0}, {{-4, -4, -4, 10}, -4.0}, {{-3, 7, 7, -3}, 2.0}};
  for (const auto& c : cases) {
    hopwise::spots::SpotGroups::Counts counts;
    for (const int v : c.values) counts.Add(v);
    EXPECT_EQ(counts.Median(), c.median);
  }
}

TEST(SpotScore, BandsAndDistanceClassesAtTheirEdges) {
  using hopwise::spots::AmateurBandOf;
  using hopwise::spots::DistanceClassOf;
  EXPECT_FALSE(AmateurBandOf(1.79f).has_value());
  EXPECT_EQ(AmateurBandOf(1.8f), 0u);
  EXPECT_EQ(AmateurBandOf(5.2872f), 2u);
  EXPECT_EQ(AmateurBandOf(29.7f), 9u);
  EXPECT_FALSE(AmateurBandOf(50.293f).has_value());
  EXPECT_EQ(DistanceClassOf(999.9f), 0u);
  EXPECT_EQ(DistanceClassOf(1000.0f), 1u);
  EXPECT_EQ(DistanceClassOf(7999.0f), 2u);
  EXPECT_EQ(DistanceClassOf(8000.0f), 3u);
}

}  // namespace

namespace {

TEST(SpotScore, LogModesAsTheNoiseModelNamesThem) {
  using hopwise::spots::OperatingModeOf;
  const struct {
    const char* logMode;
    std::optional<std::string> mode;
  } cases[] = {{"WSPR", "wspr"},   {"wspr-2", "wspr"}, {"WSPR2", "wspr"},     {"FT8", "ft8"},    {"ft4", "ft4"},
               {"PSK31", "psk31"}, {"USB", "ssb"},     {"JS8", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(OperatingModeOf(c.logMode), c.mode) << c.logMode;
}

// A group of a mode the noise model knows gets its predicted SNR against the observed one; one of a mode it does
// not know keeps the signal only, unless the log names no mode and one is given.
TEST(SpotScore, PredictedSnrOnlyWithAModeTheNoiseModelKnows) {
  std::istringstream in(
      "time,txgrid,rxgrid,freq,snr,pwr,mode\n"
      "2024-05-01 13:00,IO91wm,JO62,7.0401,-15,37,WSPR\n"
      "2024-05-01 13:00,IO91wm,JO62,7.0401,-15,37,JS8\n"
      "2024-05-01 13:00,IO91wm,JO62,7.0401,-15,37,\n");
  ScoringSettings settings;
  settings.threadCount = 1;
  settings.mode = "ft8";
  const SpotScore score = ScoreSpotLog(in, "log", settings);
  ASSERT_EQ(score.groups.size(), 3u);  // "", "js8", "wspr"
  const ScoredGroup& none = score.groups[0];
  const ScoredGroup& js8 = score.groups[1];
  const ScoredGroup& wspr = score.groups[2];
  ASSERT_TRUE(wspr.predicted.readability.has_value());
  ASSERT_TRUE(wspr.predictedSnrDb.has_value());
  EXPECT_FLOAT_EQ(*wspr.differenceDb, *wspr.predictedSnrDb + 15.0f);
  EXPECT_FALSE(js8.predictedSnrDb.has_value());
  EXPECT_FALSE(js8.differenceDb.has_value());
  ASSERT_TRUE(none.predicted.readability.has_value());
  EXPECT_EQ(none.predicted.readability->requiredSnrDb, api::OperatingModeNamed("ft8")->requiredSnrDb);
  EXPECT_TRUE(score.summary.difference.has_value());
  EXPECT_EQ(score.summary.difference->count, 2);
}

}  // namespace
