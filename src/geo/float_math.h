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

// Pow(x, 0.5) and Pow(x, -0.5) through the double square root (and a double division), which round to the same float
// as the double pow for every float above 0 (tools/float_kernels checks all 2^32 floats); zero, negative and NaN
// arguments, where the two differ in sign, are left to Pow itself.
[[nodiscard]] inline float SquareRootPower(float x) {
  if (!(x > 0.0f)) return Pow(x, 0.5f);
  return static_cast<float>(std::sqrt(static_cast<double>(x)));
}
[[nodiscard]] inline float ReciprocalSquareRootPower(float x) {
  if (!(x > 0.0f)) return Pow(x, -0.5f);
  return static_cast<float>(1.0 / std::sqrt(static_cast<double>(x)));
}

// Pow(x, 2^squarings) by squaring in double precision, for the powers 16, 32 and 64 of the F2 model's terms: the
// first square of a float is exact, and the error of the later ones stays so far below half a float ulp that the
// result rounds to the float Pow gives, for every one of the 2^32 floats (tools/float_kernels checks them all;
// it has found no exception for 4, 5 or 6 squarings).
template <int squarings>
[[nodiscard]] inline float PowerOfSquares(float x) {
  static_assert(squarings >= 4 && squarings <= 6, "only the powers 16, 32 and 64 are checked");
  double y = static_cast<double>(x);
  for (int i = 0; i < squarings; ++i) y *= y;
  return static_cast<float>(y);
}

}  // namespace hopwise::math
