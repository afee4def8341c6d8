#pragma once
// The elementary functions of the single-precision models. Each is evaluated in double precision and rounded once
// to float, so that a figure is (but for the vanishingly rare double-rounding case, where the double result lies
// within its own rounding error of a halfway point between two floats) the correctly rounded float result, the same
// on every platform and C library. The platform's float functions are up to about half an ulp off and differ between
// library versions, and on some paths one such ulp moves a printed digit. sqrt needs no wrapper: it is exact.
#include <cmath>

namespace hopwise::math {

[[nodiscard]] inline float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
[[nodiscard]] inline float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
[[nodiscard]] inline float Tan(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
[[nodiscard]] inline float Asin(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
[[nodiscard]] inline float Acos(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
[[nodiscard]] inline float Atan(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }
[[nodiscard]] inline float Atan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
[[nodiscard]] inline float Exp(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
[[nodiscard]] inline float Log(float x) { return static_cast<float>(std::log(static_cast<double>(x))); }
[[nodiscard]] inline float Log10(float x) { return static_cast<float>(std::log10(static_cast<double>(x))); }
[[nodiscard]] inline float Pow(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

}  // namespace hopwise::math
