#include "setup/path_setup.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "geo/calendar.h"

namespace hopwise {
namespace {

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// The receivers of a map, moved one after another through ReceiverPaths (which keeps the transmitter's trigonometry,
// the date's declination and a row's latitude trigonometry), get the path TracePath and PlanHops give each of them
// afresh, bit for bit: rows at the poles and the equator, cells on the date line, at the transmitter's antipode and
// next to the transmitter itself, both ways round.
TEST(ReceiverPaths, TracesAndPlansAsTracePathAndPlanHops) {
  const GeoPoint transmitters[] = {{51.5f, 0.1f}, {-90.0f, 0.0f}, {0.0f, 180.0f}};
  const float latitudes[] = {90.0f, 51.5f, 0.0f, -51.5f, -89.5f};
  const float longitudes[] = {-180.0f, -179.9f, -0.1f, 0.1f, 74.0f, 179.9f, 180.0f};
  for (const PathDirection direction : {PathDirection::kShort, PathDirection::kLong}) {
    for (const GeoPoint tx : transmitters) {
      PathSetup setUp;
      setUp.transmitter.latitudeDeg = tx.latitudeDeg;
      setUp.transmitter.longitudeDeg = tx.longitudeDeg;
      setUp.pathDirection = direction;
      setUp.date.fractionalMonth = FractionalMonth(6, 21);
      setUp.solar.sunspotNumber = 105.0f;
      ReceiverPaths paths(setUp);
      for (const float lat : latitudes) {
        for (const float lon : longitudes) {
          SCOPED_TRACE(testing::Message() << tx.latitudeDeg << "," << tx.longitudeDeg << " to " << lat << "," << lon
                                          << (direction == PathDirection::kLong ? " long" : ""));
          setUp.receiver.latitudeDeg = lat;
          setUp.receiver.longitudeDeg = lon;
          PathSetup plain = setUp;
          TracePath(plain);
          PlanHops(plain);
          paths.TraceAndPlan(setUp);
          const PathGeometry& got = setUp.path;
          const PathGeometry& want = plain.path;
          for (const auto field : {&PathGeometry::centralAngleDeg, &PathGeometry::distanceKm,
                                   &PathGeometry::txBearingDeg, &PathGeometry::rxBearingDeg,
                                   &PathGeometry::minElevationThresholdDeg, &PathGeometry::minFHops,
                                   &PathGeometry::hopLengthKm, &PathGeometry::hopArcDeg,
                                   &PathGeometry::minHopElevationDeg, &PathGeometry::highestOrderArcDeg,
                                   &PathGeometry::highestOrderElevationDeg, &PathGeometry::f2HeightBaseKm,
                                   &PathGeometry::declinationDeg}) {
            EXPECT_EQ(Bits(got.*field), Bits(want.*field));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace hopwise
