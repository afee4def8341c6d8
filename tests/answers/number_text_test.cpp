// The answers' number and field texts: ShortestText is std::to_chars's shortest text of a float byte for byte (its
// own writers take whole numbers and most fractions), and the bare CSV and JSON fields are exactly the texts that
// need no quoting or escaping. tools/shortest_text checks ShortestText over every float.
#include "answers/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace hopwise::answers {
namespace {

std::string ToCharsText(float value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

TEST(AnswerNumberTextTest, ShortestTextIsToCharsTextAtTheEdges) {
  struct Case {
    float value;
    const char* text;
  };
  const std::vector<Case> cases{
      // Whole numbers: the digits, unless the scientific text is shorter; 2^24 and beyond go to std::to_chars.
      {0.0f, "0"},
      {-0.0f, "-0"},
      {89.0f, "89"},
      {-179.0f, "-179"},
      {99999.0f, "99999"},
      {100000.0f, "1e+05"},
      {-100000.0f, "-1e+05"},
      {100001.0f, "100001"},
      {120000.0f, "120000"},
      {900000.0f, "9e+05"},
      {1200000.0f, "1200000"},
      {12000000.0f, "1.2e+07"},
      {12300000.0f, "12300000"},
      {16777215.0f, "16777215"},
      {16777216.0f, "16777216"},
      {16777218.0f, "16777218"},
      {123456792.0f, "123456792"},  // fixed notation writes a whole float exactly, not its shortest digits
      {1e16f, "1e+16"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {-std::numeric_limits<float>::max(), "-3.4028235e+38"},
      // Fractions: the fewest digits that read back, the nearest to the value of those.
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {-0.5f, "-0.5"},
      {4388.4316f, "4388.4316"},
      {359.98022f, "359.98022"},
      {11.1529875f, "11.1529875"},
      {8388607.5f, "8388607.5"},
      {1e-3f, "0.001"},
      {1.2e-4f, "0.00012"},
      {1e-4f, "1e-04"},
      {1.5e-5f, "1.5e-05"},
      {0x1p-20f, "9.536743e-07"},
      {0x1p-30f, "9.313226e-10"},
      {std::nextafter(0x1p-30f, 0.0f), "9.313225e-10"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-std::numeric_limits<float>::denorm_min(), "-1e-45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortestText(c.value), c.text);
    EXPECT_EQ(ShortestText(c.value), ToCharsText(c.value));
  }
  for (const float value : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(ShortestText(value), "");
    EXPECT_EQ(JsonNumberText(value), "null");
  }
}

// A sample of every kind of float (every 4099th bit pattern, about a million), beside the edge cases above.
TEST(AnswerNumberTextTest, ShortestTextIsToCharsTextOverASampleOfAllFloats) {
  int differing = 0;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 4099) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(value) || ShortestText(value) == ToCharsText(value)) continue;
    if (++differing <= 5)
      ADD_FAILURE() << "bits " << bits << ": " << ShortestText(value) << " against " << ToCharsText(value);
  }
  EXPECT_EQ(differing, 0);
}

// What nlohmann-json writes for JsonNumber(value): its text of the double the shortest digits read back as.
std::string NlohmannText(float value) { return JsonNumber(value).dump(); }

std::string JsonText(float value) {
  char buffer[kJsonNumberTextMost];
  return std::string(buffer, WriteJsonNumberText(buffer, value));
}

// WriteJsonNumberText is nlohmann-json's text of JsonNumber: whole numbers with ".0" where the shortest text goes
// scientific, on both sides of 2^24, and fractions whose digits are longer than the shortest text; over a sample of
// all floats too. tools/shortest_text --json checks every float its own writer takes.
TEST(AnswerNumberTextTest, JsonNumberTextIsNlohmannJsonsText) {
  struct Case {
    float value;
    const char* text;
  };
  const std::vector<Case> cases{
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {89.0f, "89.0"},
      {-179.0f, "-179.0"},
      {100000.0f, "100000.0"},
      {-900000.0f, "-900000.0"},
      {12000000.0f, "12000000.0"},
      {16777215.0f, "16777215.0"},
      {16777216.0f, "16777216.0"},
      {1e16f, "1e+16"},
      {0.5f, "0.5"},
      {-23.4567f, "-23.4567"},
      {8388607.5f, "8388607.5"},
      {0.001f, "0.001"},
      {std::bit_cast<float>(0x3ab52fe9u), "0.0013823481999999999"},
      {1.2e-4f, "0.00012"},
      {1e-4f, "0.0001"},
      {1.5e-5f, "1.5e-05"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonText(c.value), c.text);
    EXPECT_EQ(JsonText(c.value), NlohmannText(c.value));
  }
  int differing = 0;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 4099) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (JsonText(value) == NlohmannText(value)) continue;
    if (++differing <= 5)
      ADD_FAILURE() << "bits " << bits << ": " << JsonText(value) << " against " << NlohmannText(value);
  }
  EXPECT_EQ(differing, 0);
}

TEST(AnswerNumberTextTest, BareFieldsAreThoseWrittenAsTheyAre) {
  struct Case {
    std::string text;
    std::string csv;
    std::string json;
  };
  const std::vector<Case> cases{
      {"2F2", "2F2", "\"2F2\""},
      {"", "", "\"\""},
      {"S9+20", "S9+20", "\"S9+20\""},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "back\\slash", "\"back\\\\slash\""},
      {"line\nend", "\"line\nend\"", "\"line\\nend\""},
      {"tab\t", "tab\t", "\"tab\\t\""},
      {"del\x7f", "del\x7f", "\"del\x7f\""},
      {"caf\xC3\xA9", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"bad\xFF", "bad\xEF\xBF\xBD", "\"bad\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvField(c.text), c.csv);
    EXPECT_EQ(JsonStringText(c.text), c.json);
    // A field called bare is written as it is; one not called bare may still be (é), never the other way.
    if (IsBareCsvField(c.text)) {
      EXPECT_EQ(c.csv, c.text);
    }
    if (IsBareJsonString(c.text)) {
      EXPECT_EQ(c.json, "\"" + c.text + "\"");
    }
  }
  EXPECT_TRUE(IsBareCsvField("2F2"));
  EXPECT_FALSE(IsBareCsvField("a,b"));
  EXPECT_TRUE(IsBareJsonString("S9+20"));
  EXPECT_FALSE(IsBareJsonString("back\\slash"));
}

}  // namespace
}  // namespace hopwise::answers
