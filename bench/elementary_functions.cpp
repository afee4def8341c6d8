// Latency and throughput of the models' elementary functions (geo/float_math.h: Sin, Cos, Atan, Asin and the
// sine and cosine of one angle) against the C library's double function rounded to float, which they stand in for.
//
// Latency: each result feeds the next argument (through a multiplication by an opaque zero), so the time is that of
// one answer after another, as on a map's chains (a point's arc gives its latitude, the latitude its longitude);
// BM_ChainOverhead is that loop without a function. Throughput: independent calls. The arguments are drawn from
// the magnitudes a 2-degree world map passes (counts by eighths of a unit, from London at 14.2 MHz, 18 UTC), with
// random signs where the map has them: in random order, where a branch on the range is a guess, and in a slowly
// varying order, as the points of one path come. Run pinned to one core: taskset -c N bench_elementary_functions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "geo/float_math.h"

namespace {

// Arguments by |x| in steps of 1/8 from 0, counted over the map's calls: of Cos (Sin and the sine-cosine pairs
// range alike, up to pi), Atan and Asin.
const std::vector<double> kSineCosineCounts{242281, 199141, 118981, 120664, 105370, 118387, 114343, 83723, 98416,
                                            101220, 85679,  78278,  43230,  21673,  16969,  14532,  11879, 9698,
                                            7701,   6704,   5684,   5513,   4676,   4727,   4520,   3330};
const std::vector<double> kArcTangentCounts{
    124533, 125646, 77275, 70426, 47745, 36665, 31461, 25202, 21099, 19430, 17538, 15226, 13433, 11788, 10364, 9657,
    8559, 8387, 7810, 6877, 6756, 5948, 5425, 5530, 4629, 4380, 4419, 3764, 3679, 3551, 3281, 2976, 2883, 2715, 2935,
    2512, 2490, 2381, 2357, 2249, 2429, 2248, 2063, 2080, 1926, 1804, 1732, 1760, 1711, 1765, 1507, 1674, 1495, 1447,
    1329, 1375, 1442, 1281, 1235, 1196, 1212, 1121, 1102, 1045,
    // Beyond 8 (up to a few thousand), a sixth of all calls as a spread of large tangents.
    68458};
const std::vector<double> kArcSineCounts{28786, 28687, 29887, 34936, 42331, 57527, 66708, 63217};

constexpr std::size_t kArguments = 4096;  // a power of two: the loops wrap with a mask

enum class Order { kRandom, kSlow };

std::vector<float> Arguments(const std::vector<double>& counts, bool signs, Order order, unsigned seed) {
  std::mt19937 random(seed);
  std::discrete_distribution<std::size_t> bin(counts.begin(), counts.end());
  std::uniform_real_distribution<float> within(0.0f, 0.125f);
  std::uniform_real_distribution<float> large(8.0f, 2000.0f);
  std::vector<float> arguments(kArguments);
  for (float& x : arguments) {
    const std::size_t b = bin(random);
    // The last count of the arc tangent's table stands for everything beyond 8.
    x = counts.size() > 60 && b + 1 == counts.size() ? large(random) : static_cast<float>(b) * 0.125f + within(random);
    if (signs && (random() & 1u) != 0) x = -x;
  }
  if (order == Order::kSlow) {
    // Up the sorted arguments and down again: each step a small change, the ranges' branches taken in runs.
    std::sort(arguments.begin(), arguments.end());
    std::vector<float> wave;
    for (std::size_t i = 0; i < kArguments; i += 2) wave.push_back(arguments[i]);
    for (std::size_t i = kArguments - 1; i < kArguments; i -= 2) wave.push_back(arguments[i]);
    arguments = wave;
  }
  return arguments;
}

float LibrarySin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float LibraryCos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float LibraryAtan(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }
float LibraryAsin(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
// The sine and cosine of one angle, as SineCosineOfDeg takes them (the compiler joins the two library calls).
float LibrarySinCos(float x) { return LibrarySin(x) + LibraryCos(x); }
float Sin(float x) { return hopwise::math::Sin(x); }
float Cos(float x) { return hopwise::math::Cos(x); }
float Atan(float x) { return hopwise::math::Atan(x); }
float Asin(float x) { return hopwise::math::Asin(x); }
float SinCos(float x) { return hopwise::math::Sin(x) + hopwise::math::Cos(x); }
float Identity(float x) { return x; }

template <float (*function)(float)>
void Latency(benchmark::State& state, const std::vector<float>& arguments) {
  // Read through volatile, so the compiler cannot know it is zero. (DoNotOptimize on a local has been seen to leave
  // GCC reading a stack slot it never wrote.)
  volatile float zeroStorage = 0.0f;
  const float zero = zeroStorage;
  float result = 0.0f;
  std::size_t i = 0;
  for (auto _ : state) {
    result = function(arguments[i] + result * zero);
    i = (i + 1) & (kArguments - 1);
  }
  benchmark::DoNotOptimize(result);
}

template <float (*function)(float)>
void Throughput(benchmark::State& state, const std::vector<float>& arguments) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function(arguments[i]));
    i = (i + 1) & (kArguments - 1);
  }
}

template <float (*library)(float), float (*kernel)(float)>
void Register(const char* name, const std::vector<double>& counts, bool signs) {
  for (const Order order : {Order::kRandom, Order::kSlow}) {
    const std::string suffix = order == Order::kRandom ? "/random" : "/slow";
    const std::vector<float> arguments = Arguments(counts, signs, order, 20261226u);
    benchmark::RegisterBenchmark(("BM_Latency/library_" + std::string(name) + suffix).c_str(),
                                 [arguments](benchmark::State& state) { Latency<library>(state, arguments); });
    benchmark::RegisterBenchmark(("BM_Latency/kernel_" + std::string(name) + suffix).c_str(),
                                 [arguments](benchmark::State& state) { Latency<kernel>(state, arguments); });
    benchmark::RegisterBenchmark(("BM_Throughput/library_" + std::string(name) + suffix).c_str(),
                                 [arguments](benchmark::State& state) { Throughput<library>(state, arguments); });
    benchmark::RegisterBenchmark(("BM_Throughput/kernel_" + std::string(name) + suffix).c_str(),
                                 [arguments](benchmark::State& state) { Throughput<kernel>(state, arguments); });
  }
}

const bool kRegistered = [] {
  const std::vector<float> arguments = Arguments(kSineCosineCounts, true, Order::kRandom, 20261226u);
  benchmark::RegisterBenchmark("BM_ChainOverhead",
                               [arguments](benchmark::State& state) { Latency<Identity>(state, arguments); });
  Register<LibrarySin, Sin>("sin", kSineCosineCounts, false);
  Register<LibraryCos, Cos>("cos", kSineCosineCounts, true);
  Register<LibrarySinCos, SinCos>("sincos", kSineCosineCounts, true);
  Register<LibraryAtan, Atan>("atan", kArcTangentCounts, true);
  Register<LibraryAsin, Asin>("asin", kArcSineCounts, true);
  return true;
}();

}  // namespace
