// One hourly LUF/MUF table of a two-hop path (Victoria to London, June, sunspot number 150): 24 hours of F2 MUFs
// at the hop midpoints and E MUFs at the quarter-hop points, model work only.
#include <benchmark/benchmark.h>

#include "geo/great_circle.h"
#include "geo/hop_plan.h"
#include "report/muf_tables.h"

namespace {

hopwise::MufPathInputs VictoriaToLondon() {
  const hopwise::GeoPoint transmitter{48.4f, 123.3f};
  const hopwise::GeoPoint receiver{51.5f, 0.6f};
  const float fractionalMonth = 6.0f + 21.0f / 31.0f;
  const float sunspotNumber = 150.0f;
  hopwise::MufPathInputs in;
  in.transmitter = transmitter;
  in.path = hopwise::PlanPathHops(hopwise::PathGeometryBetween(transmitter, receiver, hopwise::PathDirection::kShort),
                                  hopwise::PathDirection::kShort, sunspotNumber, fractionalMonth);
  in.fractionalMonth = fractionalMonth;
  in.sunspotNumber = sunspotNumber;
  return in;
}

void BM_HourlyMufTable(benchmark::State& state) {
  const hopwise::MufPathInputs in = VictoriaToLondon();
  for (auto _ : state) {
    hopwise::HourlyMufTable table = hopwise::ComputeHourlyMufTable(in);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_HourlyMufTable);

}  // namespace
