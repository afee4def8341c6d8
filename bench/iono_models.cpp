// Cost of the units of work a prediction repeats: one evaluation of the layer models at a control point, one
// point along the path (alone and on a path whose start trigonometry is kept), and one best-mode prediction of one
// hour (Victoria to London, 21 December 1990, sunspot number 105, 14.2 MHz), the cell of the band chart.

#include <benchmark/benchmark.h>

#include <sstream>

#include "dialogue/prediction_dialogues.h"
#include "console/scripted_backend.h"
#include "geo/great_circle.h"
#include "geo/hop_plan.h"
#include "geo/sun_position.h"
#include "iono/e_layer.h"
#include "iono/f2_layer.h"
#include "raytrace/ray_prediction.h"

namespace {

void BM_F2AtControlPoint(benchmark::State& state) {
  hopwise::F2Inputs in;
  in.point = {51.5f, 0.5f};
  in.fractionalMonth = 1.0f + 15.0f / 31.0f;
  in.sunspotNumber = 100.0f;
  in.elevationDeg = 10.0f;
  in.frequencyMhz = 14.0f;
  in.pathDistanceKm = 5000.0f;
  in.minFHops = 2.0f;
  in.f2HeightBaseKm = 325.0f;
  in.declinationDeg = -21.0f;
  float hour = 0.0f;
  for (auto _ : state) {
    in.hourUtc = hour;
    benchmark::DoNotOptimize(hopwise::F2AtControlPoint(in));
    hour = hour < 23.5f ? hour + 0.5f : 0.0f;  // walk through the day: terms switch on and off
  }
}
BENCHMARK(BM_F2AtControlPoint);

void BM_ELayerAtPoint(benchmark::State& state) {
  float hour = 0.0f;
  for (auto _ : state) {
    float h = hour;
    benchmark::DoNotOptimize(hopwise::ELayerAtPoint(h, {51.5f, 0.5f}, -21.0f, 100.0f, 10.0f, 14.0f));
    hour = hour < 23.5f ? hour + 0.5f : 0.0f;
  }
}
BENCHMARK(BM_ELayerAtPoint);

constexpr hopwise::GeoPoint kVictoria{48.4f, 123.3f};
constexpr hopwise::GeoPoint kLondon{51.5f, 0.1f};

void BM_PointAlongPath(benchmark::State& state) {
  float arc = 0.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hopwise::PointAlongPath(arc, 31.5f, kVictoria));
    arc = arc < 70.0f ? arc + 0.5f : 0.5f;
  }
}
BENCHMARK(BM_PointAlongPath);

void BM_GreatCircleWalkPoint(benchmark::State& state) {
  const hopwise::GreatCircleWalk walk(kVictoria, 31.5f);
  float arc = 0.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(walk.PointAt(arc));
    arc = arc < 70.0f ? arc + 0.5f : 0.5f;
  }
}
BENCHMARK(BM_GreatCircleWalkPoint);

// One hour, best mode only, as a cell of the band chart computes it.
void BM_BestModeOneHour(benchmark::State& state) {
  hopwise::RayPredictionInputs in;
  in.solar.sunspotNumber = 105.0f;
  in.month = 12;
  in.fractionalMonth = 12.0f + 21.0f / 31.0f;
  in.path = hopwise::PlanPathHops(hopwise::PathGeometryBetween(kVictoria, kLondon, hopwise::PathDirection::kShort),
                                  hopwise::PathDirection::kShort, in.solar.sunspotNumber, in.fractionalMonth);
  in.transmitter = kVictoria;
  in.groundMap = hopwise::BuiltInGroundMap();
  in.station = hopwise::DefaultStation(14.2f);
  in.run.stepHours = 1.0f;
  in.run.modes = hopwise::Modes::kBest;
  in.run.pauseWhenFull = false;
  // As a band-chart cell runs it: nobody watches.
  hopwise::NullRayObserver nobody;
  hopwise::RayEngineState engine;
  int hour = 0;
  for (auto _ : state) {
    in.run.startHourUtc = static_cast<float>(hour);
    in.run.endHourUtc = static_cast<float>(hour);
    hopwise::ClearDayWrapped(engine);
    hopwise::ResultStore store;
    benchmark::DoNotOptimize(hopwise::RunRayPrediction(nobody, in, engine, store));
    hour = (hour + 1) % 24;
  }
}
BENCHMARK(BM_BestModeOneHour);

}  // namespace
