// Maidenhead locators: the centre of each cell (longitude west positive), the locator of a point back, and the
// reason given for texts that are not locators.
#include "geo/locator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

namespace hopwise {
namespace {

TEST(LocatorTest, CentresOfCellsIncludingTheGridEdges) {
  struct Case {
    const char* locator;
    double northDeg;
    double westDeg;
    const char* canonical;  // the locator of that centre, as LocatorOf writes it
  };
  const Case cases[] = {
      {"JO01", 51.5, -1.0, "JO01"},
      {"jo01", 51.5, -1.0, "JO01"},
      {"FN31pr", 41.729167, 72.708333, "FN31pr"},
      {"fn31PR", 41.729167, 72.708333, "FN31pr"},
      {"IO91wm45", 51.522917, 0.129167, "IO91wm45"},
      {"QF56", -33.5, -151.0, "QF56"},
      {"JJ", 5.0, -10.0, "JJ"},
      // The corners of the grid: the south-west and north-east cells at every precision.
      {"AA", -85.0, 170.0, "AA"},
      {"RR", 85.0, -170.0, "RR"},
      {"AA00aa00", -90.0 + 1.0 / 480.0, 180.0 - 1.0 / 240.0, "AA00aa00"},
      {"RR99xx99", 90.0 - 1.0 / 480.0, -180.0 + 1.0 / 240.0, "RR99xx99"},
      {"rr99XX", 90.0 - 1.0 / 48.0, -180.0 + 1.0 / 24.0, "RR99xx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locator);
    const auto centre = LocatorCentre(c.locator);
    ASSERT_TRUE(std::holds_alternative<GeoPoint>(centre));
    const GeoPoint point = std::get<GeoPoint>(centre);
    EXPECT_NEAR(point.latitudeDeg, c.northDeg, 1e-5);
    EXPECT_NEAR(point.longitudeDeg, c.westDeg, 1e-4);
    EXPECT_EQ(LocatorOf(point, static_cast<int>(std::string(c.locator).size())), c.canonical);
  }
}

TEST(LocatorTest, LocatorsOfPointsAtTheEdgesOfTheGrid) {
  struct Case {
    GeoPoint point;
    int characters;
    const char* locator;
  };
  const Case cases[] = {
      {{51.5f, 0.1f}, 6, "IO91wm"},                                   // London: west of Greenwich
      {{48.4f, 123.3f}, 6, "CN88ij"},                                 // Victoria
      {{-33.9f, -151.2f}, 4, "QF56"},                                 // Sydney
      {{90.0f, 0.0f}, 6, "JR09ax"},                                   // the north pole lies in the northmost row
      {{-90.0f, 0.0f}, 6, "JA00aa"},  {{0.0f, 180.0f}, 6, "AJ00aa"},  // 180 west and 180 east are the same meridian
      {{0.0f, -180.0f}, 6, "AJ00aa"}, {{0.0f, -179.99f}, 6, "RJ90xa"},
      {{10.0f, 540.0f}, 4, "AK00"},  // longitudes are taken round the Earth
      {{51.5f, 0.1f}, 5, "IO91wm"},  // an odd length gives six characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locator);
    EXPECT_EQ(LocatorOf(c.point, c.characters), c.locator);
  }
  EXPECT_EQ(LocatorOf({std::numeric_limits<float>::quiet_NaN(), 0.0f}), "");
}

TEST(LocatorTest, TextsThatAreNotLocatorsSayWhy) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"JO0", "2, 4, 6 or 8 characters"},
      {"", "2, 4, 6 or 8 characters"},
      {"JO01abc", "2, 4, 6 or 8 characters"},
      {"JO01ab12x", "2, 4, 6 or 8 characters"},
      {"SA", "the first two characters are letters A to R"},
      {"J001", "the first two characters are letters A to R"},
      {"JOA1", "the third and fourth characters are digits"},
      {"JO01yz", "the fifth and sixth characters are letters A to X"},
      {"JO01a1", "the fifth and sixth characters are letters A to X"},
      {"JO01ab4c", "the seventh and eighth characters are digits"},
      {"JO 1", "the third and fourth characters are digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto centre = LocatorCentre(c.text);
    ASSERT_TRUE(std::holds_alternative<LocatorProblem>(centre));
    EXPECT_EQ(std::get<LocatorProblem>(centre).reason, c.reason);
  }
}

}  // namespace
}  // namespace hopwise
