// A month of one station's spots scored: G4XYZ in IO91wm on WSPR through May 2024, a transmission every 10
// minutes on the band of the hour (20, 40, 30 and 17 m in turn), each heard by about 22 of the 150 receivers of
// that band, some 100,000 archive rows in all. Measured: reading alone, reading and scoring on 1 and 2 threads,
// and the whole `hopwise spots` process on 2 threads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "process_timer.h"
#include "spots/spot_score.h"

namespace {

constexpr int kDays = 31;
constexpr int kSlotsPerHour = 6;
constexpr int kReceiversPerBand = 150;
constexpr int kHeardPerSlot = 22;
constexpr std::int64_t kFirstSecond = 1714521600;  // 2024-05-01 00:00 UTC

// The 20, 40, 30 and 17 m WSPR frequencies.
constexpr const char* kFrequencies[] = {"14.097100", "7.040100", "10.140200", "18.106100"};

struct Random {
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  std::uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

// A 4-character locator of receiver `n` of a band, spread over the world.
std::string ReceiverSquare(int band, int n) {
  Random random{static_cast<std::uint64_t>(band * 1000 + n) * 2654435761ULL + 17};
  std::string square;
  square += static_cast<char>('A' + random.Next() % 18);
  square += static_cast<char>('C' + random.Next() % 14);
  square += static_cast<char>('0' + random.Next() % 10);
  square += static_cast<char>('0' + random.Next() % 10);
  return square == "IO91" ? "IO92" : square;
}

const std::string& MonthOfSpots() {
  static const std::string text = [] {
    std::string out;
    Random random;
    std::int64_t id = 7100000000;
    for (int day = 0; day < kDays; ++day) {
      for (int hour = 0; hour < 24; ++hour) {
        const int band = hour % 4;
        for (int slot = 0; slot < kSlotsPerHour; ++slot) {
          const std::int64_t second = kFirstSecond + (day * 24 + hour) * 3600 + slot * 600;
          for (int heard = 0; heard < kHeardPerSlot; ++heard) {
            const int receiver = static_cast<int>(random.Next() % kReceiversPerBand);
            const int snr = -28 + static_cast<int>(random.Next() % 36);
            out += std::to_string(id++) + "," + std::to_string(second) + ",R" + std::to_string(receiver) + "," +
                   ReceiverSquare(band, receiver) + "," + std::to_string(snr) + "," + kFrequencies[band] +
                   ",G4XYZ,IO91wm,37,0,0,0,14,2.6.1,1\n";
          }
        }
      }
    }
    return out;
  }();
  return text;
}

void BM_ReadMonth(benchmark::State& state) {
  std::int64_t spots = 0;
  for (auto _ : state) {
    std::istringstream in(MonthOfSpots());
    spots = hopwise::spots::ReadSpotLog(in, "month", [](const hopwise::spots::Spot&) {}).spots;
  }
  state.counters["spots"] = static_cast<double>(spots);
}
BENCHMARK(BM_ReadMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: threads.
void BM_ScoreMonth(benchmark::State& state) {
  hopwise::spots::ScoringSettings settings;
  settings.solar = hopwise::api::SolarActivity::FromSunspotNumber(150.0f);
  settings.threadCount = static_cast<int>(state.range(0));
  std::size_t groups = 0;
  std::int64_t spots = 0;
  for (auto _ : state) {
    std::istringstream in(MonthOfSpots());
    const hopwise::spots::SpotScore score = hopwise::spots::ScoreSpotLog(in, "month", settings);
    groups = score.groups.size();
    spots = score.reading.spots;
    benchmark::DoNotOptimize(score);
  }
  state.counters["spots"] = static_cast<double>(spots);
  state.counters["path_hours"] = static_cast<double>(groups);
}
BENCHMARK(BM_ScoreMonth)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole process: `hopwise spots month.csv` on 2 threads, the answer as text.
void BM_SpotsProcess(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("hopwise_bench_spots_" + std::to_string(::getpid()) + ".csv");
  std::ofstream(file, std::ios::binary) << MonthOfSpots();
  hopwise::bench::TimeProcess(state, {"spots", file.string(), "--ssn", "150"},
                              {"HOPWISE_THREADS=2", "HOME=/nonexistent"});
  std::filesystem::remove(file);
}
BENCHMARK(BM_SpotsProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
