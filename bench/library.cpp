// Cost of a 24-hour best-mode prediction through the public library: the path set up and 24 hourly steps on
// 14.2 MHz on 21 June 1990 at flux 150, on a short, a medium and a long path from 48.2 N 123.3 W, as
// bench_ray_prediction measures the engine alone. Also the setup of a path on its own (a coverage map sets up one
// per receiver).

#include <benchmark/benchmark.h>

#include <hopwise/hopwise.h>

namespace {

namespace hw = hopwise::api;

const hw::Place kTransmitter{"TX", 48.2f, 123.3f};
const hw::Place kReceivers[] = {
    {"RX", 37.8f, 122.4f},    // about 1200 km
    {"RX", 51.5f, 0.1f},      // about 7700 km
    {"RX", -33.9f, -151.2f},  // about 12500 km
};

hw::PathRequest Request(std::size_t receiver) {
  hw::PathRequest request;
  request.transmitter = kTransmitter;
  request.receiver = kReceivers[receiver];
  request.date = hw::Date{1990, 6, 21};
  request.solar = hw::SolarActivity::FromFlux(150.0f);
  return request;
}

// Argument: the receiver (0 short, 1 medium, 2 long).
void BM_LibraryBestModeDay(benchmark::State& state) {
  const hw::PathRequest request = Request(static_cast<std::size_t>(state.range(0)));
  const hw::PredictionRequest prediction = hw::DefaultPredictionRequest(14.2f);
  std::size_t rows = 0;
  for (auto _ : state) {
    const hw::Path path = hw::SetUpPath(request);
    const hw::Prediction result = hw::Predict(path, prediction);
    rows = result.rows.size();
    benchmark::DoNotOptimize(result.rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LibraryBestModeDay)->DenseRange(0, 2);

void BM_LibrarySetUpPath(benchmark::State& state) {
  const hw::PathRequest request = Request(1);
  for (auto _ : state) benchmark::DoNotOptimize(hw::SetUpPath(request));
}
BENCHMARK(BM_LibrarySetUpPath);

}  // namespace
