#pragma once
// The refusals that the library's input readers and its computations share, so that a value typed and the same
// value in a request are refused in the same words.
#include <string_view>

namespace hopwise::api {

inline constexpr std::string_view kWholeHoursRule = "the hours are whole UTC hours 0..23";
inline constexpr std::string_view kGridStepRule =
    "the grid step must divide 180 degrees and be at least 0.25 (e.g. 0.5, 1, 2, 5)";

}  // namespace hopwise::api
