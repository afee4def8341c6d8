#include "geo/great_circle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include <cmath>

namespace hopwise {
namespace {

// Longitudes are west positive throughout.
constexpr GeoPoint kLondon{51.5074f, 0.1278f};
constexpr GeoPoint kNewYork{40.7128f, 74.0060f};

TEST(ClampedArcCos, ClampsOutsideUnitRangeAndMatchesArcCosInside) {
  EXPECT_EQ(ClampedArcCos(1.0f), 0.0f);
  EXPECT_EQ(ClampedArcCos(1.5f), 0.0f);
  EXPECT_EQ(ClampedArcCos(-1.0f), 3.141592f);
  EXPECT_EQ(ClampedArcCos(-7.0f), 3.141592f);
  for (const float x : {-0.999f, -0.5f, 0.0f, 0.3f, 0.9999f}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(ClampedArcCos(x), std::acos(x), 2e-6f);
  }
}

// London to New York on a sphere: about 5570 km, setting out at about 288 degrees
// (west-north-west) and arriving from the north-east (51 degrees back towards London).
TEST(GreatCirclePath, LondonNewYorkAgreesWithKnownFigures) {
  const GreatCircleResult out = GreatCirclePath(kLondon, kNewYork, PathDirection::kShort);
  EXPECT_NEAR(out.distanceKm, 5570.0f, 15.0f);
  EXPECT_NEAR(out.bearingDeg, 288.3f, 0.3f);
  EXPECT_NEAR(out.centralAngleDeg, 50.1f, 0.1f);

  const GreatCircleResult back = GreatCirclePath(kNewYork, kLondon, PathDirection::kShort);
  EXPECT_NEAR(back.bearingDeg, 51.2f, 0.3f);
  EXPECT_EQ(back.distanceKm, out.distanceKm);
}

TEST(GreatCirclePath, BearingsFollowTheFourQuadrantsAndTheMeridianRule) {
  struct Case {
    const char* name;
    GeoPoint from;
    GeoPoint to;
    float bearingDeg;
  };
  const Case cases[] = {
      // Same meridian: 0 is turned into 360 going north; going south gives 180.
      {"north along meridian", {10.0f, 20.0f}, {40.0f, 20.0f}, 360.0f},
      {"south along meridian", {40.0f, 20.0f}, {10.0f, 20.0f}, 180.0f},
      {"due east on equator", {0.0f, 0.0f}, {0.0f, -30.0f}, 90.0f},
      {"due west on equator", {0.0f, 0.0f}, {0.0f, 30.0f}, 270.0f},
      // Across the 180 meridian the west/east sense flips back.
      {"east across 180", {0.0f, -170.0f}, {0.0f, 170.0f}, 90.0f},
      {"west across 180", {0.0f, 170.0f}, {0.0f, -170.0f}, 270.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(GreatCirclePath(c.from, c.to, PathDirection::kShort).bearingDeg, c.bearingDeg, 0.01f);
  }
}

TEST(GreatCirclePath, LongPathGoesTheOtherWayRound) {
  const GreatCircleResult shortPath = GreatCirclePath(kLondon, kNewYork, PathDirection::kShort);
  const GreatCircleResult longPath = GreatCirclePath(kLondon, kNewYork, PathDirection::kLong);
  EXPECT_FLOAT_EQ(longPath.distanceKm, 40074.0f - shortPath.distanceKm);
  EXPECT_FLOAT_EQ(longPath.bearingDeg, shortPath.bearingDeg - 180.0f);
  EXPECT_EQ(longPath.centralAngleDeg, shortPath.centralAngleDeg);

  const GreatCircleResult eastward = GreatCirclePath(kNewYork, kLondon, PathDirection::kLong);
  EXPECT_FLOAT_EQ(eastward.bearingDeg, GreatCirclePath(kNewYork, kLondon, PathDirection::kShort).bearingDeg + 180.0f);
}

TEST(GreatCirclePath, UndefinedBearingsGetFixedFiniteValues) {
  struct Case {
    const char* name;
    GeoPoint from;
    GeoPoint to;
    float shortBearingDeg;
    float longBearingDeg;
    float distanceKm;
  };
  const Case cases[] = {
      // Single precision puts exact coincident or antipodal points up to 0.02 degrees apart
      // from their ideal, about 2 km.
      {"coincident", {48.4f, 123.3f}, {48.4f, 123.3f}, 0.0f, 180.0f, 0.0f},
      {"coincident, 10 N", {10.0f, 20.0f}, {10.0f, 20.0f}, 0.0f, 180.0f, 0.0f},
      {"coincident a turn apart", {-33.9f, -18.4f}, {-33.9f, 341.6f}, 0.0f, 180.0f, 0.0f},
      {"antipodal", {10.0f, 20.0f}, {-10.0f, -160.0f}, 0.0f, 180.0f, 19998.0f},
      {"antipodal across 180", {-48.4f, -100.0f}, {48.4f, 80.0f}, 0.0f, 180.0f, 19998.0f},
      {"north pole, any longitudes", {90.0f, 0.0f}, {90.0f, 45.0f}, 0.0f, 180.0f, 0.0f},
      {"from north pole", {90.0f, 0.0f}, {40.0f, 75.0f}, 180.0f, 0.0f, 5555.0f},
      {"from south pole", {-90.0f, 10.0f}, {-40.0f, -75.0f}, 0.0f, 180.0f, 5555.0f},
      {"pole to pole", {90.0f, 0.0f}, {-90.0f, 0.0f}, 0.0f, 180.0f, 19998.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GreatCircleResult shortPath = GreatCirclePath(c.from, c.to, PathDirection::kShort);
    EXPECT_EQ(shortPath.bearingDeg, c.shortBearingDeg);
    EXPECT_EQ(GreatCirclePath(c.from, c.to, PathDirection::kLong).bearingDeg, c.longBearingDeg);
    EXPECT_NEAR(shortPath.distanceKm, c.distanceKm, 3.0f);
  }
  // Towards a pole the formula works: due north from anywhere.
  const GreatCircleResult toPole = GreatCirclePath({40.0f, 75.0f}, {90.0f, 75.0f}, PathDirection::kShort);
  EXPECT_NEAR(std::remainder(toPole.bearingDeg, 360.0f), 0.0f, 0.03f);
}

// Mirrored latitudes with the far end 0.1 degrees of longitude off the transmitter's antipode (116 m, 660 m and
// 5.6 km away). For the first two single precision rounds the cosine of the central angle to -1, yet the bearings
// are those of the geometry, and the path crosses the equator a quarter turn east of the transmitter. Found
// 2026-12: such ends were given bearings 0 / 0 and a path over the pole, 90 degrees of longitude away. Ends typed
// exactly antipodal keep bearing 0 (their longitudes are stored a little more than 180 apart).
TEST(GreatCirclePath, NearAntipodalEndsKeepTheFormulasBearings) {
  struct Case {
    const char* name;
    GeoPoint tx;
    GeoPoint rx;
    float txBearingDeg;  // the true bearings, from the same formula in double precision
    float rxBearingDeg;
    GeoPoint midPath;
  };
  const Case cases[] = {
      {"89.4", {89.4f, 163.8f}, {-89.4f, -16.1f}, 90.050f, 270.050f, {0.0f, 73.85f}},
      {"86.6", {86.6f, 163.8f}, {-86.6f, -16.1f}, 90.050f, 270.050f, {0.0f, 73.85f}},
      {"60", {60.0f, 163.8f}, {-60.0f, -16.1f}, 90.043f, 270.043f, {0.0f, 73.85f}},
      {"exactly antipodal", {89.4f, 163.8f}, {-89.4f, -16.2f}, 0.0f, 0.0f, {0.6f, -16.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathGeometry path = PathGeometryBetween(c.tx, c.rx, PathDirection::kShort);
    EXPECT_NEAR(path.txBearingDeg, c.txBearingDeg, 0.06f);
    EXPECT_NEAR(path.rxBearingDeg, c.rxBearingDeg, 0.06f);
    const GeoPoint mid = PointAlongPath(path.centralAngleDeg / 2.0f, path.txBearingDeg, c.tx);
    EXPECT_NEAR(mid.latitudeDeg, c.midPath.latitudeDeg, 0.06f);
    EXPECT_NEAR(mid.longitudeDeg, c.midPath.longitudeDeg, 0.06f);
  }
}

TEST(PathGeometryBetween, FillsBothBearingsFromTheTwoDirections) {
  const PathGeometry path = PathGeometryBetween(kLondon, kNewYork, PathDirection::kShort);
  EXPECT_EQ(path.txBearingDeg, GreatCirclePath(kLondon, kNewYork, PathDirection::kShort).bearingDeg);
  EXPECT_EQ(path.rxBearingDeg, GreatCirclePath(kNewYork, kLondon, PathDirection::kShort).bearingDeg);
  EXPECT_EQ(path.distanceKm, GreatCirclePath(kLondon, kNewYork, PathDirection::kShort).distanceKm);
}

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// A path worked out once for both directions (and from ends whose latitude trigonometry is given) is the two
// great-circle computations, transmitter to receiver and back, bit for bit: over a grid of ends with the poles, the
// date line, the equator, coincident and antipodal pairs, both ways round.
TEST(PathGeometryOfTrig, IsBothGreatCirclePathsBitForBit) {
  const float latitudes[] = {90.0f, 89.99f, 51.5f, 0.5f, 0.0f, -33.9f, -90.0f};
  const float longitudes[] = {180.0f, -180.0f, 179.5f, 74.0f, 0.1f, 0.0f, -0.5f, -151.2f};
  std::vector<GeoPoint> ends;
  for (const float lat : latitudes) {
    for (const float lon : longitudes) ends.push_back(GeoPoint{lat, lon});
  }
  // Antipodes of a typed pair, just off them, and a pair a float apart.
  ends.push_back(GeoPoint{-51.5f, -179.9f});
  ends.push_back(GeoPoint{-51.5f, -179.89f});
  ends.push_back(GeoPoint{51.500004f, 0.1f});
  for (const PathDirection direction : {PathDirection::kShort, PathDirection::kLong}) {
    for (const GeoPoint tx : ends) {
      for (const GeoPoint rx : ends) {
        SCOPED_TRACE(testing::Message() << tx.latitudeDeg << "," << tx.longitudeDeg << " to " << rx.latitudeDeg << ","
                                        << rx.longitudeDeg << (direction == PathDirection::kLong ? " long" : ""));
        const GreatCircleResult outward = GreatCirclePath(tx, rx, direction);
        const GreatCircleResult inward = GreatCirclePath(rx, tx, direction);
        for (const PathGeometry& path :
             {PathGeometryOfTrig(PointTrigOf(tx), PointTrigOf(rx), direction), PathGeometryBetween(tx, rx, direction)}) {
          EXPECT_EQ(Bits(path.centralAngleDeg), Bits(inward.centralAngleDeg));
          EXPECT_EQ(Bits(path.distanceKm), Bits(inward.distanceKm));
          EXPECT_EQ(Bits(path.txBearingDeg), Bits(outward.bearingDeg));
          EXPECT_EQ(Bits(path.rxBearingDeg), Bits(inward.bearingDeg));
        }
        EXPECT_EQ(Bits(outward.centralAngleDeg), Bits(inward.centralAngleDeg));
      }
    }
  }
}

TEST(PointAlongPath, ReferencePoints) {
  struct Case {
    const char* name;
    float arcDeg;
    float bearingDeg;
    GeoPoint start;
    GeoPoint expected;
  };
  const Case cases[] = {
      {"arc 0 is the start", 0.0f, 37.0f, {60.0f, 10.0f}, {60.0f, 10.0f}},
      {"arc 0 southern", 0.0f, 200.0f, {-33.9f, -18.4f}, {-33.9f, -18.4f}},
      {"270 east from 0,0 is 90 west", 270.0f, 90.0f, {0.0f, 0.0f}, {0.0f, 90.0f}},
      {"90 east from 0,0", 90.0f, 90.0f, {0.0f, 0.0f}, {0.0f, -90.0f}},
      {"due north", 30.0f, 0.0f, {10.0f, 50.0f}, {40.0f, 50.0f}},
      {"wraps past 180", 40.0f, 270.0f, {0.0f, 160.0f}, {0.0f, -160.0f}},
      {"reaches 180", 90.0f, 270.0f, {0.0f, 90.0f}, {0.0f, 180.0f}},
      {"reaches -180", 90.0f, 90.0f, {0.0f, -90.0f}, {0.0f, -180.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GeoPoint p = PointAlongPath(c.arcDeg, c.bearingDeg, c.start);
    EXPECT_NEAR(p.latitudeDeg, c.expected.latitudeDeg, 0.001f);
    EXPECT_NEAR(p.longitudeDeg, c.expected.longitudeDeg, 0.001f);
  }
  EXPECT_EQ(PointAlongPath(0.0f, 123.0f, {60.0f, 10.0f}).longitudeDeg, 10.0f);
}

// Walking the central angle along the transmitter bearing ends at the receiver, on the
// short path and (backwards over the complement) on the long path.
TEST(PointAlongPath, WalkingTheWholePathReachesTheFarEnd) {
  struct Case {
    const char* name;
    GeoPoint tx;
    GeoPoint rx;
  };
  const Case cases[] = {
      {"London-New York", kLondon, kNewYork},
      {"Victoria-Sydney", {48.4f, 123.3f}, {-33.9f, -151.2f}},
      {"Cape Town-Tokyo", {-33.9f, -18.4f}, {35.7f, -139.7f}},
      {"same meridian", {-20.0f, 45.0f}, {50.0f, 45.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GreatCircleResult shortPath = GreatCirclePath(c.tx, c.rx, PathDirection::kShort);
    const GeoPoint end = PointAlongPath(shortPath.centralAngleDeg, shortPath.bearingDeg, c.tx);
    EXPECT_NEAR(end.latitudeDeg, c.rx.latitudeDeg, 0.05f);
    EXPECT_NEAR(end.longitudeDeg, c.rx.longitudeDeg, 0.05f);

    const GreatCircleResult longPath = GreatCirclePath(c.tx, c.rx, PathDirection::kLong);
    const GeoPoint longEnd = PointAlongPath(360.0f - longPath.centralAngleDeg, longPath.bearingDeg, c.tx);
    EXPECT_NEAR(longEnd.latitudeDeg, c.rx.latitudeDeg, 0.05f);
    EXPECT_NEAR(longEnd.longitudeDeg, c.rx.longitudeDeg, 0.05f);
  }
}

TEST(PointAlongPath, PolesGiveDefinedLongitudes) {
  struct Case {
    const char* name;
    float arcDeg;
    float bearingDeg;
    GeoPoint start;
    GeoPoint expected;
  };
  const Case cases[] = {
      // A point that lands on a pole keeps the start longitude.
      {"north to the pole", 90.0f, 0.0f, {0.0f, 30.0f}, {90.0f, 30.0f}},
      {"south to the pole", 60.0f, 180.0f, {-30.0f, -45.0f}, {-90.0f, -45.0f}},
      // Leaving a pole: the bearing is measured as from a start just off the pole.
      {"north pole, bearing 180", 30.0f, 180.0f, {90.0f, 20.0f}, {60.0f, 20.0f}},
      {"north pole, bearing 90", 30.0f, 90.0f, {90.0f, 20.0f}, {60.0f, -70.0f}},
      {"north pole, bearing 270", 30.0f, 270.0f, {90.0f, 20.0f}, {60.0f, 110.0f}},
      {"north pole, bearing 0", 30.0f, 0.0f, {90.0f, 20.0f}, {60.0f, -160.0f}},
      {"south pole, bearing 0", 30.0f, 0.0f, {-90.0f, 20.0f}, {-60.0f, 20.0f}},
      {"south pole, bearing 90", 30.0f, 90.0f, {-90.0f, 20.0f}, {-60.0f, -70.0f}},
      {"south pole, bearing 300", 30.0f, 300.0f, {-90.0f, 20.0f}, {-60.0f, 80.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GeoPoint p = PointAlongPath(c.arcDeg, c.bearingDeg, c.start);
    EXPECT_NEAR(p.latitudeDeg, c.expected.latitudeDeg, 0.001f);
    EXPECT_NEAR(p.longitudeDeg, c.expected.longitudeDeg, 0.001f);
  }
  // The pole conventions of both functions agree: a path leaving a pole reaches its receiver
  // when the transmitter longitude is the receiver's.
  const GeoPoint tx{90.0f, 75.0f};
  const GeoPoint rx{40.0f, 75.0f};
  const GreatCircleResult path = GreatCirclePath(tx, rx, PathDirection::kShort);
  const GeoPoint end = PointAlongPath(path.centralAngleDeg, path.bearingDeg, tx);
  EXPECT_NEAR(end.latitudeDeg, rx.latitudeDeg, 0.01f);
  EXPECT_NEAR(end.longitudeDeg, rx.longitudeDeg, 0.01f);
}

TEST(HopElevationAngle, GeometryOfAHop) {
  constexpr float kRatio = 6367.0f / (300.0f + 6367.0f);
  // The hop that leaves the ground horizontally: cos(halfArc) equals the ratio.
  const float grazingHalfArcDeg = std::acos(kRatio) * 57.29578f;
  EXPECT_NEAR(HopElevationAngle(grazingHalfArcDeg, kRatio), 0.0f, 0.01f);
  // Against the ray drawn from the ground point to the reflection point 300 km up.
  for (const double halfArcDeg : {0.5, 2.0, 10.0, 25.0}) {
    SCOPED_TRACE(halfArcDeg);
    const double halfArcRad = halfArcDeg * 3.14159265358979 / 180.0;
    const double up = 6667.0 * std::cos(halfArcRad) - 6367.0;
    const double along = 6667.0 * std::sin(halfArcRad);
    const double expectedDeg = std::atan2(up, along) * 180.0 / 3.14159265358979;
    EXPECT_NEAR(HopElevationAngle(static_cast<float>(halfArcDeg), kRatio), expectedDeg, 0.01);
  }
  // No ground length: straight up instead of dividing by zero.
  EXPECT_EQ(HopElevationAngle(0.0f, kRatio), 90.0f);
  EXPECT_EQ(HopElevationAngle(0.0f, 1.0f), 90.0f);
  EXPECT_EQ(HopElevationAngle(0.0f, 1.2f), -90.0f);
  EXPECT_EQ(HopElevationAngle(1e-44f, kRatio), 90.0f);
}

// The walk's points, and the sine and cosine of their latitudes that it hands over with them (which the zenith angle
// at the point then reads instead of working them out), are the plain functions' bit for bit; at the poles and at
// the start too, also when worked out two at a time.
TEST(GreatCircleWalk, GivesPointAlongPathBitForBit) {
  const GeoPoint starts[] = {kLondon, kNewYork, {90.0f, 20.0f}, {-90.0f, -20.0f}, {0.0f, 180.0f}, {-33.9f, -151.2f}};
  const float bearings[] = {0.0f, 45.5f, 90.0f, 179.99f, 180.0f, 181.0f, 270.0f, 359.9f};
  const float arcs[] = {0.0f, 0.001f, 1.5f, 45.0f, 90.0f, 179.9f, 180.0f, 180.1f, 270.0f, 359.999f, 360.0f};
  for (const GeoPoint start : starts) {
    for (const float bearing : bearings) {
      const GreatCircleWalk walk(start, bearing);
      for (const float arc : arcs) {
        SCOPED_TRACE(testing::Message() << start.latitudeDeg << "," << start.longitudeDeg << " bearing " << bearing
                                        << " arc " << arc);
        const GeoPoint expected = PointAlongPath(arc, bearing, start);
        const WalkedPoint got = walk.WalkedPointAt(arc);
        EXPECT_EQ(got.point.latitudeDeg, expected.latitudeDeg);
        EXPECT_EQ(got.point.longitudeDeg, expected.longitudeDeg);
        const SineCosine latitude = SineCosineOfDeg(expected.latitudeDeg);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.latitude.sine), std::bit_cast<std::uint32_t>(latitude.sine));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.latitude.cosine), std::bit_cast<std::uint32_t>(latitude.cosine));
        // Worked out side by side with any other arc, the point is the same.
        for (const float other : arcs) {
          for (const WalkedPoint& paired : {walk.WalkedPointsAt<2>({arc, other})[0], walk.WalkedPointsAt<3>({other, arc, other})[1],
                                             walk.WalkedPointsAt<4>({other, other, other, arc})[3]}) {
            EXPECT_EQ(Bits(paired.point.latitudeDeg), Bits(got.point.latitudeDeg));
            EXPECT_EQ(Bits(paired.point.longitudeDeg), Bits(got.point.longitudeDeg));
            EXPECT_EQ(Bits(paired.latitude.sine), Bits(got.latitude.sine));
            EXPECT_EQ(Bits(paired.latitude.cosine), Bits(got.latitude.cosine));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace hopwise
