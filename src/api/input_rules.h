#pragma once
// The refusals that the library's input readers and its computations share, so that a value typed and the same
// value in a request are refused in the same words, and the figures of those words.
#include <string>

#include "hopwise/coverage.h"
#include "hopwise/inputs.h"

namespace hopwise::api {

// "the hours are whole UTC hours 0..23"
[[nodiscard]] inline std::string WholeHoursRule() {
  return "the hours are whole UTC hours 0.." + std::to_string(kLastHourUtc);
}

// "the grid step must divide 180 degrees and be at least 0.25 (e.g. 0.5, 1, 2, 5)"
[[nodiscard]] inline std::string GridStepRule() {
  return "the grid step must divide 180 degrees and be at least " +
         FigureText(static_cast<float>(kSmallestGridStepDeg)) + " (e.g. 0.5, 1, 2, 5)";
}

}  // namespace hopwise::api
