// Readability through the library: the rows of a prediction, the cells of a band chart and of a coverage map carry
// the noise, SNR and readable % days of their signal, without changing anything else; bad requests are refused
// naming their field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "hopwise/coverage.h"
#include "hopwise/hopwise.h"

namespace hopwise::api {
namespace {

// Longitudes in a Place count west as positive: London at 0.1 W is 0.1 and Melbourne at 145 E is
// -145.
PathRequest LondonMelbourne() {
  PathRequest request;
  request.transmitter = Place{"London", 51.5f, 0.1f};
  request.receiver = Place{"Melbourne", -37.8f, -145.0f};
  request.date = Date{2025, 3, 21};
  request.solar = SolarActivity::FromSunspotNumber(105.0f);
  return request;
}

// Floats are compared exactly, without a tolerance, because both sides must come out of the same
// calculation. EXPECT rather than ASSERT lets one run report each field that differs.
void ExpectSameReadability(const Readability& a, const Readability& b, const std::string& where) {
  EXPECT_EQ(a.hasSignal, b.hasSignal) << where;
  EXPECT_EQ(a.noiseDbw, b.noiseDbw) << where;
  EXPECT_EQ(a.snrDb, b.snrDb) << where;
  EXPECT_EQ(a.snrDbHz, b.snrDbHz) << where;
  EXPECT_EQ(a.requiredSnrDb, b.requiredSnrDb) << where;
  EXPECT_EQ(a.readablePercent, b.readablePercent) << where;
}

TEST(Readability, RowsKeepTheirPredictionAndAddItsReadability) {
  // All four predictions share this path, so whatever differs between them comes from the
  // readability request alone.
  const Path path = SetUpPath(LondonMelbourne());
  PredictionRequest plain = DefaultPredictionRequest(14.2f);
  const Prediction without = Predict(path, plain);
  PredictionRequest ft8 = plain;
  // With no figure of its own the request takes the mode's required SNR, which the loop below
  // expects to be -21 dB for ft8.
  ft8.readability = ReadabilityRequest{"ft8", std::nullopt, NoiseEnvironment::kResidential};
  PredictionRequest ssb = plain;
  ssb.readability = ReadabilityRequest{"ssb", std::nullopt, NoiseEnvironment::kResidential};
  PredictionRequest cityFt8 = ft8;
  cityFt8.readability->noise = NoiseEnvironment::kCity;
  const Prediction weak = Predict(path, ft8);
  const Prediction voice = Predict(path, ssb);
  const Prediction city = Predict(path, cityFt8);
  // The loop indexes weak.rows by the row count of the plain prediction, so a mismatch has to stop
  // the test here.
  ASSERT_EQ(weak.rows.size(), without.rows.size());
  int readable = 0;
  for (std::size_t i = 0; i < without.rows.size(); ++i) {
    const std::string where = "row " + std::to_string(i);
    const PredictionRow& row = weak.rows[i];
    // Readability stays empty unless the request asks for it.
    EXPECT_FALSE(without.rows[i].readability.has_value()) << where;
    EXPECT_EQ(row.mode, without.rows[i].mode) << where;
    EXPECT_EQ(row.days, without.rows[i].days) << where;
    EXPECT_EQ(row.signalDb, without.rows[i].signalDb) << where;
    ASSERT_TRUE(row.readability.has_value()) << where;
    const Readability& r = *row.readability;
    EXPECT_EQ(r.requiredSnrDb, -21.0f) << where;
    EXPECT_TRUE(std::isfinite(r.noiseDbw)) << where;
    // A row without a signal still has a finite noise figure; only hasSignal tells whether the SNR
    // fields may be compared.
    EXPECT_EQ(r.hasSignal, row.showsValues) << where;
    EXPECT_GE(r.readablePercent, 0.0f) << where;
    // A mode can be read only on days when it is open, so its days percentage is the ceiling. The
    // 1e-4 allows for float rounding.
    EXPECT_LE(r.readablePercent, static_cast<float>(row.daysPercent) + 1e-4f) << where;
    if (r.hasSignal) {
      // The two ratios differ only in bandwidth: 10 log10(2500) = 33.979 dB between 1 Hz and 2500
      // Hz. An SNR of -21 dB is therefore 12.979 dB-Hz.
      EXPECT_NEAR(r.snrDbHz - r.snrDb, 33.979f, 0.001f) << where;
    } else {
      EXPECT_EQ(r.readablePercent, 0.0f) << where;
    }
    // A mode needing 31 dB more reads on no more days; city noise is louder than residential.
    EXPECT_LE(voice.rows[i].readability->readablePercent, r.readablePercent) << where;
    EXPECT_GT(city.rows[i].readability->noiseDbw, r.noiseDbw) << where;
    readable += r.readablePercent > 0.0f ? 1 : 0;
  }
  // Rows that were all unreadable would pass the upper bounds above, so at least four must be
  // readable on some days.
  EXPECT_GT(readable, 3);
}

// The chart and the map are each checked against separate one-hour predictions with the same
// readability request, so a cell that lost or altered the request on its way would differ.
TEST(Readability, BandAndMapCellsCarryTheReadabilityOfTheirPredictionRow) {
  const PathRequest ends = LondonMelbourne();
  const Path path = SetUpPath(ends);
  const ReadabilityRequest asked{"cw", std::nullopt, NoiseEnvironment::kRural};
  BandChartRequest chart = DefaultBandChartRequest();
  chart.hoursUtc = HoursFromTo(6, 9);
  chart.readability = asked;
  const BandChart bands = ComputeBandChart(path, chart, 2);
  for (std::size_t band = 0; band < kBandCount; ++band) {
    for (std::size_t c = 0; c < bands.hoursUtc.size(); ++c) {
      PredictionRequest hour = DefaultPredictionRequest(AmateurBands()[band].frequencyMhz);
      // Equal start and end hours limit the prediction to a single hour, which makes rows.front()
      // the row to compare with the cell.
      hour.startHourUtc = hour.endHourUtc = static_cast<float>(bands.hoursUtc[c]);
      hour.readability = asked;
      const Prediction alone = Predict(path, hour);
      // Calling front() on an empty vector is undefined, hence ASSERT before the comparison.
      ASSERT_FALSE(alone.rows.empty());
      ASSERT_TRUE(bands.Cell(band, c).readability.has_value());
      ExpectSameReadability(*bands.Cell(band, c).readability, *alone.rows.front().readability,
                            std::string(AmateurBands()[band].name) + " at " + std::to_string(bands.hoursUtc[c]));
    }
  }

  CoverageRequest coverage;
  coverage.transmitter = ends.transmitter;
  coverage.date = ends.date;
  coverage.solar = ends.solar;
  // The station is the default one for 14.2 MHz, to match DefaultPredictionRequest(14.2f) below;
  // any other would change signal and SNR.
  coverage.station = DefaultStation(14.2f);
  coverage.hoursUtc = {8};
  // Every cell costs a path and a prediction of its own below, so the grid is coarse.
  coverage.gridStepDeg = 30.0;
  coverage.readability = asked;
  const CoverageMap map = ComputeCoverageMap(coverage, 2);
  for (std::size_t i = 0; i < map.grid.CellCount(); ++i) {
    const GridPoint rx = map.grid.CellCentre(i);
    // The path ends at the cell's centre and takes its direction from the coverage request, so
    // both calculations go the same way round the globe.
    const Path toCell = SetUpPath(PathRequest{coverage.transmitter, Place{"RX", rx.latitudeDeg, rx.longitudeDeg},
                                              coverage.date, coverage.direction, coverage.solar});
    PredictionRequest hour = DefaultPredictionRequest(14.2f);
    hour.startHourUtc = hour.endHourUtc = 8.0f;
    hour.readability = asked;
    const Prediction alone = Predict(toCell, hour);
    ASSERT_TRUE(map.hours[0].cells[i].readability.has_value());
    ExpectSameReadability(*map.hours[0].cells[i].readability, *alone.rows.front().readability,
                          "cell " + std::to_string(i));
  }
}

TEST(Readability, RefusesWhatItCannotReadNamingTheField) {
  const Path path = SetUpPath(LondonMelbourne());
  struct Case {
    ReadabilityRequest request;
    const char* field;
  };
  // The figures 60.5 and -50.5 lie half a decibel outside the accepted range of -50 to 60. NaN
  // compares false with both limits, so a plain "below or above" test would let it through. The
  // noise value 7 names no environment.
  const Case cases[] = {
      {{"ft9", std::nullopt, NoiseEnvironment::kResidential}, "mode"},
      {{"", std::nullopt, NoiseEnvironment::kResidential}, "mode"},
      {{"ft8", 60.5f, NoiseEnvironment::kResidential}, "required-snr"},
      {{"", -50.5f, NoiseEnvironment::kResidential}, "required-snr"},
      {{"", NAN, NoiseEnvironment::kResidential}, "required-snr"},
      {{"ssb", 0.0f, static_cast<NoiseEnvironment>(7)}, "noise"},
  };
  for (const Case& c : cases) {
    PredictionRequest request = DefaultPredictionRequest(14.2f);
    request.readability = c.request;
    try {
      (void)Predict(path, request);
      // Reached only when Predict did not throw. ADD_FAILURE records the failure without throwing,
      // so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.field;
    } catch (const InvalidInput& error) {
      EXPECT_EQ(error.Field(), c.field);
    }
  }
  // A figure of one's own, within its range, needs no mode and overrides a mode's.
  EXPECT_EQ(RequiredSnrOf(ReadabilityRequest{"", -50.0f, NoiseEnvironment::kQuiet}), -50.0f);
  // The request's own 60 wins over the -21 of ft8, and both ends of the range are themselves
  // accepted.
  EXPECT_EQ(RequiredSnrOf(ReadabilityRequest{"ft8", 60.0f, NoiseEnvironment::kQuiet}), 60.0f);

  const Place melbourne = LondonMelbourne().receiver;
  // Each call has one bad argument: the hour, the frequency, the latitude, then a 30th of
  // February. Hour 24.0 itself is valid, as the next test uses it.
  EXPECT_THROW((void)NoiseAt(melbourne, Date{2025, 3, 21}, 24.5f, 14.2f), InvalidInput);
  EXPECT_THROW((void)NoiseAt(melbourne, Date{2025, 3, 21}, 12.0f, 0.0f), InvalidInput);
  EXPECT_THROW((void)NoiseAt(Place{"", 91.0f, 0.0f}, Date{2025, 3, 21}, 12.0f, 14.2f), InvalidInput);
  EXPECT_THROW((void)NoiseAt(melbourne, Date{2025, 2, 30}, 12.0f, 14.2f), InvalidInput);
}

TEST(Readability, NoiseAtAPlaceIsItsComponentsTogether) {
  for (const NoiseEnvironment environment :
       {NoiseEnvironment::kCity, NoiseEnvironment::kResidential, NoiseEnvironment::kRural, NoiseEnvironment::kQuiet}) {
    for (const float hour : {0.0f, 6.0f, 12.0f, 18.0f, 24.0f}) {
      const std::string where = std::string(NoiseEnvironmentName(environment)) + " " + std::to_string(hour);
      const ReceiverNoise noise = NoiseAt(Place{"", -1.3f, -36.8f}, Date{2025, 1, 15}, hour, 3.6f, environment);
      const float strongest = std::max({noise.atmospheric.medianDb, noise.manMade.medianDb, noise.galactic.medianDb});
      // A sum of powers is never below its strongest part (Kenya at 3.6 MHz around local noon, where weak but wildly
      // varying atmospheric noise once pulled the matched median 5 dB under rural man-made noise).
      EXPECT_GE(noise.total.medianDb, strongest) << where;
      // Three equal powers add up to 10 log10(3) = 4.77 dB above one of them. The further 3 dB is
      // leeway, since the median of a sum of varying powers can exceed the sum of their medians.
      EXPECT_LE(noise.total.medianDb, strongest + 10.0f * std::log10(3.0f) + 3.0f) << where;
      // Medians are in dB over thermal noise, -204 dBW in 1 Hz, and 33.979 dB widens that to 2500
      // Hz. A median of 50 dB gives 50 - 204 + 33.979 = -120.021 dBW.
      EXPECT_NEAR(noise.totalPowerDbw, noise.total.medianDb - 204.0f + 33.979f, 0.001f) << where;
    }
  }
}

}  // namespace
}  // namespace hopwise::api
