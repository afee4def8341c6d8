#include "geo/hop_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hopwise {
namespace {

[[nodiscard]] PathGeometry PathOf(float distanceKm, float centralAngleDeg) {
  PathGeometry path;
  path.distanceKm = distanceKm;
  path.centralAngleDeg = centralAngleDeg;
  return path;
}

[[nodiscard]] PathGeometry PathOf(float distanceKm) { return PathOf(distanceKm, distanceKm / 111.1f); }

TEST(PlanPathHops, HeightBaseDeclinationAndThreshold) {
  const PathGeometry at999 = PlanPathHops(PathOf(999.0f), PathDirection::kShort, 100.0f, 6.25f);
  EXPECT_EQ(at999.f2HeightBaseKm, 325.0f);
  EXPECT_FLOAT_EQ(at999.declinationDeg, 23.4f);
  EXPECT_EQ(at999.minElevationThresholdDeg, 5.0f);
  EXPECT_EQ(PlanPathHops(PathOf(1000.0f), PathDirection::kShort, 100.0f, 6.25f).minElevationThresholdDeg, 1.0f);
  // Distance and the short-path angle pass through.
  EXPECT_EQ(at999.distanceKm, 999.0f);
  EXPECT_EQ(at999.centralAngleDeg, 999.0f / 111.1f);
}

TEST(PlanPathHops, MinimumHopCountAndHighestOrder) {
  struct Case {
    const char* name;
    float distanceKm;
    float centralAngleDeg;
    float minFHops;
    float highestOrderArcDeg;
  };
  const Case cases[] = {
      // A small arc passes every elevation test, so only the 4000 km rule counts:
      // 10000 km starts at 3 hops (1 and 2 hops are longer than 4000 km).
      {"10000 km skips to 3 hops", 10000.0f, 10.0f, 3.0f, 10.0f / 6.0f},
      {"4000 km hops are allowed", 16000.0f, 40.0f, 4.0f, 40.0f / 6.0f},
      {"5 hops use hops + 3", 20000.0f, 50.0f, 5.0f, 50.0f / 8.0f},
      // A real 10000 km arc also needs 3 hops, this time for the 1 degree threshold.
      {"10000 km great circle", 10000.0f, 10000.0f / 111.1f, 3.0f, 10000.0f / 111.1f / 6.0f},
      {"3000 km great circle", 3000.0f, 3000.0f / 111.1f, 1.0f, 3000.0f / 111.1f / 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathGeometry plan =
        PlanPathHops(PathOf(c.distanceKm, c.centralAngleDeg), PathDirection::kShort, 100.0f, 6.5f);
    EXPECT_EQ(plan.minFHops, c.minFHops);
    EXPECT_FLOAT_EQ(plan.hopLengthKm, c.distanceKm / c.minFHops);
    EXPECT_FLOAT_EQ(plan.hopArcDeg, c.centralAngleDeg / c.minFHops);
    EXPECT_FLOAT_EQ(plan.highestOrderArcDeg, c.highestOrderArcDeg);
    const float ratio = 6367.0f / (325.0f + 6367.0f);
    EXPECT_EQ(plan.minHopElevationDeg, HopElevationAngle(plan.hopArcDeg / 2.0f, ratio));
    EXPECT_EQ(plan.highestOrderElevationDeg, HopElevationAngle(plan.highestOrderArcDeg / 2.0f, ratio));
    EXPECT_GE(plan.minHopElevationDeg, plan.minElevationThresholdDeg);
  }
}

// The elevation test rejects counts until the hop is short enough: one hop fewer stays below
// the threshold.
TEST(PlanPathHops, StopsAtTheFirstCountReachingTheThreshold) {
  for (const float distanceKm : {1500.0f, 6000.0f, 12000.0f, 19000.0f}) {
    SCOPED_TRACE(distanceKm);
    const PathGeometry plan = PlanPathHops(PathOf(distanceKm), PathDirection::kShort, 50.0f, 1.0f);
    const float fewerHops = plan.minFHops - 1.0f;
    if (fewerHops >= 1.0f && distanceKm / fewerHops <= 4000.0f) {
      const float ratio = 6367.0f / (plan.f2HeightBaseKm + 6367.0f);
      EXPECT_LT(HopElevationAngle(plan.centralAngleDeg / fewerHops / 2.0f, ratio), plan.minElevationThresholdDeg);
    }
  }
}

TEST(PlanPathHops, LongPathTakesItsAngleFromTheDistance) {
  const float shortKm = 5566.0f;
  const float longKm = 40074.0f - shortKm;
  const PathGeometry plan = PlanPathHops(PathOf(longKm, shortKm / 111.1f), PathDirection::kLong, 100.0f, 6.5f);
  EXPECT_FLOAT_EQ(plan.centralAngleDeg, longKm / 111.1f);
  EXPECT_FLOAT_EQ(plan.hopArcDeg, longKm / 111.1f / plan.minFHops);
  EXPECT_GE(plan.minFHops, 9.0f);  // at most 4000 km a hop
  // The short path keeps the given angle.
  EXPECT_EQ(PlanPathHops(PathOf(longKm, 50.0f), PathDirection::kShort, 100.0f, 6.5f).centralAngleDeg, 50.0f);
}

// Distances an operator can type (0, negative, overflowing) and sunspot numbers that put the
// F2 layer at or below the ground must end with a finite plan.
TEST(PlanPathHops, DegenerateInputsEndWithAFinitePlan) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float distanceKm;
    float centralAngleDeg;
    PathDirection direction;
    float sunspotNumber;
    float minFHops;
  };
  const Case cases[] = {
      {"zero distance", 0.0f, 0.0f, PathDirection::kShort, 100.0f, 1.0f},
      {"zero distance long", 0.0f, 0.0f, PathDirection::kLong, 100.0f, 1.0f},
      {"negative distance", -500.0f, -500.0f / 111.1f, PathDirection::kShort, 100.0f, 1.0f},
      {"infinite distance", kInf, kInf, PathDirection::kLong, 100.0f, 1.0f},
      {"NaN distance", kNan, kNan, PathDirection::kShort, 100.0f, 1.0f},
      {"F2 base at the ground", 3000.0f, 27.0f, PathDirection::kShort, -550.0f, 1000.0f},
      {"F2 base below the ground", 3000.0f, 27.0f, PathDirection::kShort, -2000.0f, 1000.0f},
      {"F2 base at minus the radius", 3000.0f, 27.0f, PathDirection::kShort, -13284.0f, 1000.0f},
      {"huge distance", 3e38f, 3e38f / 111.1f, PathDirection::kLong, 100.0f, 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathGeometry plan = PlanPathHops(PathOf(c.distanceKm, c.centralAngleDeg), c.direction, c.sunspotNumber, 6.5f);
    EXPECT_EQ(plan.minFHops, c.minFHops);
    for (const float value :
         {plan.centralAngleDeg, plan.distanceKm, plan.hopLengthKm, plan.hopArcDeg, plan.minHopElevationDeg,
          plan.highestOrderArcDeg, plan.highestOrderElevationDeg, plan.f2HeightBaseKm, plan.declinationDeg}) {
      EXPECT_TRUE(std::isfinite(value)) << value;
    }
  }
}

TEST(RHopLength, LongestArcWhoseElevationIsAboveTheAngle) {
  struct Case {
    float sunspotNumber;
    float angleDeg;
    int lengthKm;
  };
  // Arcs are D / 113.13 degrees at the E-layer height, the length twice that times 111.111;
  // a higher F2 layer (more sunspots) lets longer hops stay above the same angle.
  const Case cases[] = {
      {0.0f, 0.0f, 2750},    {150.0f, 0.0f, 3339}, {0.0f, 5.0f, 1768},
      {150.0f, 10.0f, 1768}, {0.0f, 40.0f, 196},   {0.0f, 89.0f, 196},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sunspotNumber << " " << c.angleDeg);
    EXPECT_EQ(RHopLength(c.sunspotNumber, c.angleDeg), c.lengthKm);
  }
  // An angle below every elevation stops at the first arc, 3000 km.
  EXPECT_EQ(RHopLength(100.0f, -90.0f), 5893);
}

}  // namespace
}  // namespace hopwise
