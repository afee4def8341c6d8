#include "raytrace/shared_layers.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geo/great_circle.h"
#include "geo/hop_plan.h"
#include "iono/ground_map.h"
#include "iono/signal_budget.h"
#include "raytrace/ray_prediction.h"

namespace hopwise {
namespace {

bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

void ExpectSameE(const ELayerResult& got, const ELayerResult& expected) {
  EXPECT_TRUE(Same(got.foEMhz, expected.foEMhz));
  EXPECT_TRUE(Same(got.eMufMhz, expected.eMufMhz));
  EXPECT_TRUE(Same(got.ratio, expected.ratio));
  EXPECT_TRUE(Same(got.zenithDeg, expected.zenithDeg));
}

void ExpectSameF2(const F2Result& got, const F2Result& expected) {
  const float gotFields[] = {got.localTimeH, got.equatorDistanceDeg, got.sx,      got.wx,     got.ws,  got.f2HeightKm,
                             got.secant,     got.zenithDeg,          got.foF2Mhz, got.mufMhz, got.days};
  const float expectedFields[] = {expected.localTimeH, expected.equatorDistanceDeg,
                                  expected.sx,         expected.wx,
                                  expected.ws,         expected.f2HeightKm,
                                  expected.secant,     expected.zenithDeg,
                                  expected.foF2Mhz,    expected.mufMhz,
                                  expected.days};
  for (std::size_t i = 0; i < std::size(gotFields); ++i) EXPECT_TRUE(Same(gotFields[i], expectedFields[i])) << i;
}

// The same questions asked of the model functions, of the layer models a run uses (which keep the last secants,
// declination, date terms and point latitude) and of one shared set, several times over and in a changing order
// (frequencies, elevations, paths, declinations and dates mixed, so that later questions find earlier answers, and
// a point asked about that was not the last one placed, or a point placed and asked about in one call), give the same
// answers bit for bit, and the hour the E layer raises comes back raised from both sets too.
TEST(SharedLayersTest, AnswersBitForBitWhatThePlainModelsGive) {
  struct Path {
    GeoPoint start;
    float bearingDeg;
  };
  const Path paths[] = {{{48.4f, 123.3f}, 31.5f}, {{-33.9f, -151.2f}, 250.0f}, {{90.0f, 0.0f}, 180.0f}};
  const float arcs[] = {0.0f, 4.1f, 8.2f, 12.3f, 190.0f};
  const float hours[] = {-3.0f, 0.0f, 7.5f, 23.0f};
  const float elevations[] = {1.0f, 12.5f, 89.0f};
  const float frequencies[] = {1.85f, 14.2f, 28.5f, 0.0f};
  const float sunspotNumbers[] = {10.0f, 150.0f};

  LayerModels run;
  SharedLayers shared;
  for (int pass = 0; pass < 2; ++pass) {
    for (const float frequency : frequencies) {
      for (const Path& path : paths) {
        for (const float arc : arcs) {
          const GeoPoint expectedPoint = PointAlongPath(arc, path.bearingDeg, path.start);
          for (LayerModels* layers : {static_cast<LayerModels*>(&run), static_cast<LayerModels*>(&shared)}) {
            const GeoPoint point = layers->PointAt(path.start, path.bearingDeg, arc);
            ASSERT_TRUE(Same(point.latitudeDeg, expectedPoint.latitudeDeg));
            ASSERT_TRUE(Same(point.longitudeDeg, expectedPoint.longitudeDeg));
          }
          // The point placed last, and one beside it that was not placed.
          const GeoPoint besidePoint{
              expectedPoint.latitudeDeg > 0.0f ? expectedPoint.latitudeDeg - 0.5f : expectedPoint.latitudeDeg + 0.5f,
              expectedPoint.longitudeDeg};
          for (const GeoPoint point : {expectedPoint, besidePoint}) {
            for (const float hour : hours) {
              for (const float elevation : elevations) {
                for (const float ssn : sunspotNumbers) {
                  SCOPED_TRACE(testing::Message() << "f " << frequency << " arc " << arc << " hour " << hour
                                                  << " elevation " << elevation << " ssn " << ssn);
                  const float declinationDeg = hour < 5.0f ? -21.0f : 15.5f;
                  float expectedHour = hour;
                  const ELayerResult expectedE =
                      ELayerAtPoint(expectedHour, point, declinationDeg, ssn, elevation, frequency);
                  F2Inputs in;
                  in.point = point;
                  in.hourUtc = hour;
                  in.fractionalMonth = ssn < 100.0f ? 12.0f + 21.0f / 31.0f : 4.0f + 2.0f / 31.0f;
                  in.sunspotNumber = ssn;
                  in.elevationDeg = elevation;
                  in.frequencyMhz = frequency;
                  in.pathDistanceKm = 7700.0f;
                  in.minFHops = pass == 0 ? 2.0f : 3.0f;
                  in.f2HeightBaseKm = 275.0f + ssn / 2.0f;
                  in.declinationDeg = declinationDeg;
                  const F2Result expectedF2 = F2AtControlPoint(in);
                  for (LayerModels* layers : {static_cast<LayerModels*>(&run), static_cast<LayerModels*>(&shared)}) {
                    float gotHour = hour;
                    ExpectSameE(layers->ELayer(gotHour, point, declinationDeg, ssn, elevation, frequency), expectedE);
                    EXPECT_TRUE(Same(gotHour, expectedHour));
                    EXPECT_TRUE(Same(layers->ESecantAt(elevation), ESecant(elevation)));
                    ExpectSameF2(layers->F2Layer(in), expectedF2);
                    if (!Same(point.latitudeDeg, expectedPoint.latitudeDeg)) continue;
                    // Placed and asked about in one call, as the tracer asks.
                    const std::array<float, LayerModels::kPointsAhead> ahead{arc, arc + 1.0f, arc + 2.0f};
                    GeoPoint placed{};
                    float aheadHour = hour;
                    ExpectSameE(layers->ELayerAhead(path.start, path.bearingDeg, ahead,
                                                    LayerModels::LayerAt(0) | LayerModels::LayerAt(2), placed,
                                                    aheadHour, declinationDeg, ssn, elevation, frequency),
                                expectedE);
                    EXPECT_TRUE(Same(aheadHour, expectedHour));
                    EXPECT_TRUE(Same(placed.latitudeDeg, point.latitudeDeg));
                    EXPECT_TRUE(Same(placed.longitudeDeg, point.longitudeDeg));
                    F2Inputs aheadIn = in;
                    aheadIn.point = GeoPoint{};
                    ExpectSameF2(
                        layers->F2LayerAhead(path.start, path.bearingDeg, ahead, LayerModels::LayerAt(1), aheadIn),
                        expectedF2);
                    EXPECT_TRUE(Same(aheadIn.point.latitudeDeg, point.latitudeDeg));
                    EXPECT_TRUE(Same(aheadIn.point.longitudeDeg, point.longitudeDeg));
                  }
                  if (::testing::Test::HasFailure()) return;
                }
              }
            }
          }
        }
      }
    }
  }
}

// The run's layer models and the shared ones keep the points of the current walk by arc (the run's also those worked
// out ahead): more arcs than the run's keep at once (and than the shared ones index at first), asked again in another
// order and after another walk, give PointAlongPath's points bit for bit, and the E layer at a point handed out
// again works with that point's own latitude.
TEST(SharedLayersTest, KeptPointsAreThePointsOfTheWalkAskedFor) {
  const GeoPoint starts[] = {{48.4f, 123.3f}, {-33.9f, -151.2f}};
  const float bearingsDeg[] = {31.5f, 250.0f};
  std::vector<float> arcs;
  for (int k = 1; k <= 300; ++k) arcs.push_back(0.37f * static_cast<float>(k));
  LayerModels plainRun;
  SharedLayers sharedRun;
  for (LayerModels* layers : {&plainRun, static_cast<LayerModels*>(&sharedRun)}) {
    LayerModels& run = *layers;
    for (int pass = 0; pass < 3; ++pass) {
      for (int w = 0; w < 2; ++w) {
        for (std::size_t n = 0; n < arcs.size(); ++n) {
          // Forwards, backwards, and every seventh arc in a stride.
          const std::size_t k = pass == 0 ? n : pass == 1 ? arcs.size() - 1 - n : (7 * n) % arcs.size();
          SCOPED_TRACE(testing::Message() << "pass " << pass << " walk " << w << " arc " << arcs[k]);
          const GeoPoint expected = PointAlongPath(arcs[k], bearingsDeg[w], starts[w]);
          // Every other point asked with those that follow it in the list (every second one), which are then worked
          // out alongside.
          std::array<float, LayerModels::kPointsAhead> ahead{};
          for (std::size_t i = 0; i < ahead.size(); ++i) ahead[i] = arcs[(k + 2 * i) % arcs.size()];
          const GeoPoint got = n % 2 == 0 ? run.PointAt(starts[w], bearingsDeg[w], arcs[k])
                                          : run.PointAndNextAt(starts[w], bearingsDeg[w], ahead,
                                                               LayerModels::LayerAt(0) | LayerModels::LayerAt(2));
          ASSERT_TRUE(Same(got.latitudeDeg, expected.latitudeDeg));
          ASSERT_TRUE(Same(got.longitudeDeg, expected.longitudeDeg));
          if (k % 37 == 0) {
            float expectedHour = 7.5f;
            float gotHour = 7.5f;
            ExpectSameE(run.ELayer(gotHour, got, 15.5f, 100.0f, 12.5f, 14.2f),
                        ELayerAtPoint(expectedHour, expected, 15.5f, 100.0f, 12.5f, 14.2f));
          }
        }
      }
    }
  }
}

float Up(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }
float Down(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }

// The budgets, elevations, F2 MUFs and ground losses a chart keeps are those of the plain functions: an input one ulp
// away from one kept (on both sides of the low-frequency, low-angle and steep-ground limits, where one ulp may change
// the figure), -0 beside +0, and a not-a-number are each worked out for themselves, before and after the figure kept.
TEST(SharedLayersTest, KeptFiguresAreThoseOfTheirOwnInputs) {
  SharedLayers shared;
  using Budget = LayerModels::BudgetInputs;
  const Budget base{1, 0, 1, 2, 312.5f, 7700.0f, 4.5f, 2.0f, 10.0f};
  std::vector<Budget> budgets{base};
  for (int field = 0; field < 9; ++field) {
    for (const bool up : {true, false}) {
      Budget b = base;
      int* const counts[] = {&b.fHops, &b.eHops, &b.rHops, &b.candidateHops};
      float* const figures[] = {&b.reflectionHeightKm, &b.distanceKm, &b.elevationDeg, &b.frequencyMhz, &b.txPowerDb};
      if (field < 4) {
        *counts[field] += up ? 1 : -1;
      } else {
        float& x = *figures[field - 4];
        x = up ? Up(x) : Down(x);
      }
      budgets.push_back(b);
    }
  }
  Budget nanFrequency = base;
  nanFrequency.frequencyMhz = std::numeric_limits<float>::quiet_NaN();
  budgets.push_back(nanFrequency);
  // Below 2 MHz the loss grows with the hops: one ulp lower is another budget.
  const auto plainBudget = [](const Budget& b) {
    return PathBudget(b.fHops, b.eHops, b.rHops, b.candidateHops, b.reflectionHeightKm, b.distanceKm, b.elevationDeg,
                      b.frequencyMhz, b.txPowerDb)
        .budgetDb;
  };
  Budget lowFrequency = base;
  lowFrequency.frequencyMhz = Down(2.0f);
  ASSERT_FALSE(Same(plainBudget(lowFrequency), plainBudget(base)));
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < budgets.size(); ++i) {
      // Every variant straight after the figure it is one step from, the base.
      for (const Budget& b : {budgets[i], base}) {
        SCOPED_TRACE(testing::Message() << "pass " << pass << " budget " << i);
        EXPECT_TRUE(Same(shared.PathBudgetDb(b), plainBudget(b)));
      }
    }
  }

  const float ratio = kEarthRadiusKm / (312.5f + kEarthRadiusKm);
  const float halfArcs[] = {0.0f, -0.0f, 3.2f, Up(3.2f), Down(3.2f), std::numeric_limits<float>::quiet_NaN()};
  for (int pass = 0; pass < 2; ++pass) {
    for (const float halfArc : halfArcs) {
      for (const float r : {ratio, Up(ratio), Down(ratio), 1.0f}) {
        SCOPED_TRACE(testing::Message() << "half arc " << halfArc << " ratio " << r);
        EXPECT_TRUE(Same(shared.HopElevationDeg(halfArc, r), HopElevationAngle(halfArc, r)));
      }
    }
  }

  // The F2 layer of a point and hour with the secant and MUF of one mode kept, asked again with the elevation, the
  // minimum F hops, the path length or the frequency one ulp away or half as much again, and at 1.5 MHz.
  {
    const GeoPoint point = shared.PointAt({48.4f, 123.3f}, 31.5f, 21.0f);
    F2Inputs f2Base;
    f2Base.point = point;
    f2Base.hourUtc = 14.0f;
    f2Base.fractionalMonth = 6.0f + 21.0f / 31.0f;
    f2Base.sunspotNumber = 80.0f;
    f2Base.elevationDeg = 8.25f;
    f2Base.frequencyMhz = 14.2f;
    f2Base.pathDistanceKm = 7700.0f;
    f2Base.minFHops = 2.0f;
    f2Base.f2HeightBaseKm = 315.0f;
    f2Base.declinationDeg = 23.4f;
    std::vector<F2Inputs> asked{f2Base};
    for (float F2Inputs::*field :
         {&F2Inputs::elevationDeg, &F2Inputs::minFHops, &F2Inputs::pathDistanceKm, &F2Inputs::frequencyMhz}) {
      for (const bool up : {true, false}) {
        F2Inputs in = f2Base;
        in.*field = up ? Up(in.*field) : Down(in.*field);
        asked.push_back(in);
      }
    }
    // And each far from the kept one, where a figure kept for another mode would show.
    for (float F2Inputs::*field :
         {&F2Inputs::elevationDeg, &F2Inputs::minFHops, &F2Inputs::pathDistanceKm, &F2Inputs::frequencyMhz}) {
      F2Inputs in = f2Base;
      in.*field = 1.5f * in.*field;
      asked.push_back(in);
    }
    F2Inputs low = f2Base;
    low.frequencyMhz = 1.5f;
    asked.push_back(low);
    for (std::size_t i = 0; i < asked.size(); ++i) {
      for (const F2Inputs& in : {asked[i], f2Base}) {
        SCOPED_TRACE(testing::Message() << "F2 question " << i);
        ExpectSameF2(shared.F2Layer(in), F2AtControlPoint(in));
      }
    }
  }

  // Ground points over sea, land and polar ice, with the elevations either side of the steep limits.
  const GroundMap map = BuiltInGroundMap();
  const float elevations[] = {5.0f, 17.0f, Up(17.0f), 30.0f, Down(30.0f), 30.0f};
  struct Walk {
    GeoPoint start;
    float bearingDeg;
  };
  for (const Walk walk : {Walk{{48.4f, 123.3f}, 31.5f}, Walk{{90.0f, 0.0f}, 180.0f}}) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 0; k < 40; ++k) {
        const GeoPoint point = shared.PointAt(walk.start, walk.bearingDeg, 4.5f * static_cast<float>(k));
        const GeoPoint beside{point.latitudeDeg, point.longitudeDeg + 10.0f};
        for (const GeoPoint at : {point, beside}) {
          for (const float elevation : elevations) {
            SCOPED_TRACE(testing::Message() << at.latitudeDeg << " " << at.longitudeDeg << " at " << elevation);
            EXPECT_TRUE(Same(shared.GroundLossDb(map, at, elevation),
                             GroundReflectionLoss(map, at.latitudeDeg, at.longitudeDeg, elevation)));
          }
        }
      }
    }
  }
}

// Whole runs: a day of hourly steps on short, medium and long paths, on the bands from 160 to 10 m, best mode and
// all modes, every run sharing one set of layers, give the rows the plain models give, bit for bit; so do runs that
// follow with another transmitter power, and with an F2 height base one ulp higher, on a path whose figures are kept.
TEST(SharedLayersTest, RunsGiveTheRowsOfThePlainModels) {
  const GeoPoint transmitter{48.2f, 123.3f};
  const GeoPoint receivers[] = {{37.8f, 122.4f}, {51.5f, 0.1f}, {-33.9f, -151.2f}};
  const float frequencies[] = {1.85f, 3.6f, 7.1f, 14.2f, 21.2f, 28.5f};
  enum class Variant { kAsPlanned, kPower, kHeightBase };
  struct Run {
    GeoPoint receiver;
    float frequencyMhz;
    bool bestModeOnly;
    Variant variant;
  };
  std::vector<Run> runs;
  for (const GeoPoint receiver : receivers) {
    for (const float frequency : frequencies) {
      for (const bool bestModeOnly : {true, false})
        runs.push_back({receiver, frequency, bestModeOnly, Variant::kAsPlanned});
    }
  }
  for (const Variant variant : {Variant::kPower, Variant::kHeightBase}) {
    for (const float frequency : {1.85f, 14.2f}) runs.push_back({receivers[1], frequency, false, variant});
  }
  SharedLayers shared;
  int rows = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(testing::Message() << run.receiver.latitudeDeg << " " << run.frequencyMhz << " MHz best "
                                    << run.bestModeOnly << " variant " << static_cast<int>(run.variant));
    RayPredictionInputs in;
    in.solar.sunspotNumber = 105.0f;
    in.month = 12;
    in.fractionalMonth = 12.0f + 21.0f / 31.0f;
    in.path = PlanPathHops(PathGeometryBetween(transmitter, run.receiver, PathDirection::kShort), PathDirection::kShort,
                           in.solar.sunspotNumber, in.fractionalMonth);
    if (run.variant == Variant::kHeightBase) in.path.f2HeightBaseKm = Up(in.path.f2HeightBaseKm);
    in.transmitter = transmitter;
    in.groundMap = BuiltInGroundMap();
    in.station = StationSetup{run.frequencyMhz,
                              Polarisation::kHorizontal,
                              20.0f,
                              8.0f,
                              1.0f,
                              0.0f,
                              Polarisation::kHorizontal,
                              20.0f,
                              6.0f,
                              "",
                              ""};
    if (run.variant == Variant::kPower) in.station.txPowerDb = 7.0f;
    in.run.startHourUtc = 0.0f;
    in.run.endHourUtc = 23.0f;
    in.run.stepHours = 1.0f;
    in.run.modes = run.bestModeOnly ? Modes::kBest : Modes::kAll;
    NullRayObserver nobody;
    RayEngineState plainEngine;
    RayEngineState sharedEngine;
    ResultStore plainRows;
    ResultStore sharedRows;
    LayerModels plain;
    const float plainHighest = RunRayPrediction(nobody, in, plainEngine, plainRows, plain);
    const float sharedHighest = RunRayPrediction(nobody, in, sharedEngine, sharedRows, shared);
    EXPECT_TRUE(Same(sharedHighest, plainHighest));
    ASSERT_EQ(sharedRows.rows.size(), plainRows.rows.size());
    for (std::size_t i = 0; i < plainRows.rows.size(); ++i) {
      const ModeResult& got = sharedRows.rows[i].result;
      const ModeResult& expected = plainRows.rows[i].result;
      EXPECT_EQ(got.modeLabel, expected.modeLabel) << i;
      for (const auto field : {&ModeResult::timeUtc, &ModeResult::elevationDeg, &ModeResult::txEndAngleDeg,
                               &ModeResult::rxEndAngleDeg, &ModeResult::days, &ModeResult::signalDb}) {
        EXPECT_TRUE(Same(got.*field, expected.*field)) << "row " << i;
      }
    }
    if (run.variant == Variant::kAsPlanned) rows += static_cast<int>(plainRows.rows.size());
  }
  EXPECT_GT(rows, 24 * 3 * 6 * 2);  // the all-modes runs record more than one row a step
}

}  // namespace
}  // namespace hopwise
