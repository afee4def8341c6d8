// Checks the faster float kernels of geo/float_math.h against the forms they stand in for, and the identities the
// models lean on where they share one computation between formulas that would each work it out, over every one of
// the 2^32 float bit patterns: both sides must give the same float (any NaN for a NaN). Prints the count of inputs
// checked and of those that differ, with the first few, per check; exits 1 when any differ.
//
//   float_kernels [threads] [name]     (default 8 threads; about four minutes on 8 cores for all checks; with a
//                                       name, only the checks whose names contain it)
//
// Not part of ctest: a run takes far longer than a test may.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "geo/float_math.h"

namespace {

using Kernel = float (*)(float);

struct Check {
  const char* name;
  Kernel fast;
  Kernel reference;
};

bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

struct Tally {
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> differing{0};
  std::mutex mutex;
  std::vector<std::uint32_t> examples;
};

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  const std::string only = argc > 2 ? argv[2] : "";
  const std::vector<Check> checks{
      {"x^0.5 by the square root", [](float x) { return hopwise::math::SquareRootPower(x); },
       [](float x) { return hopwise::math::Pow(x, 0.5f); }},
      {"x^-0.5 by the square root", [](float x) { return hopwise::math::ReciprocalSquareRootPower(x); },
       [](float x) { return hopwise::math::Pow(x, -0.5f); }},
      {"x^16 by squaring", [](float x) { return hopwise::math::PowerOfSquares<4>(x); },
       [](float x) { return hopwise::math::Pow(x, 16.0f); }},
      {"x^32 by squaring", [](float x) { return hopwise::math::PowerOfSquares<5>(x); },
       [](float x) { return hopwise::math::Pow(x, 32.0f); }},
      {"x^64 by squaring", [](float x) { return hopwise::math::PowerOfSquares<6>(x); },
       [](float x) { return hopwise::math::Pow(x, 64.0f); }},
      {"x^0.3 by its tables", [](float x) { return hopwise::math::PowerThreeTenths(x); },
       [](float x) { return hopwise::math::Pow(x, 0.3f); }},
      {"sin by its polynomial", [](float x) { return hopwise::math::Sin(x); },
       [](float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }},
      {"cos by its polynomial", [](float x) { return hopwise::math::Cos(x); },
       [](float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }},
      {"atan by its polynomial", [](float x) { return hopwise::math::Atan(x); },
       [](float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }},
      {"SinCos's sine == Sin", [](float x) { return hopwise::math::SinCos(x).sine; },
       [](float x) { return hopwise::math::Sin(x); }},
      {"SinCos's cosine == Cos", [](float x) { return hopwise::math::SinCos(x).cosine; },
       [](float x) { return hopwise::math::Cos(x); }},
      // The pair's lanes, each with the other lane's argument from another part of the range.
      {"CosAnd's first == Cos", [](float x) { return hopwise::math::CosAnd<false>(x, 0.7f * x).first; },
       [](float x) { return hopwise::math::Cos(x); }},
      {"CosAnd<cos>'s second == Cos", [](float x) { return hopwise::math::CosAnd<false>(1.3f * x, x).second; },
       [](float x) { return hopwise::math::Cos(x); }},
      {"CosAnd<sin>'s second == Sin", [](float x) { return hopwise::math::CosAnd<true>(0.4f * x, x).second; },
       [](float x) { return hopwise::math::Sin(x); }},
      {"asin by its polynomial", [](float x) { return hopwise::math::Asin(x); },
       [](float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }},
      // A path's central angle is worked out once for both directions, whose longitude differences are each
      // other's negatives.
      {"Cos(-x) == Cos(x)", [](float x) { return hopwise::math::Cos(-x); },
       [](float x) { return hopwise::math::Cos(x); }},
  };
  int failures = 0;
  for (const Check& check : checks) {
    if (std::string(check.name).find(only) == std::string::npos) continue;
    Tally tally;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        std::uint64_t checked = 0;
        std::uint64_t differing = 0;
        for (std::uint64_t bits = static_cast<std::uint64_t>(t); bits <= 0xFFFFFFFFull;
             bits += static_cast<std::uint64_t>(threads)) {
          const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
          ++checked;
          if (SameFloat(check.fast(x), check.reference(x))) continue;
          ++differing;
          const std::lock_guard<std::mutex> lock(tally.mutex);
          if (tally.examples.size() < 5) tally.examples.push_back(static_cast<std::uint32_t>(bits));
        }
        tally.checked += checked;
        tally.differing += differing;
      });
    }
    for (std::thread& thread : pool) thread.join();
    std::printf("%s: %llu floats checked, %llu differ\n", check.name,
                static_cast<unsigned long long>(tally.checked.load()),
                static_cast<unsigned long long>(tally.differing.load()));
    for (const std::uint32_t bits : tally.examples) {
      const float x = std::bit_cast<float>(bits);
      std::printf("  0x%08x (%.9g): %.9g against %.9g\n", static_cast<unsigned>(bits), static_cast<double>(x),
                  static_cast<double>(check.fast(x)), static_cast<double>(check.reference(x)));
    }
    if (tally.differing.load() != 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
