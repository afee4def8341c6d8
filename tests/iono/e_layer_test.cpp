/*
 * Checks the E layer model from foE up to two searches that depend on the layer's ratio, which is
 * the frequency divided by the layer's MUF. The sun's zenith angle gives foE, foE times the ray's
 * secant gives the MUF, and a ratio of about 0.95 then decides penetration and skew. Expected
 * search results are rebuilt from ELayerAtPoint, PointAlongPath and HopElevationAngle. The hour is
 * passed as a variable that the callee may change, so the tests set it anew before comparing
 * calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geo/great_circle.h"
#include "iono/e_layer.h"

namespace hopwise {
namespace {

constexpr float kMhzTol = 0.0001f;

TEST(ECriticalFrequency, ZenithAngleLaw) {
  struct Case {
    float zenithDeg, sunspots, expectedMhz;
  };
  const float a100 = 3.35f + 0.00536f * 100.0f;
  // Up to 85 degrees the factor is cos(chi)^0.3, so 0.0871557^0.3 = 0.48093. Beyond that the
  // figures follow (chi - 80)^-0.5: 5.001^-0.5 = 0.44717 just past the step and 40^-0.5 = 0.15811
  // at 120 degrees.
  const Case cases[] = {
      {0.0f, 0.0f, 3.35f},  // subsolar point without sunspots
      {0.0f, 100.0f, a100},
      {90.0f, 100.0f, a100 * 0.3162278f},    // a * 10^-0.5
      {85.0f, 100.0f, a100 * 0.4809338f},    // last angle of the cosine law
      {85.001f, 100.0f, a100 * 0.4471689f},  // just past it foE steps down
      {120.0f, 100.0f, a100 * 0.1581139f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chi " << c.zenithDeg);
    EXPECT_NEAR(ECriticalFrequency(c.zenithDeg, c.sunspots), c.expectedMhz, kMhzTol);
  }
  // An angle outside 0..180 whose cosine is negative gives 0, not a NaN root.
  EXPECT_EQ(ECriticalFrequency(-120.0f, 100.0f), 0.0f);
}

TEST(ELayerAtPoint, MufRatioAndZenith) {
  float hour = 12.0f;
  // Noon UT at longitude 0, with the latitude equal to the declination, puts the sun overhead. The
  // last two arguments are the ray's elevation and the frequency.
  const ELayerResult vertical = ELayerAtPoint(hour, {20.0f, 0.0f}, 20.0f, 100.0f, 90.0f, 7.0f);
  EXPECT_NEAR(vertical.zenithDeg, 0.0f, 0.05f);             // float arc cosine near 1
  EXPECT_NEAR(vertical.eMufMhz, vertical.foEMhz, kMhzTol);  // secant 1 at 90 degrees
  EXPECT_NEAR(vertical.ratio, 7.0f / vertical.eMufMhz, 1e-6f);

  hour = 12.0f;
  // The secant stays finite for a horizontal ray: 1 / sqrt(0.035) is about 5.35, so the E MUF is
  // that many times foE.
  const ELayerResult grazing = ELayerAtPoint(hour, {20.0f, 0.0f}, 20.0f, 100.0f, 0.0f, 7.0f);
  EXPECT_NEAR(grazing.eMufMhz, grazing.foEMhz / std::sqrt(0.035f), 0.001f);
}

TEST(ELayerAtPoint, RaisesANegativeHourInTheCallersVariable) {
  float hour = -1.0f;
  const ELayerResult raised = ELayerAtPoint(hour, {40.0f, 80.0f}, 10.0f, 50.0f, 10.0f, 5.0f);
  EXPECT_EQ(hour, 23.0f);
  float h23 = 23.0f;
  const ELayerResult direct = ELayerAtPoint(h23, {40.0f, 80.0f}, 10.0f, 50.0f, 10.0f, 5.0f);
  EXPECT_EQ(raised.zenithDeg, direct.zenithDeg);
  EXPECT_EQ(raised.ratio, direct.ratio);
}

// The angle is the arc sine of the second argument over the first: 5 / 10 gives 30 degrees. A
// quotient of 1 or more is held at 90, and a first argument of zero or less hands back the third.
TEST(ECriticalAngle, ArcSineOrPreviousValue) {
  EXPECT_NEAR(ECriticalAngle(10.0f, 5.0f, 0.0f), 30.0f, 0.001f);
  EXPECT_EQ(ECriticalAngle(10.0f, 10.0f, 0.0f), 90.0f);
  EXPECT_EQ(ECriticalAngle(10.0f, 12.0f, 0.0f), 90.0f);
  EXPECT_EQ(ECriticalAngle(0.0f, 5.0f, 17.5f), 17.5f);
  EXPECT_EQ(ECriticalAngle(-3.0f, 5.0f, 17.5f), 17.5f);
}

// Longitude counts positive to the west, so 15 UT is about 10 h local time here, in daylight.
const GeoPoint kEnd{40.0f, 75.0f};
constexpr float kBearingDeg = 60.0f;
constexpr float kDeclinationDeg = 10.0f;
constexpr float kSunspots = 100.0f;

// At 0.5 MHz no distance passes, so the search runs out at its shortest one. The elevation then
// holds a marker instead of an angle, while the point and ratio still describe 100 km.
TEST(FindEPenetration, NoPenetrationEndsAt100Km) {
  float hour = 15.0f;
  const EPenetration p = FindEPenetration(kBearingDeg, hour, 0.5f, kSunspots, kDeclinationDeg, kEnd);
  EXPECT_EQ(p.elevationDeg, kNoPenetrationDeg);
  EXPECT_EQ(p.penetrationKm, 100.0f);
  EXPECT_LE(p.ratio, 0.95f);
  const GeoPoint at100 = PointAlongPath(100.0f / 111.111f, kBearingDeg, kEnd);
  EXPECT_EQ(p.point.latitudeDeg, at100.latitudeDeg);
  EXPECT_EQ(p.point.longitudeDeg, at100.longitudeDeg);
}

TEST(FindEPenetration, HighFrequencyPenetratesAt1000Km) {
  float hour = 15.0f;
  const EPenetration p = FindEPenetration(kBearingDeg, hour, 30.0f, kSunspots, kDeclinationDeg, kEnd);
  EXPECT_EQ(p.penetrationKm, 1000.0f);
  EXPECT_EQ(p.elevationDeg, HopElevationAngle(1000.0f / 111.111f, 0.9822586f));
  EXPECT_GT(p.ratio, 0.95f);
}

// Recomputes the ratio for one distance outside the search, with its own hour so that no call
// affects the next. Dividing by 111.111 turns kilometres into degrees of arc.
float RatioAt(float km, float frequencyMhz) {
  float hour = 15.0f;
  const float arcDeg = km / 111.111f;
  return ELayerAtPoint(hour, PointAlongPath(arcDeg, kBearingDeg, kEnd), kDeclinationDeg, kSunspots,
                       HopElevationAngle(arcDeg, 0.9822586f), frequencyMhz)
      .ratio;
}

// The search goes down from 1000 km in 100 km steps to 500 km, then in 50 km steps, and stops
// at the first distance whose ratio is above 0.95 (the one tried before it was not).
TEST(FindEPenetration, FirstPenetratedDistanceOfTheSearch) {
  struct Case {
    float frequencyMhz, expectedKm, previousKm;
  };
  // The 13 MHz row crosses into the 50 km steps: 500 km fails and 450 km passes. At 5 MHz the
  // distance is 100 km, the same as when nothing penetrates, so only the ratio and elevation tell
  // the two outcomes apart.
  const Case cases[] = {
      {18.0f, 900.0f, 1000.0f}, {15.0f, 600.0f, 700.0f}, {14.0f, 500.0f, 600.0f},
      {13.0f, 450.0f, 500.0f},  {7.0f, 200.0f, 250.0f},  {5.0f, 100.0f, 150.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequencyMhz << " MHz");
    float hour = 15.0f;
    const EPenetration p = FindEPenetration(kBearingDeg, hour, c.frequencyMhz, kSunspots, kDeclinationDeg, kEnd);
    EXPECT_EQ(p.penetrationKm, c.expectedKm);
    EXPECT_EQ(p.elevationDeg, HopElevationAngle(c.expectedKm / 111.111f, 0.9822586f));
    EXPECT_EQ(p.ratio, RatioAt(c.expectedKm, c.frequencyMhz));
    EXPECT_GT(p.ratio, 0.95f);
    EXPECT_LE(RatioAt(c.previousKm, c.frequencyMhz), 0.95f);
  }
}

TEST(FindEPenetration, RaisesANegativeHour) {
  float hour = -2.0f;
  const EPenetration p = FindEPenetration(kBearingDeg, hour, 5.0f, kSunspots, kDeclinationDeg, kEnd);
  EXPECT_EQ(hour, 22.0f);
  float h22 = 22.0f;
  EXPECT_EQ(p.elevationDeg, FindEPenetration(kBearingDeg, h22, 5.0f, kSunspots, kDeclinationDeg, kEnd).elevationDeg);
}

TEST(SkewAngle, OnlyNearTheHorizon) {
  for (float chi0 : {74.9f, 105.1f, 0.0f, 180.0f}) {
    SCOPED_TRACE(chi0);
    float hour = 12.0f;
    const SkewResult s = SkewAngle(hour, 30.0f, kSunspots, kDeclinationDeg, kEnd, chi0);
    EXPECT_EQ(s.skewDeg, 0.0f);
    EXPECT_FALSE(s.layerEvaluated);
  }
  // Both limits are inside the range. At 30 MHz the first angle, 0, already reaches the ratio, so
  // the skew is 0 as in the loop above and only layerEvaluated shows the difference.
  for (float chi0 : {75.0f, 105.0f}) {
    SCOPED_TRACE(chi0);
    float hour = 12.0f;
    const SkewResult s = SkewAngle(hour, 30.0f, kSunspots, kDeclinationDeg, kEnd, chi0);
    EXPECT_EQ(s.skewDeg, 0.0f);
    EXPECT_TRUE(s.layerEvaluated);
  }
}

TEST(SkewAngle, FirstAngleThatReachesTheRatio) {
  struct Case {
    float frequencyMhz, expectedDeg;
  };
  // At 12 UT the end point (75 W) is in its early morning.
  const Case cases[] = {{4.0f, 40.0f}, {4.5f, 35.0f}, {6.0f, 25.0f}, {8.5f, 15.0f}, {13.0f, 5.0f}, {14.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequencyMhz << " MHz");
    float hour = 12.0f;
    const SkewResult s = SkewAngle(hour, c.frequencyMhz, kSunspots, kDeclinationDeg, kEnd, 90.0f);
    EXPECT_EQ(s.skewDeg, c.expectedDeg);
    EXPECT_TRUE(s.layerEvaluated);
    float h = 12.0f;
    const ELayerResult last = ELayerAtPoint(h, kEnd, kDeclinationDeg, kSunspots, c.expectedDeg, c.frequencyMhz);
    EXPECT_EQ(s.foEMhz, last.foEMhz);
    // 40 degrees is the last angle of the search, so the ratio is not checked there; below it, the
    // returned angle must reach 0.95. Equality counts here, while FindEPenetration needs a ratio
    // above 0.95.
    if (c.expectedDeg < 40.0f) {
      EXPECT_GE(last.ratio, 0.95f);
    }
    // One 5 degree step earlier must still fall short, which proves that the search returned the
    // first angle that fits.
    if (c.expectedDeg > 0.0f) {
      h = 12.0f;
      EXPECT_LT(ELayerAtPoint(h, kEnd, kDeclinationDeg, kSunspots, c.expectedDeg - 5.0f, c.frequencyMhz).ratio, 0.95f);
    }
  }
}

}  // namespace
}  // namespace hopwise
