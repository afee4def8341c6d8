// Cost of the noise at a receiver (the three components and their total), which a prediction with a mode adds to
// every row and a map to every cell, and of the readability of one row.

#include <benchmark/benchmark.h>

#include "noise/radio_noise.h"
#include "noise/readability.h"

namespace {

void BM_NoiseAtReceiver(benchmark::State& state) {
  hopwise::NoiseQuery query;
  query.month = 3;
  query.latitudeDeg = -37.5f;
  query.longitudeDeg = -145.0f;
  query.frequencyMhz = 14.2f;
  float hour = 0.0f;
  for (auto _ : state) {
    query.utcHour = hour;
    benchmark::DoNotOptimize(hopwise::NoiseAtReceiver(query));
    hour = hour < 23.0f ? hour + 1.0f : 0.0f;  // walk through the blocks of the day
  }
}
BENCHMARK(BM_NoiseAtReceiver);

void BM_ReadabilityOfARow(benchmark::State& state) {
  const hopwise::NoiseFigure noise{40.9f, 10.5f, 4.9f};
  float signal = -10.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hopwise::ReadabilityOf(signal, 60.0f, noise, -21.0f));
    signal = signal < 60.0f ? signal + 1.0f : -10.0f;
  }
}
BENCHMARK(BM_ReadabilityOfARow);

}  // namespace
