// What a person types, as the library reads it for every front end: what is a number, what is out of a float's
// range, and the three ways of writing a place.
#include "hopwise/inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace hopwise::api {
namespace {

TEST(InputsTest, WhatIsANumber) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* text;
    bool number;
    float value;
  };
  const Case cases[] = {
      {"14.2", true, 14.2f}, {" 3 ", true, 3.0f},    {"+5", true, 5.0f},     {"5.", true, 5.0f},
      {".5", true, 0.5f},    {"-.5", true, -0.5f},   {"1e3", true, 1000.0f}, {"1e39", true, inf},
      {"-1e39", true, -inf}, {"1e-50", true, 0.0f},  {"", false, 0.0f},      {"nan", false, 0.0f},
      {"inf", false, 0.0f},  {"0x10", false, 0.0f},  {"1e", false, 0.0f},    {"--1", false, 0.0f},
      {"1,5", false, 0.0f},  {"12abc", false, 0.0f}, {"1D1", false, 0.0f},   {"1d1", false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = NumberOfText(c.text);
    ASSERT_EQ(value.has_value(), c.number);
    if (c.number) {
      EXPECT_EQ(*value, c.value);
    }
  }
}

TEST(InputsTest, ThreeWaysOfWritingAPlace) {
  struct Case {
    const char* text;
    float latitudeDeg;
    float longitudeDeg;  // west positive
    const char* name;
  };
  const Case cases[] = {
      {"IO91wm,London", 51.520832f, 0.125f, "London"},      {"io91WM", 51.520832f, 0.125f, "IO91wm"},
      {"51.5N,0.1W,London", 51.5f, 0.1f, "London"},         {"33.9s,151.2e", -33.9f, -151.2f, "RX"},
      {"-33.9,-151.2, Sydney ", -33.9f, -151.2f, "Sydney"}, {"0,180", 0.0f, 180.0f, "RX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Place place = ReadPlace("rx", c.text, "RX");
    EXPECT_FLOAT_EQ(place.latitudeDeg, c.latitudeDeg);
    EXPECT_FLOAT_EQ(place.longitudeDeg, c.longitudeDeg);
    EXPECT_EQ(place.name, c.name);
  }
  for (const char* bad : {"51.5", "-5N,0W", "51.5N,north", "91,0", "0,361", "1e39,0", "JO0", "nan,0"}) {
    SCOPED_TRACE(bad);
    try {
      (void)ReadPlace("tx", bad, "RX");
      ADD_FAILURE() << "accepted";
    } catch (const InvalidInput& error) {
      EXPECT_EQ(error.Field(), "tx");
    }
  }
  // The refusal quotes the coordinate as typed: its hemisphere letter was once put back in capitals ('-naN').
  const std::pair<const char*, const char*> refusals[] = {
      {"-nan,1", "'-nan' is not a latitude"},
      {"-5n, 0", "'-5n' is not a latitude"},
      {"1, 2.5.e ", "'2.5.e' is not a longitude"},
  };
  for (const auto& [text, message] : refusals) {
    SCOPED_TRACE(text);
    try {
      (void)ReadPlace("rx", text, "RX");
      ADD_FAILURE();
    } catch (const InvalidInput& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

}  // namespace
}  // namespace hopwise::api
