// Cost of one evaluation of the layer models at a control point, the unit of work that the
// hop tracer, the zone method and the MUF tables repeat for every point and time step.

#include <benchmark/benchmark.h>

#include "iono/e_layer.h"
#include "iono/f2_layer.h"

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

}  // namespace
