#pragma once
// The elementary functions of the single-precision models. Each is evaluated in double precision and rounded once
// to float, so that a figure is (but for the vanishingly rare double-rounding case, where the double result lies
// within its own rounding error of a halfway point between two floats) the correctly rounded float result, the same
// on every platform and C library. The platform's float functions are up to about half an ulp off and differ between
// library versions, and on some paths one such ulp moves a printed digit. sqrt needs no wrapper: it is exact.
//
// Sin, Cos, Atan and Asin are most of a map's arithmetic, and a map waits on chains of them (a point's arc gives
// its latitude, the latitude its longitude). On the arguments the models pass they are a short polynomial in double
// precision instead of the C library's function, which is far more accurate than a float needs and slower to
// answer. The polynomial is within 2^-43 (Sin, Cos and Asin) or 2^-39 (Atan) of the exact value, so its
// result rounds to the same float as the library's double result unless the exact value lies within that error of
// a halfway point between two floats; such a result (about one in 10^4 for Atan, fewer for the others) and every
// argument outside the fast range go to the library. tools/float_kernels checks all 2^32 floats against the library's
// figures.
#include <bit>
#include <cmath>
#include <cstdint>

namespace hopwise::math {

namespace detail {

// pi/2 and pi as doubles and the rest of their exact values: pi/2 - x is kHalfPiHi - x + kHalfPiLo. (Where pi/2 is
// added to a result of a quarter turn or so, the 2^-54 its double lacks is far within the margins below.)
constexpr double kHalfPiHi = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLo = 0x1.1a62633145c07p-54;
constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;

// Whether `approx`, a double within `margin` units in its last place of the exact value (and of the library's
// result), lies far enough from the halfway point between two floats to round to the same float as they do. The
// 29 bits below a float's 24-bit significand are 2^28 at the halfway point.
[[nodiscard]] inline bool RoundsAsExact(double approx, std::uint64_t margin) {
  const std::uint64_t below = std::bit_cast<std::uint64_t>(approx) & 0x1FFFFFFFu;
  return below - (0x10000000u - margin) > 2 * margin;
}

// sin(t) for |t| <= pi/2, within 2^-43.5 relative: an odd polynomial (a Chebyshev fit of sin(t)/t in t^2), summed
// by Estrin's scheme so that the longest chain is five multiplications and additions after t^2.
[[nodiscard]] inline double SinOfReduced(double t) {
  const double y = t * t;
  const double y2 = y * y;
  const double y4 = y2 * y2;
  const double low = 0.9999999999999493 + -0.1666666666646541 * y;
  const double middle = 0.008333333320290301 + -0.00019841266669904894 * y;
  const double high = (2.755695176519609e-06 + -2.5030222744699566e-08 * y) + 1.5410550499296228e-10 * y2;
  return t * ((low + y2 * middle) + y4 * high);
}
constexpr std::uint64_t kSinMargin = 1u << 11;  // 2^-43.5 relative is at most 2^9.5 units, with room for rounding

// Two doubles side by side in one SSE2 register: each operation on them is the IEEE operation on each lane.
using Double2 = double __attribute__((vector_size(16)));

// SinOfReduced's coefficients, each in both lanes of a register.
struct alignas(16) SinCoefficients2 {
  Double2 c[7];
};
inline constexpr SinCoefficients2 kSinCoefficients2{{{0.9999999999999493, 0.9999999999999493},
                                                     {-0.1666666666646541, -0.1666666666646541},
                                                     {0.008333333320290301, 0.008333333320290301},
                                                     {-0.00019841266669904894, -0.00019841266669904894},
                                                     {2.755695176519609e-06, 2.755695176519609e-06},
                                                     {-2.5030222744699566e-08, -2.5030222744699566e-08},
                                                     {1.5410550499296228e-10, 1.5410550499296228e-10}}};

// A table read through a pointer the compiler cannot see through: GCC would otherwise fold its constants and load
// each as one double, copied to the other lane, instead of the whole register at once.
template <typename Table>
[[nodiscard]] inline const Table& InMemory(const Table& table) {
  const Table* p = &table;
  asm("" : "+r"(p));
  return *p;
}

// SinOfReduced of two arguments at once, with the very operations of SinOfReduced on each lane (and so the very
// figures): the sine and cosine of one angle share its registers and instructions.
[[nodiscard]] inline Double2 SinOfReduced2(Double2 t) {
  const Double2* c = InMemory(kSinCoefficients2).c;
  const Double2 y = t * t;
  const Double2 y2 = y * y;
  const Double2 y4 = y2 * y2;
  const Double2 low = c[0] + c[1] * y;
  const Double2 middle = c[2] + c[3] * y;
  const Double2 high = (c[4] + c[5] * y) + c[6] * y2;
  return t * ((low + y2 * middle) + y4 * high);
}

// atan(t) for |t| <= 1, within 2^-39 relative: an odd polynomial (a Chebyshev fit of atan(t)/t in t^2) by Estrin's
// scheme, six multiplications and additions after t^2.
[[nodiscard]] inline double AtanOfReduced(double t) {
  const double y = t * t;
  const double y2 = y * y;
  const double y4 = y2 * y2;
  const double y8 = y4 * y4;
  const double p0 = 0.9999999999981967 + -0.333333332624797 * y;
  const double p1 = 0.19999995340385063 + -0.14285592394282529 * y;
  const double p2 = 0.11109428364330506 + -0.09076798876650477 * y;
  const double p3 = 0.07614250199003121 + -0.06366092236096826 * y;
  const double p4 = 0.050455577528416146 + -0.03526772086942244 * y;
  const double p5 = 0.01993744283625617 + -0.008241899893996813 * y;
  const double p6 = 0.002162794422156479 + -0.00026660196719267425 * y;
  const double q0 = p0 + y2 * p1;
  const double q1 = p2 + y2 * p3;
  const double q2 = p4 + y2 * p5;
  return t * ((q0 + y4 * q1) + y8 * (q2 + y4 * p6));
}
constexpr std::uint64_t kAtanMargin = 1u << 15;  // 2^-39 relative: at most 2^14 units

// asin(sqrt(z))/sqrt(z) for 0 <= z <= 1/4, within 2^-43.8 relative (a Chebyshev fit), by Estrin's scheme.
[[nodiscard]] inline double ArcSineRatio(double z) {
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double z8 = z4 * z4;
  const double p0 = 0.9999999999999493 + 0.16666666670723188 * z;
  const double p1 = 0.07499999467531561 + 0.044643126897073435 * z;
  const double p2 = 0.030375046838709736 + 0.022472629272259407 * z;
  const double p3 = 0.016472738109361944 + 0.018638508213446328 * z;
  const double p4 = -0.0028563505336838967 + 0.03194399638410843 * z;
  return ((p0 + z2 * p1) + z8 * p4) + z4 * (p2 + z2 * p3);
}
// Above 1/2 the result is pi/2 less twice the ratio's value, which at most doubles the relative error.
constexpr std::uint64_t kAsinMargin = 1u << 12;  // 2^-42.8 relative: at most 2^10.2 units

// The fast ranges, as float bit patterns of |x|: below pi (Sin, Cos) and up to 1 (Asin).
constexpr std::uint32_t kBelowPiBits = 0x40490000u;  // 3.140625
constexpr std::uint32_t kOneBits = 0x3F800000u;

[[nodiscard]] inline std::uint32_t MagnitudeBits(float x) { return std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu; }

}  // namespace detail

// sin(t) with t = pi - |x| above pi/2 (pi - |x| is exact there), the sign of x kept.
[[nodiscard]] inline float Sin(float x) {
  const double xd = static_cast<double>(x);
  const double a = std::fabs(xd);
  const double t = a <= detail::kHalfPiHi ? xd : std::copysign((detail::kPiHi - a) + detail::kPiLo, xd);
  const double approx = detail::SinOfReduced(t);
  if (detail::MagnitudeBits(x) <= detail::kBelowPiBits && detail::RoundsAsExact(approx, detail::kSinMargin)) {
    return static_cast<float>(approx);
  }
  return static_cast<float>(std::sin(xd));
}

// cos(x) = sin(pi/2 - |x|); kHalfPiHi - |x| is exact from pi/4 up, and carries less than half a unit below.
[[nodiscard]] inline float Cos(float x) {
  const double a = std::fabs(static_cast<double>(x));
  const double approx = detail::SinOfReduced((detail::kHalfPiHi - a) + detail::kHalfPiLo);
  if (detail::MagnitudeBits(x) <= detail::kBelowPiBits && detail::RoundsAsExact(approx, detail::kSinMargin)) {
    return static_cast<float>(approx);
  }
  return static_cast<float>(std::cos(static_cast<double>(x)));
}

// Sin(x) and Cos(x), the same floats, with the two polynomials evaluated side by side in one register.
struct SinCosPair {
  float sine = 0.0f;
  float cosine = 1.0f;
};
[[nodiscard]] inline SinCosPair SinCos(float x) {
  const double xd = static_cast<double>(x);
  const double a = std::fabs(xd);
  const double ts = a <= detail::kHalfPiHi ? xd : std::copysign((detail::kPiHi - a) + detail::kPiLo, xd);
  const double tc = (detail::kHalfPiHi - a) + detail::kHalfPiLo;
  const detail::Double2 approx = detail::SinOfReduced2(detail::Double2{ts, tc});
  const bool fastRange = detail::MagnitudeBits(x) <= detail::kBelowPiBits;
  SinCosPair r;
  r.sine = fastRange && detail::RoundsAsExact(approx[0], detail::kSinMargin) ? static_cast<float>(approx[0])
                                                                             : static_cast<float>(std::sin(xd));
  r.cosine = fastRange && detail::RoundsAsExact(approx[1], detail::kSinMargin) ? static_cast<float>(approx[1])
                                                                               : static_cast<float>(std::cos(xd));
  return r;
}

// Cos(a) and Cos(b), or Cos(a) and Sin(b), the same floats, with the two polynomials side by side in one register,
// for the terms of a sum that each take two.
struct TrigPair {
  float first = 1.0f;
  float second = 0.0f;
};
template <bool kSecondIsSine>
[[nodiscard]] inline TrigPair CosAnd(float a, float b) {
  const double ad = std::fabs(static_cast<double>(a));
  const double ta = (detail::kHalfPiHi - ad) + detail::kHalfPiLo;
  const double bd = static_cast<double>(b);
  const double bm = std::fabs(bd);
  double tb = 0.0;
  if constexpr (kSecondIsSine) {
    tb = bm <= detail::kHalfPiHi ? bd : std::copysign((detail::kPiHi - bm) + detail::kPiLo, bd);
  } else {
    tb = (detail::kHalfPiHi - bm) + detail::kHalfPiLo;
  }
  const detail::Double2 approx = detail::SinOfReduced2(detail::Double2{ta, tb});
  TrigPair r;
  r.first = detail::MagnitudeBits(a) <= detail::kBelowPiBits && detail::RoundsAsExact(approx[0], detail::kSinMargin)
                ? static_cast<float>(approx[0])
                : static_cast<float>(std::cos(static_cast<double>(a)));
  const bool secondFast =
      detail::MagnitudeBits(b) <= detail::kBelowPiBits && detail::RoundsAsExact(approx[1], detail::kSinMargin);
  if constexpr (kSecondIsSine) {
    r.second = secondFast ? static_cast<float>(approx[1]) : static_cast<float>(std::sin(bd));
  } else {
    r.second = secondFast ? static_cast<float>(approx[1]) : static_cast<float>(std::cos(bd));
  }
  return r;
}

[[nodiscard]] inline float Tan(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }

// asin(x) = x * ratio(x^2) up to 1/2, and pi/2 - 2 sqrt(z) ratio(z) above, z = (1 - |x|)/2, where 1 - |x| is exact.
[[nodiscard]] inline float Asin(float x) {
  const double xd = static_cast<double>(x);
  const double a = std::fabs(xd);
  double approx = 0.0;
  if (a <= 0.5) {
    approx = xd * detail::ArcSineRatio(xd * xd);
  } else {
    const double rest = 1.0 - a;
    approx = std::copysign(detail::kHalfPiHi - std::sqrt(2.0 * rest) * detail::ArcSineRatio(0.5 * rest), xd);
  }
  if (detail::MagnitudeBits(x) <= detail::kOneBits && detail::RoundsAsExact(approx, detail::kAsinMargin)) {
    return static_cast<float>(approx);
  }
  return static_cast<float>(std::asin(xd));
}

[[nodiscard]] inline float Acos(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }

// atan(x) up to |x| = 1, and +-pi/2 - atan(1/x) beyond (up to infinity, where 1/x is 0).
[[nodiscard]] inline float Atan(float x) {
  const double xd = static_cast<double>(x);
  if (std::fabs(xd) <= 1.0) {
    const double approx = detail::AtanOfReduced(xd);
    if (detail::RoundsAsExact(approx, detail::kAtanMargin)) return static_cast<float>(approx);
  } else if (!std::isnan(xd)) {
    const double approx = std::copysign(detail::kHalfPiHi, xd) - detail::AtanOfReduced(1.0 / xd);
    if (detail::RoundsAsExact(approx, detail::kAtanMargin)) return static_cast<float>(approx);
  }
  return static_cast<float>(std::atan(xd));
}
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

namespace detail {

// The tables of PowerThreeTenths, worked out once: for the 128 intervals of [1, 2) that the top seven bits of a float's
// significand pick, the reciprocal of the interval's middle and minus the logarithm of that reciprocal (so that
// log(m) = log1p(m * reciprocal - 1) + minusLogReciprocal exactly, whatever the reciprocal's rounding); and 2^(j/32).
struct PowerTables {
  double reciprocal[128];
  double minusLogReciprocal[128];
  double twoToThe[32];
  PowerTables() {
    for (int j = 0; j < 128; ++j) {
      reciprocal[j] = 1.0 / (1.0 + (j + 0.5) / 128.0);
      minusLogReciprocal[j] = -std::log(reciprocal[j]);
    }
    for (int j = 0; j < 32; ++j) twoToThe[j] = std::exp2(j / 32.0);
  }
};
// Filled as the program starts (nothing reads it before main), so that a call need not check that it was.
inline const PowerTables kPowerTables;

// ln 2 split so that k * kLn2Hi is exact for any float exponent k, and ln 2 / 32 split likewise for n up to 2^12.
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
constexpr double kLn2Lo = 0x1.ef35793c76730p-45;
constexpr double kLn2By32Hi = 0x1.62e42fefa0000p-6;
constexpr double kLn2By32Lo = 0x1.cf79abc9e3b3ap-45;
constexpr double kThirtyTwoByLn2 = 0x1.71547652b82fep+5;
constexpr double kRoundingShift = 0x1.8p52;      // adding and taking it away rounds a double below 2^51 to an integer
constexpr std::uint64_t kPowerMargin = 1u << 8;  // within 2^-46 relative: at most 2^7 units, with room

}  // namespace detail

// Pow(x, 0.3f) for x a normal float above 0: exp(0.3f * log(x)) in double precision from the tables above (log: the exponent, the interval's logarithm and log1p of the rest, |rest| below
// 2^-8, to degree 5; exp: 2^(n/32) times exp of the rest, |rest| up to ln 2 / 64, to degree 6), within 2^-46
// relative of the exact power. A result too near the halfway point between two floats and any other argument go to
// Pow itself. tools/float_kernels checks all 2^32 floats. (The exponent is not a template argument: not every
// compiler the project builds with takes a float there.)
[[nodiscard]] inline float PowerThreeTenths(float x) {
  constexpr float kExponent = 0.3f;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  // Normal and above 0: the biased exponent 1 to 254 and no sign.
  if (bits - 0x00800000u >= 0x7F000000u) return Pow(x, kExponent);
  const detail::PowerTables& tables = detail::kPowerTables;
  const int k = static_cast<int>(bits >> 23) - 127;
  const std::uint32_t j = (bits >> 16) & 0x7Fu;
  const double m = static_cast<double>(std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u));
  const double r = m * tables.reciprocal[j] - 1.0;
  const double r2 = r * r;
  const double log1p = r + r2 * ((-0.5 + 0.3333333333333333 * r) + r2 * (-0.25 + 0.2 * r));
  const double kd = static_cast<double>(k);
  const double logX = (kd * detail::kLn2Hi + tables.minusLogReciprocal[j]) + (kd * detail::kLn2Lo + log1p);
  const double y = static_cast<double>(kExponent) * logX;
  const double shifted = y * detail::kThirtyTwoByLn2 + detail::kRoundingShift;
  const double n = shifted - detail::kRoundingShift;
  // n read from the shifted double's low bits, where it lies as an integer: the table and scale need not wait for
  // a conversion.
  const std::int64_t ni = std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(detail::kRoundingShift);
  const double f = (y - n * detail::kLn2By32Hi) - n * detail::kLn2By32Lo;
  const double f2 = f * f;
  const double expF = ((1.0 + f) + f2 * (0.5 + 0.16666666666666666 * f)) +
                      (f2 * f2) * ((0.041666666666666664 + 0.008333333333333333 * f) + f2 * 0.001388888888888889);
  const double scale = std::bit_cast<double>(static_cast<std::uint64_t>((ni >> 5) + 1023) << 52);
  const double approx = tables.twoToThe[ni & 31] * expF * scale;
  if (detail::RoundsAsExact(approx, detail::kPowerMargin)) return static_cast<float>(approx);
  return Pow(x, kExponent);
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
