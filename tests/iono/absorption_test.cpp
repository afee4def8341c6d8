#include <gtest/gtest.h>

#include <cmath>

#include "iono/absorption.h"

namespace hopwise {
namespace {

// With f = 0.4 MHz the frequency term is 1, with foE = 1 and a vertical ray the secant is 1:
// the absorption is then 13 * b * w.
float Unit(int month, float ratio, float latitudeDeg) {
  return EAbsorption(month, ratio, latitudeDeg, 0.4f, 1.0f, 90.0f);
}

TEST(EAbsorption, WinterFactorBounds) {
  struct Case {
    int month;
    float latitudeDeg, factor;
  };
  const Case cases[] = {
      {12, 40.0f, 1.5f}, {12, 39.9f, 1.0f}, {12, 70.0f, 1.5f}, {1, 70.1f, 1.0f},  {1, 55.0f, 1.5f},
      {11, 55.0f, 1.2f}, {2, 40.0f, 1.2f},  {3, 55.0f, 1.0f},  {6, -55.0f, 1.5f}, {6, 55.0f, 1.0f},
      {7, -70.0f, 1.5f}, {5, -40.0f, 1.2f}, {8, -70.0f, 1.2f}, {8, -70.1f, 1.0f}, {12, -55.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "month " << c.month << " lat " << c.latitudeDeg);
    EXPECT_NEAR(Unit(c.month, 0.95f, c.latitudeDeg), 13.0f * c.factor, 1e-3f);
  }
}

TEST(EAbsorption, NearMufFactorAndSecant) {
  EXPECT_NEAR(Unit(3, 0.95f, 0.0f), 13.0f, 1e-3f);                               // b = 1 from 0.95
  EXPECT_NEAR(Unit(3, 0.9499f, 0.0f), 13.0f * (1.2f / 0.6501f - 0.41f), 1e-3f);  // about 1.44
  EXPECT_NEAR(Unit(3, 0.0f, 0.0f), 13.0f * 0.34f, 1e-3f);
  EXPECT_NEAR(Unit(3, 2.0f, 0.0f), 13.0f, 1e-3f);
  // Grazing ray: secant 1 / sqrt(1 - 0.965).
  EXPECT_NEAR(EAbsorption(3, 0.95f, 0.0f, 0.4f, 1.0f, 0.0f), 13.0f / std::sqrt(0.035f), 1e-3f);
  // A frequency term of 0 has no value: a loss far beyond any mode.
  EXPECT_EQ(EAbsorption(3, 0.5f, 0.0f, -0.6f, 2.0f, 10.0f), kUnusableAbsorptionDb);
}

TEST(ERefractionLoss, CapAndLaw) {
  struct Case {
    float frequencyMhz, txAngleDeg, rxAngleDeg, expectedDb, tolDb;
  };
  const Case cases[] = {
      {20.0f, 0.0f, 0.0f, 0.0f, 1e-6f},    {20.0f, 9.0f, 0.0f, 100.0f, 0.0f},    // x1 = 100
      {20.0f, 0.0f, 9.0f, 100.0f, 0.0f},   {20.0f, 4.0f, 0.0f, 46.554f, 0.01f},  // x1 = 44.4 degrees
      {20.0f, 7.2f, 0.0f, 241.87f, 0.05f},  // x1 = 80 is not above 80: the law, past 100 dB
      {20.0f, -9.0f, 0.0f, 100.0f, 0.0f},   // a negative angle is capped too, never a NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.txAngleDeg << " / " << c.rxAngleDeg);
    EXPECT_NEAR(ERefractionLoss(c.frequencyMhz, c.txAngleDeg, c.rxAngleDeg), c.expectedDb, c.tolDb);
  }
  EXPECT_NEAR(ERefractionLoss(20.0f, 4.0f, 4.0f), 2.0f * 46.554f, 0.02f);
}

TEST(ReduceDaysForLoss, HalvingSteps) {
  struct Case {
    float days, lossDb, txAngleDeg, rxAngleDeg, expected;
  };
  const Case cases[] = {
      {30.0f, 6.0f, 0.0f, 0.0f, 30.0f}, {30.0f, 12.0f, 0.0f, 0.0f, 15.0f},
      {30.0f, 24.0f, 0.0f, 0.0f, 7.5f}, {30.0f, 24.0f, 3.0f, 0.0f, 3.75f},
      {30.0f, 0.0f, 0.0f, 2.0f, 15.0f}, {20.0f, 18.0f, 1.0f, 1.0f, 20.0f * 0.35355339f / 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.days << " days " << c.lossDb << " dB");
    EXPECT_NEAR(ReduceDaysForLoss(c.days, c.lossDb, c.txAngleDeg, c.rxAngleDeg), c.expected, 1e-5f);
  }
  EXPECT_LT(ReduceDaysForLoss(30.0f, 6.01f, 0.0f, 0.0f), 30.0f);
}

}  // namespace
}  // namespace hopwise
