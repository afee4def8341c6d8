#include "raytrace/layer_models.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

#include "geo/great_circle.h"
#include "iono/e_layer.h"
#include "iono/f2_layer.h"

namespace hopwise {
namespace {

bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The run's layer models work out the zenith angles of the points they place ahead for the hour and declination
// asked for last, and hand them to the E and F2 layers at those points. Asked at another hour (a negative one, which
// the E layer raises, among them) or declination than the one they were worked out for, at a point other than the
// last one placed, after a new walk, or at a point placed ahead without its zenith angle (the caller expected only
// the ground there), the layers still give what the plain models give, bit for bit.
TEST(LayerModelsTest, ZenithAnglesWorkedOutAheadAreThoseOfTheirOwnHourAndDeclination) {
  const GeoPoint start{51.5f, 0.1f};
  const float bearingsDeg[] = {291.7f, 95.0f};
  const float hours[] = {18.0f, 18.0f, -6.0f, 23.5f, 18.0f};
  const float declinationsDeg[] = {23.4f, 23.4f, 23.4f, -11.0f, 23.4f};
  LayerModels run;
  for (const float bearingDeg : bearingsDeg) {
    for (int k = 1; k <= 40; ++k) {
      const std::size_t turn = static_cast<std::size_t>(k) % std::size(hours);
      const float hourAsked = hours[turn];
      const float declinationDeg = declinationsDeg[turn];
      const std::array<float, LayerModels::kPointsAhead> arcsDeg{
          0.9f * static_cast<float>(k), 0.9f * static_cast<float>(k + 1), 0.9f * static_cast<float>(k + 2)};
      // The points ahead of each turn, from none to all, with a layer expected at them or not.
      const auto layerAt = static_cast<LayerModels::LayersAhead>(k % 8);
      const GeoPoint point = run.PointAndNextAt(start, bearingDeg, arcsDeg, layerAt);
      const GeoPoint expectedPoint = PointAlongPath(arcsDeg[0], bearingDeg, start);
      ASSERT_TRUE(Same(point.latitudeDeg, expectedPoint.latitudeDeg));
      ASSERT_TRUE(Same(point.longitudeDeg, expectedPoint.longitudeDeg));
      // Every third turn asks at a point beside the one placed.
      const GeoPoint asked = k % 3 == 0 ? GeoPoint{point.latitudeDeg, point.longitudeDeg + 0.25f} : point;
      SCOPED_TRACE(testing::Message() << "bearing " << bearingDeg << " k " << k << " hour " << hourAsked);

      float hour = hourAsked;
      float expectedHour = hourAsked;
      const ELayerResult e = run.ELayer(hour, asked, declinationDeg, 105.0f, 12.5f, 14.2f);
      const ELayerResult expectedE = ELayerAtPoint(expectedHour, asked, declinationDeg, 105.0f, 12.5f, 14.2f);
      EXPECT_TRUE(Same(hour, expectedHour));
      EXPECT_TRUE(Same(e.zenithDeg, expectedE.zenithDeg));
      EXPECT_TRUE(Same(e.foEMhz, expectedE.foEMhz));
      EXPECT_TRUE(Same(e.ratio, expectedE.ratio));

      F2Inputs in;
      in.point = asked;
      in.hourUtc = k % 2 == 0 ? hour : hourAsked;  // the F2 layer takes the hour as given, raised or not
      in.fractionalMonth = 6.0f + 21.0f / 31.0f;
      in.sunspotNumber = 105.0f;
      in.elevationDeg = 12.5f;
      in.frequencyMhz = 14.2f;
      in.pathDistanceKm = 5500.0f;
      in.minFHops = 2.0f;
      in.f2HeightBaseKm = 327.5f;
      in.declinationDeg = declinationDeg;
      const F2Result f2 = run.F2Layer(in);
      const F2Result expectedF2 = F2AtControlPoint(in);
      EXPECT_TRUE(Same(f2.zenithDeg, expectedF2.zenithDeg));
      EXPECT_TRUE(Same(f2.foF2Mhz, expectedF2.foF2Mhz));
      EXPECT_TRUE(Same(f2.days, expectedF2.days));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace hopwise
