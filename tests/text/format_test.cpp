/*
 * Pins down how numbers turn into text and back: free format, fixed pictures, two ways of
 * rounding, and strict and lenient parsing. The cases are tables of an input and its exact
 * expected result, blanks included, and a trace names the case that fails. Many entries sit on
 * either side of a limit, so a changed comparison or rounding rule shows up at once.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hopwise {
namespace {

TEST(NumberTextTest, FreeFormatOfSinglePrecisionValues) {
  struct Case {
    float value;
    const char* text;
  };
  // The first column is a blank or a minus, and no zero stands before the point. Seven significant
  // digits are kept: 9999999 is still plain, 1.0e7 needs an exponent, and 12345678 is rounded to
  // 1.234568E+07. Among the small values, .0001234 fits in seven decimals, while 0.00001234 would
  // need eight and turns to an exponent.
  const Case cases[] = {
      {0.0f, " 0"},
      {0.25f, " .25"},
      {-3.0f, "-3"},
      {48.2f, " 48.2"},
      {123.3f, " 123.3"},
      {-0.5f, "-.5"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {12345678.0f, " 1.234568E+07"},
      {1.0e7f, " 1E+07"},
      {0.001f, " .001"},
      {0.0001234f, " .0001234"},
      {0.00001234f, " 1.234E-05"},
      {-1.5e-9f, "-1.5E-09"},
      {105.1572f, " 105.1572"},
      {3.0e38f, " 3E+38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText(c.value), c.text);
    EXPECT_EQ(FreeFormat(c.value), std::string(c.text) + " ");
  }
}

TEST(NumberTextTest, IntegersAndRoundTrip) {
  EXPECT_EQ(FreeFormat(21), " 21 ");
  EXPECT_EQ(FreeFormat(-6), "-6 ");
  EXPECT_EQ(NumberText(0), " 0");
  const float values[] = {48.2f, -123.3f, 0.1f, 1e-20f, 12345678.0f, -0.0001f, 3.4e38f, 7.3f, 1.0f / 7.0f};
  for (float v : values) {
    SCOPED_TRACE(v);
    const auto back = ParseNumber(NumberText(v));
    ASSERT_TRUE(back.has_value());
    // Seven significant digits read back to the same single-precision value only when the value has no more;
    // the text must at least read back within the seventh digit.
    EXPECT_NEAR(*back, v, std::fabs(v) * 1e-6f);
  }
}

TEST(PictureTest, RoundsHalvesAwayFromZeroAndMarksOverflow) {
  struct Case {
    const char* picture;
    float value;
    const char* text;
  };
  // 12.25 is exact in binary and so a true half: 12.3 here, where rounding to even would give
  // 12.2. Width is judged after rounding: 99.96 becomes 100.0, five characters for a picture of
  // four, so the whole number is printed behind a %. A minus takes up a place too, and -0.04 loses
  // its sign once it rounds to zero.
  const Case cases[] = {
      {"####", 324.5f, " 325"},    {"####", 324.4f, " 324"},   {"##.#", 12.25f, "12.3"},   {"##.#", 12.24f, "12.2"},
      {"##.#", 3.4f, " 3.4"},      {"##.#", 0.0f, " 0.0"},     {"##.#", 100.0f, "%100.0"}, {"##.#", 99.96f, "%100.0"},
      {"##.#", 99.94f, "99.9"},    {"###.#", 21.66f, " 21.7"}, {"###", -12.0f, "-12"},     {"###", -123.0f, "%-123"},
      {"#####", 1234.4f, " 1234"}, {"##", 7.5f, " 8"},         {"##", -2.5f, "-3"},        {"##.#", -0.04f, " 0.0"},
      {"###", 45.5f, " 46"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.text);
    EXPECT_EQ(FormatPicture(c.picture, c.value), c.text);
  }
}

TEST(RoundingTest, HalvesToEvenAndHalfUp) {
  // -2.5 tells half up from half away from zero: it goes up to -2, not to -3.
  const float values[] = {12.5f, 13.5f, -2.5f, 0.5f, 1.5f, 2.4999f, 44.5f};
  const float even[] = {12.0f, 14.0f, -2.0f, 0.0f, 2.0f, 2.0f, 44.0f};
  const float up[] = {13.0f, 14.0f, -2.0f, 1.0f, 2.0f, 2.0f, 45.0f};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(RoundHalfEven(values[i]), even[i]);
    EXPECT_EQ(RoundHalfUp(values[i]), up[i]);
  }
}

TEST(ParseTest, NumericAnswersAndLeadingValues) {
  EXPECT_EQ(ParseNumber(""), 0.0f);
  EXPECT_EQ(ParseNumber("   "), 0.0f);
  EXPECT_EQ(ParseNumber(" 14.2 "), 14.2f);
  EXPECT_EQ(ParseNumber("-.5"), -0.5f);
  EXPECT_EQ(ParseNumber("+3"), 3.0f);
  EXPECT_EQ(ParseNumber("1.5E+08"), 1.5e8f);
  EXPECT_EQ(ParseNumber("2d3"), 2000.0f);
  // Strict parsing takes the whole text or nothing, so "12abc" is refused where LeadingValue reads
  // 12. A value too large for a float is refused as well, while LeadingValue holds it at the
  // largest float.
  const char* refused[] = {"abc", "12abc", "1,2", "nan", "inf", "0x10", ".", "-", "1e", "1e39", "--1", "1 2"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseNumber(text).has_value());
  }
  EXPECT_EQ(LeadingValue("2.0"), 2.0f);
  EXPECT_EQ(LeadingValue("  12abc"), 12.0f);
  EXPECT_EQ(LeadingValue("word"), 0.0f);
  EXPECT_EQ(LeadingValue(""), 0.0f);
  EXPECT_EQ(LeadingValue("1e99"), std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace hopwise
