#include "geo/float_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace hopwise {
namespace {

// The float nearest to `exact`, or no answer when `exact` lies so close to the halfway point between two floats that
// a double-precision evaluation may round either way (the double-rounding case the functions accept).
bool CorrectlyRounded(long double exact, float* rounded) {
  const float nearest = static_cast<float>(exact);
  const float other = exact > static_cast<long double>(nearest) ? std::nextafter(nearest, HUGE_VALF)
                                                                : std::nextafter(nearest, -HUGE_VALF);
  const long double halfway = (static_cast<long double>(nearest) + static_cast<long double>(other)) / 2.0L;
  // Within a few double ulps of halfway: the double result carries up to about one ulp of its own.
  if (std::fabs(exact - halfway) <= std::fabs(exact) * std::ldexp(1.0L, -50)) return false;
  *rounded = nearest;
  return true;
}

struct Unary {
  std::string name;
  std::function<float(float)> function;
  std::function<long double(long double)> reference;
  float low;
  float high;
};

struct Sweep {
  int checked = 0;
  int doubleRounding = 0;
};

class FloatMathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (LDBL_MANT_DIG <= DBL_MANT_DIG) GTEST_SKIP() << "long double is no wider than double here";
  }
  std::mt19937 random_{20261224u};

  // Every input of `inputs`: the function equals the correctly rounded float of the long-double reference.
  template <typename Function, typename Reference>
  Sweep Check(const std::string& name, const std::vector<std::vector<float>>& inputs, Function function,
              Reference reference) {
    Sweep sweep;
    for (const std::vector<float>& x : inputs) {
      const long double exact = reference(x);
      if (!std::isfinite(exact)) continue;
      float expected = 0.0f;
      if (!CorrectlyRounded(exact, &expected)) {
        ++sweep.doubleRounding;
        continue;
      }
      ++sweep.checked;
      const float got = function(x);
      if (got != expected) {
        ADD_FAILURE() << name << "(" << x[0] << (x.size() > 1 ? ", " + std::to_string(x[1]) : "") << ") = " << got
                      << ", correctly rounded " << expected;
        return sweep;
      }
    }
    return sweep;
  }

  std::vector<std::vector<float>> Uniform(float low, float high, int count) {
    std::uniform_real_distribution<float> draw(low, high);
    std::vector<std::vector<float>> inputs;
    for (int i = 0; i < count; ++i) inputs.push_back({draw(random_)});
    return inputs;
  }
};

TEST_F(FloatMathTest, OneArgumentFunctionsAreCorrectlyRoundedOverTheModelsRanges) {
  const std::vector<Unary> functions = {
      {"Sin", math::Sin, [](long double x) { return std::sin(x); }, -7.0f, 7.0f},
      {"Cos", math::Cos, [](long double x) { return std::cos(x); }, -7.0f, 7.0f},
      {"Tan", math::Tan, [](long double x) { return std::tan(x); }, -1.5f, 1.5f},
      {"Asin", math::Asin, [](long double x) { return std::asin(x); }, -1.0f, 1.0f},
      {"Acos", math::Acos, [](long double x) { return std::acos(x); }, -1.0f, 1.0f},
      {"Atan", math::Atan, [](long double x) { return std::atan(x); }, -1000.0f, 1000.0f},
      {"Exp", math::Exp, [](long double x) { return std::exp(x); }, -80.0f, 80.0f},
      {"Log", math::Log, [](long double x) { return std::log(x); }, 1e-6f, 1e6f},
      {"Log10", math::Log10, [](long double x) { return std::log10(x); }, 1e-6f, 1e6f},
  };
  for (const Unary& f : functions) {
    // Uniform over the range, and the same count clustered near its small end (angles near 0, arguments near 1).
    std::vector<std::vector<float>> inputs = Uniform(f.low, f.high, 30000);
    for (const auto& x : Uniform(0.0f, 1.0f, 30000)) inputs.push_back({std::fmax(f.low, std::fmin(f.high, x[0]))});
    const Sweep sweep = Check(
        f.name, inputs, [&](const std::vector<float>& x) { return f.function(x[0]); },
        [&](const std::vector<float>& x) { return f.reference(static_cast<long double>(x[0])); });
    EXPECT_GT(sweep.checked, 57000) << f.name;
    EXPECT_LE(sweep.doubleRounding, 2) << f.name << ": halfway cases should be vanishingly rare";
  }
}

TEST_F(FloatMathTest, PowAndAtan2AreCorrectlyRounded) {
  std::uniform_real_distribution<float> base(0.0f, 100.0f);
  std::uniform_real_distribution<float> exponent(-5.0f, 5.0f);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  // The exponents the models use, and arbitrary ones.
  const float fixedExponents[] = {-3.0f, -0.5f, 0.5f, 1.5f, 64.0f};
  std::vector<std::vector<float>> powInputs;
  std::vector<std::vector<float>> atan2Inputs;
  for (int i = 0; i < 30000; ++i) {
    const float b = base(random_);
    powInputs.push_back({b, exponent(random_)});
    powInputs.push_back({b / 100.0f, fixedExponents[i % 5]});
    atan2Inputs.push_back({coordinate(random_), coordinate(random_)});
  }
  const Sweep pow = Check(
      "Pow", powInputs, [](const std::vector<float>& x) { return math::Pow(x[0], x[1]); },
      [](const std::vector<float>& x) {
        return std::pow(static_cast<long double>(x[0]), static_cast<long double>(x[1]));
      });
  const Sweep atan2 = Check(
      "Atan2", atan2Inputs, [](const std::vector<float>& x) { return math::Atan2(x[0], x[1]); },
      [](const std::vector<float>& x) {
        return std::atan2(static_cast<long double>(x[0]), static_cast<long double>(x[1]));
      });
  EXPECT_GT(pow.checked, 57000);
  EXPECT_LE(pow.doubleRounding, 2);
  EXPECT_GT(atan2.checked, 28500);
  EXPECT_LE(atan2.doubleRounding, 2);
}

// Sin, Cos, Atan and Asin take a polynomial on their fast ranges and the C library's function elsewhere,
// PowerThreeTenths its tables on the normal floats above 0, and each lane of the pairs (SinCos, CosAnd) does as Sin or
// Cos does; at the edges of those ranges and at the special values they give the very float of the library's double
// function (any NaN for a NaN, the sign of a zero kept). tools/float_kernels compares every float.
TEST(FloatKernelsTest, EdgeValuesGiveTheLibrarysFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  const float fastEnds[] = {3.140625f, 1.5707963f, 1.0f, 0.5f};  // Sin and Cos; Sin's reduction; Atan; Asin
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> inputs = {0.0f,       1e-45f,     1e-40f,  FLT_MIN, 1e-20f, 2e-8f, 0.0871557f,
                               1.9999999f, 3.1415927f, 3.0e38f, FLT_MAX, inf,    nan};
  for (const float end : fastEnds) {
    inputs.push_back(std::nextafter(end, 0.0f));
    inputs.push_back(end);
    inputs.push_back(std::nextafter(end, inf));
  }
  const std::size_t positive = inputs.size();
  for (std::size_t i = 0; i < positive; ++i) inputs.push_back(-inputs[i]);

  struct Kernel {
    const char* name;
    float (*fast)(float);
    double (*library)(double);
  };
  const Kernel kernels[] = {
      {"Sin", math::Sin, [](double x) { return std::sin(x); }},
      {"Cos", math::Cos, [](double x) { return std::cos(x); }},
      {"Atan", math::Atan, [](double x) { return std::atan(x); }},
      {"Asin", math::Asin, [](double x) { return std::asin(x); }},
      {"PowerThreeTenths", math::PowerThreeTenths, [](double x) { return std::pow(x, static_cast<double>(0.3f)); }},
      // The pairs' lanes, each beside another argument.
      {"SinCos sine", [](float x) { return math::SinCos(x).sine; }, [](double x) { return std::sin(x); }},
      {"SinCos cosine", [](float x) { return math::SinCos(x).cosine; }, [](double x) { return std::cos(x); }},
      {"CosAnd first", [](float x) { return math::CosAnd<true>(x, 1.5f).first; }, [](double x) { return std::cos(x); }},
      {"CosAnd<sin> second", [](float x) { return math::CosAnd<true>(-0.25f, x).second; },
       [](double x) { return std::sin(x); }},
      {"CosAnd<cos> second", [](float x) { return math::CosAnd<false>(3.0f, x).second; },
       [](double x) { return std::cos(x); }}};
  for (const Kernel& kernel : kernels) {
    for (const float x : inputs) {
      SCOPED_TRACE(std::string(kernel.name) + "(" + std::to_string(x) + ")");
      const float got = kernel.fast(x);
      const float expected = static_cast<float>(kernel.library(static_cast<double>(x)));
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got));
      } else {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected)) << got << " " << expected;
      }
    }
  }
}

}  // namespace
}  // namespace hopwise
