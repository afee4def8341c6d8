#pragma once
// The refusals that the library's input readers and its computations share, so that a value typed and the same
// value in a request are refused in the same words, and the figures of those words.
#include <charconv>
#include <string>
#include <string_view>

namespace hopwise::api {

// A figure of a bound as a refusal shows it: the shortest text that reads back as the same float ("63.7", "-24").
[[nodiscard]] inline std::string FigureText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

inline constexpr std::string_view kWholeHoursRule = "the hours are whole UTC hours 0..23";
inline constexpr std::string_view kGridStepRule =
    "the grid step must divide 180 degrees and be at least 0.25 (e.g. 0.5, 1, 2, 5)";

}  // namespace hopwise::api
