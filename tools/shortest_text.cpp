// Checks answers::ShortestText against std::to_chars over every one of the 2^32 float bit patterns: the texts must
// be the same, byte for byte, and "" for infinities and NaNs. Prints the count of floats checked, of those that
// took ShortestText's own writers (whole numbers and fractions) rather than std::to_chars, and of those that
// differ, with the first few; exits 1 when any differ. With --json it checks answers::WriteJsonNumberText instead,
// against nlohmann-json's text of the double JsonDoubleOf reads back, over every float that takes its own writer
// (the whole numbers below 2^24; the others are written by that very text).
//
//   shortest_text [threads] [--json]     (default 8 threads; about a minute on 8 cores)
//
// Not part of ctest: a run takes far longer than a test may.
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "answers/number_text.h"

namespace {

// Whether WriteJsonNumberText writes x with its own writer.
bool JsonOwnWriters(float x) {
  const float magnitude = std::fabs(x);
  return magnitude < 16777216.0f && magnitude == std::floor(magnitude);
}

std::string JsonReference(float x) {
  char buffer[64];
  return std::string(buffer,
                     nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, hopwise::answers::JsonDoubleOf(x)));
}

std::string JsonText(float x) {
  char buffer[hopwise::answers::kJsonNumberTextMost];
  return std::string(buffer, hopwise::answers::WriteJsonNumberText(buffer, x));
}

// What the check of one float found.
struct Outcome {
  bool checked = true;  // false: not a float this check takes
  bool own = false;     // written by the answers' own writers, not by the library's
  bool same = true;
};

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t own = 0;
  std::uint64_t differing = 0;
  std::vector<std::uint32_t> examples;  // the bits of a few that differ, in order
};

// Runs `check` on every one of the 2^32 float bit patterns, spread over `threads` threads.
template <typename Check>
Tally OverEveryFloat(int threads, const Check& check) {
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> own{0};
  std::atomic<std::uint64_t> differing{0};
  std::mutex mutex;
  std::vector<std::uint32_t> examples;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::uint64_t count = 0;
      std::uint64_t ownCount = 0;
      std::uint64_t wrong = 0;
      for (std::uint64_t bits = static_cast<std::uint64_t>(t); bits <= 0xFFFFFFFFull;
           bits += static_cast<std::uint64_t>(threads)) {
        const Outcome outcome = check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
        if (!outcome.checked) continue;
        ++count;
        if (outcome.own) ++ownCount;
        if (outcome.same) continue;
        ++wrong;
        const std::lock_guard<std::mutex> lock(mutex);
        if (examples.size() < 10) examples.push_back(static_cast<std::uint32_t>(bits));
      }
      checked += count;
      own += ownCount;
      differing += wrong;
    });
  }
  for (std::thread& thread : pool) thread.join();
  std::sort(examples.begin(), examples.end());
  return Tally{checked.load(), own.load(), differing.load(), std::move(examples)};
}

std::string LibraryText(float x) {
  char buffer[64];
  return std::isfinite(x) ? std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr) : "";
}

// Every float that takes WriteJsonNumberText's own writer, against nlohmann-json's text.
int CheckJsonNumbers(int threads) {
  const Tally tally = OverEveryFloat(threads, [](float x) {
    if (!std::isfinite(x) || !JsonOwnWriters(x)) return Outcome{false};
    return Outcome{true, true, JsonText(x) == JsonReference(x)};
  });
  std::printf("WriteJsonNumberText against nlohmann-json: %llu floats checked, %llu differ\n",
              static_cast<unsigned long long>(tally.checked), static_cast<unsigned long long>(tally.differing));
  for (const std::uint32_t bits : tally.examples) {
    const float x = std::bit_cast<float>(bits);
    std::printf("  0x%08x: \"%s\" against \"%s\"\n", static_cast<unsigned>(bits), JsonText(x).c_str(),
                JsonReference(x).c_str());
  }
  return tally.differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 8;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--json") {
      json = true;
    } else {
      threads = std::max(1, std::atoi(argv[i]));
    }
  }
  if (json) return CheckJsonNumbers(threads);
  const Tally tally = OverEveryFloat(threads, [](float x) {
    const float magnitude = std::fabs(x);
    const bool own = magnitude < 16777216.0f && (magnitude == std::floor(magnitude) || magnitude >= 0x1p-30f);
    return Outcome{true, own, hopwise::answers::ShortestText(x) == LibraryText(x)};
  });
  std::printf("ShortestText against std::to_chars: %llu floats checked (%llu by its own writers), %llu differ\n",
              static_cast<unsigned long long>(tally.checked), static_cast<unsigned long long>(tally.own),
              static_cast<unsigned long long>(tally.differing));
  for (const std::uint32_t bits : tally.examples) {
    const float x = std::bit_cast<float>(bits);
    std::printf("  0x%08x: \"%s\" against \"%s\"\n", static_cast<unsigned>(bits),
                hopwise::answers::ShortestText(x).c_str(), LibraryText(x).c_str());
  }
  return tally.differing == 0 ? 0 : 1;
}
