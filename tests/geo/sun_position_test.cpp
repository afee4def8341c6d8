/*
 * Checks the solar geometry against values that can be worked out by hand: declination from the
 * point in the year, local hour from longitude, and zenith angle from hour, place and declination.
 * Longitudes are positive to the west. The two zenith functions must agree on the angle but differ
 * in whether they change the caller's hour.
 */
#include "geo/sun_position.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hopwise {
namespace {

TEST(SolarDeclination, FollowsTheYearlyCosine) {
  struct Case {
    float fractionalMonth;
    float declinationDeg;
  };
  // 15 June is month 6.484, which is 0.234 months or 7.0 degrees past the peak, and 23.4 * cos(7.0
  // degrees) gives 23.22.
  const Case cases[] = {
      {6.25f, 23.4f}, {12.25f, -23.4f}, {3.25f, 0.0f}, {9.25f, 0.0f}, {6.0f + 15.0f / 31.0f, 23.22f},  // 15 June
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fractionalMonth);
    EXPECT_NEAR(SolarDeclination(c.fractionalMonth), c.declinationDeg, 0.01f);
  }
  // The radian constants are 30 degrees a month with the peak at m = 6.25.
  for (double m = 1.0; m < 13.0; m += 0.37) {
    SCOPED_TRACE(m);
    const double expectedDeg = 23.4 * std::cos((m - 6.25) * 30.0 * 3.14159265358979 / 180.0);
    EXPECT_NEAR(SolarDeclination(static_cast<float>(m)), expectedDeg, 1e-4);
  }
}

TEST(LocalTime, WestLongitudesAreBehindUtc) {
  struct Case {
    float hourUtc;
    float longitudeDeg;
    float localHour;
  };
  // Local time is UT less longitude / 15, wrapped by 24 hours: 2 - 5 = -3 becomes 21, and 30 + 1 =
  // 31 becomes 7. An exact 0 or 24 stays as it is.
  const Case cases[] = {
      {2.0f, 75.0f, 21.0f},  {20.0f, -75.0f, 1.0f}, {12.0f, 0.0f, 12.0f},
      {12.0f, 180.0f, 0.0f}, {24.0f, 0.0f, 24.0f},  {30.0f, -15.0f, 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hourUtc << " UT at " << c.longitudeDeg);
    EXPECT_FLOAT_EQ(LocalTime(c.hourUtc, c.longitudeDeg), c.localHour);
  }
}

TEST(SolarZenithAngle, SunOverheadAndOpposite) {
  struct Case {
    const char* name;
    float hourUtc;
    float latitudeDeg;
    float longitudeDeg;
    float declinationDeg;
    float zenithDeg;
  };
  const Case cases[] = {
      {"overhead at noon on 0", 12.0f, 15.0f, 0.0f, 15.0f, 0.0f},
      {"overhead at 18 UT at 90 west", 18.0f, -10.0f, 90.0f, -10.0f, 0.0f},
      {"midnight at the antipode", 0.0f, -15.0f, 0.0f, 15.0f, 180.0f},
      {"equinox sunset on the equator", 18.0f, 0.0f, 0.0f, 0.0f, 90.0f},
      {"pole in midsummer", 5.0f, 90.0f, 0.0f, 23.4f, 66.6f},
      {"48.4 N at local noon", 12.0f + 123.3f / 15.0f, 48.4f, 123.3f, 23.4f, 25.0f},
  };
  // Single-precision arc cosine resolves only about 0.02 degrees next to 0 and 180.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(SolarZenithAngleKeepingHour(c.hourUtc, c.latitudeDeg, c.longitudeDeg, c.declinationDeg), c.zenithDeg,
                0.03f);
  }
}

TEST(SolarZenithAngle, NegativeHourIsRaisedOnlyByTheRaisingForm) {
  float hour = -1.0f;
  // The hour is taken by reference, so it has to be a variable; -1 comes back as 23.
  const float raised = SolarZenithAngleRaisingHour(hour, 40.0f, 30.0f, 10.0f);
  EXPECT_EQ(hour, 23.0f);
  float alreadyPositive = 5.0f;
  (void)SolarZenithAngleRaisingHour(alreadyPositive, 40.0f, 30.0f, 10.0f);
  EXPECT_EQ(alreadyPositive, 5.0f);

  // The angle is the one of 23 UT either way.
  EXPECT_EQ(raised, SolarZenithAngleKeepingHour(23.0f, 40.0f, 30.0f, 10.0f));
  // Here -1 is used unraised, a full turn from 23, so the two angles agree only up to rounding.
  EXPECT_NEAR(SolarZenithAngleKeepingHour(-1.0f, 40.0f, 30.0f, 10.0f), raised, 0.001f);
}

}  // namespace
}  // namespace hopwise
