// The map's geometry: the receiver grid, both projections, the land mask of the built-in coastlines and the sun's
// day/night line and grayline windows.
#include "charts/map_geometry.h"

#include "hopwise/coverage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geo/sun_times.h"

namespace hopwise {
namespace {

// West-positive GeoPoint from a latitude and an east-positive longitude, as atlases write them.
GeoPoint At(float latitudeDeg, float longitudeEastDeg) { return GeoPoint{latitudeDeg, -longitudeEastDeg}; }

TEST(MapGridTest, StepsThatDivide180AndAreAtLeastAQuarterDegree) {
  struct Case {
    double step;
    int rows;  // 0: refused
  };
  const Case cases[] = {{2.0, 90},
                        {1.0, 180},
                        {0.25, 720},
                        {0.3, 600},
                        {0.30000001192092896, 600},
                        {5.0, 36},
                        {180.0, 1},
                        {7.0, 0},
                        {0.2, 0},
                        {0.24, 0},
                        {0.0, 0},
                        {-2.0, 0},
                        {360.0, 0},
                        {static_cast<double>(NAN), 0},
                        {static_cast<double>(INFINITY), 0}};
  for (const Case& c : cases) {
    const auto grid = api::CoverageGridOfStep(c.step);
    if (c.rows == 0) {
      EXPECT_FALSE(grid) << c.step;
    } else {
      ASSERT_TRUE(grid) << c.step;
      EXPECT_EQ(grid->rows, c.rows) << c.step;
      EXPECT_EQ(grid->columns, 2 * c.rows) << c.step;
    }
  }
}

TEST(MapGridTest, CellCentresCoverBothPolesAndFindTheirOwnCell) {
  const api::CoverageGrid grid = *api::CoverageGridOfStep(2.0);
  EXPECT_EQ(grid.CellCount(), 16200u);
  const api::GridPoint first = grid.CellCentre(0);
  EXPECT_FLOAT_EQ(first.latitudeDeg, 89.0f);
  EXPECT_FLOAT_EQ(first.longitudeDeg, 179.0f);  // 179 W
  const api::GridPoint last = grid.CellCentre(grid.CellCount() - 1);
  EXPECT_FLOAT_EQ(last.latitudeDeg, -89.0f);
  EXPECT_FLOAT_EQ(last.longitudeDeg, -179.0f);  // 179 E
  for (std::size_t i = 0; i < grid.CellCount(); i += 7) {
    const api::GridPoint c = grid.CellCentre(i);
    EXPECT_EQ(grid.CellAt(static_cast<double>(c.latitudeDeg), -static_cast<double>(c.longitudeDeg)), i);
  }
  // The poles and the 180th meridian fall in the edge cells.
  EXPECT_EQ(grid.CellAt(90.0, 0.0) / 180, 0u);
  EXPECT_EQ(grid.CellAt(-90.0, 0.0) / 180, 89u);
  EXPECT_EQ(grid.CellAt(0.0, 180.0) % 180, 179u);
  EXPECT_EQ(grid.CellAt(0.0, -180.0) % 180, 0u);
  EXPECT_EQ(grid.CellAt(0.0, 541.0), grid.CellAt(0.0, -179.0));
}

TEST(MapFrameTest, EquirectangularPutsEastRightAndNorthUp) {
  const MapFrame frame(MapProjection::kEquirectangular, At(0, 0), 360.0, 180.0);
  const PlanePoint london = frame.Project(At(51.5f, -0.1f));
  EXPECT_NEAR(london.x, 179.9, 1e-4);
  EXPECT_NEAR(london.y, 38.5, 1e-4);
  const PlanePoint tokyo = frame.Project(At(35.7f, 139.7f));
  EXPECT_NEAR(tokyo.x, 319.7, 1e-4);
  const auto back = frame.Place(tokyo);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->latitudeDeg, 35.7f, 1e-4f);
  EXPECT_NEAR(back->longitudeDeg, -139.7f, 1e-4f);
  EXPECT_FALSE(frame.Place(PlanePoint{-1.0, 10.0}));
}

TEST(MapFrameTest, AzimuthalPutsDistanceAsRadiusAndBearingAsDirection) {
  // From the north pole the 0 meridian runs straight down from the centre (bearing 180), the equator is at half
  // the radius and the south pole on the rim.
  const MapFrame pole(MapProjection::kAzimuthal, At(90.0f, 0.0f), 400.0, 400.0);
  const PlanePoint equator = pole.Project(At(0.0f, 0.0f));
  EXPECT_NEAR(equator.x, 200.0, 1e-3);
  EXPECT_NEAR(equator.y, 300.0, 1e-3);  // half the radius of 200 below the centre
  const PlanePoint south = pole.Project(At(-90.0f, 0.0f));
  EXPECT_NEAR(std::hypot(south.x - 200.0, south.y - 200.0), 200.0, 1e-3);

  // From London: New York is to the west-north-west (about 288 degrees) at about 5570 km.
  const MapFrame london(MapProjection::kAzimuthal, At(51.5f, -0.1f), 720.0, 720.0);
  const PlanePoint centre = london.Project(At(51.5f, -0.1f));
  EXPECT_NEAR(centre.x, 360.0, 1e-3);
  EXPECT_NEAR(centre.y, 360.0, 1e-3);
  const ArcAndBearing ny = ArcAndBearingBetween(At(51.5f, -0.1f), At(40.7f, -74.0f));
  EXPECT_NEAR(ny.arcDeg * 111.1, 5570.0, 30.0);
  EXPECT_NEAR(ny.bearingDeg, 288.0, 1.0);
  const PlanePoint p = london.Project(At(40.7f, -74.0f));
  EXPECT_NEAR(std::hypot(p.x - 360.0, p.y - 360.0), ny.arcDeg / 180.0 * 360.0, 1e-3);
  EXPECT_LT(p.x, 360.0);  // west is left
  EXPECT_LT(p.y, 360.0);  // north of due west is up

  // Every place comes back from its picture point, also near the antipode and at the poles, and from maps
  // centred on either pole.
  const MapFrame southPole(MapProjection::kAzimuthal, At(-90.0f, 0.0f), 400.0, 400.0);
  for (const MapFrame* frame : {&london, &pole, &southPole}) {
    for (const GeoPoint place : {At(40.7f, -74.0f), At(-33.9f, 151.2f), At(-51.0f, 179.0f), At(89.0f, 45.0f),
                                 At(-89.0f, -120.0f), At(0.0f, 100.0f), At(66.6f, 180.0f)}) {
      const auto back = frame->Place(frame->Project(place));
      ASSERT_TRUE(back);
      EXPECT_NEAR(back->latitudeDeg, place.latitudeDeg, 1e-3f);
      const float dLon = std::remainder(back->longitudeDeg - place.longitudeDeg, 360.0f);
      EXPECT_NEAR(dLon * std::cos(place.latitudeDeg * 0.0174533f), 0.0f, 1e-3f)
          << place.latitudeDeg << " " << place.longitudeDeg;
    }
  }
  EXPECT_FALSE(london.Place(PlanePoint{0.0, 0.0}));  // a corner, outside the disc
}

TEST(LandTest, KnownPlacesOnLandAndAtSea) {
  struct Case {
    const char* name;
    float lat;
    float lonEast;
    bool land;
  };
  const Case cases[] = {
      {"Sahara", 23.0f, 10.0f, true},
      {"central Australia", -25.0f, 134.0f, true},
      {"Amazon", -5.0f, -62.0f, true},
      {"Siberia", 65.0f, 100.0f, true},
      {"Chukotka east of 180", 66.0f, -172.0f, true},
      {"Kansas", 38.5f, -98.0f, true},
      {"Greenland", 72.0f, -40.0f, true},
      {"south pole", -89.9f, 0.0f, true},
      {"Antarctica near 180", -85.0f, 179.9f, true},
      {"mid-Atlantic", 30.0f, -40.0f, false},
      {"central Pacific", 0.0f, -150.0f, false},
      {"Indian Ocean", -20.0f, 80.0f, false},
      {"north pole", 89.9f, 0.0f, false},
      {"Caspian Sea", 42.0f, 50.5f, false},
      {"Mediterranean", 35.0f, 18.0f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLand(At(c.lat, c.lonEast)), c.land) << c.name;
  EXPECT_GT(LandRings().size(), 100u);
}

TEST(SunMapTest, TerminatorLiesWhereTheSunModelPutsTheSunOnTheHorizon) {
  for (const float month : {3.7f, 6.68f, 9.7f, 12.68f}) {  // near both equinoxes and both solstices
    for (const double hour : {0.0, 7.5, 18.0}) {
      const SunAtHour sun = SunAt(month, hour);
      const std::vector<GeoPoint> line = Terminator(sun);
      ASSERT_EQ(line.size(), 361u);
      for (const GeoPoint& p : line) {
        ASSERT_TRUE(std::isfinite(p.latitudeDeg));
        // Where the line is steep a small step in latitude is a large one in zenith: check the sides instead.
        const GeoPoint north{p.latitudeDeg + 0.3f, p.longitudeDeg};
        const GeoPoint south{p.latitudeDeg - 0.3f, p.longitudeDeg};
        const double zn = ZenithDeg(sun, north);
        const double zs = ZenithDeg(sun, south);
        EXPECT_TRUE((zn - 90.0) * (zs - 90.0) <= 0.0 || std::fabs(ZenithDeg(sun, p) - 90.0) < 0.5)
            << month << " " << hour << " " << p.latitudeDeg << " " << p.longitudeDeg;
      }
    }
  }
  // Noon at Greenwich in June: the sun is high over the Sahara and it is night in the Pacific.
  const SunAtHour june = SunAt(6.68f, 12.0);
  EXPECT_LT(ZenithDeg(june, At(23.0f, 0.0f)), 10.0);
  EXPECT_GT(ZenithDeg(june, At(0.0f, 180.0f)), 150.0);
}

TEST(SunMapTest, GraylineWindowIsTheSunReportsWindowAroundSunriseAndSunset) {
  const std::int16_t doy = DayOfYear(21, 6);
  const GeoPoint london = At(51.5f, -0.1f);
  const SunTimes times = SunriseSunset(2025, doy, london.latitudeDeg, london.longitudeDeg);
  ASSERT_TRUE(times.minutesValid);
  EXPECT_TRUE(InGraylineWindow(2025, doy, london, times.sunriseMinute));
  EXPECT_TRUE(InGraylineWindow(2025, doy, london, times.sunsetMinute + times.graylineHalfWidthMin));
  EXPECT_FALSE(InGraylineWindow(2025, doy, london, times.sunsetMinute + times.graylineHalfWidthMin + 1));
  EXPECT_FALSE(InGraylineWindow(2025, doy, london, 12 * 60));
  // The midnight sun: no sunrise, no sunset, no grayline.
  EXPECT_FALSE(InGraylineWindow(2025, doy, At(80.0f, 15.0f), 0));
}

// The strip drawn right round the world at 65-67 N on a December map: there the half-width of the sun report's
// window reaches its cap of 720 minutes, so the windows of sunrise and sunset cover every minute of the day at
// every longitude. Just north of it the width falls to its floor of 10 minutes; June has no such strip.
TEST(SunMapTest, NearThePolarNightTheGraylineWindowLastsAllDay) {
  const std::int16_t december = DayOfYear(21, 12);
  const std::optional<LatitudeBand> band = AllDayGraylineBand(2026, december);
  ASSERT_TRUE(band.has_value());
  EXPECT_NEAR(band->southDeg, 65.1f, 0.051f);
  EXPECT_NEAR(band->northDeg, 66.5f, 0.051f);
  for (const float latitude : {65.5f, 66.0f}) {
    for (const float east : {-150.0f, -60.0f, 0.0f, 90.0f, 179.0f}) {
      for (int minute = 0; minute < 1440; minute += 10) {
        ASSERT_TRUE(InGraylineWindow(2026, december, At(latitude, east), minute))
            << latitude << " " << east << " " << minute;
      }
    }
  }
  EXPECT_EQ(SunriseSunset(2026, december, 66.0f, 0.0f).graylineHalfWidthMin, 720);
  EXPECT_EQ(SunriseSunset(2026, december, 67.0f, 0.0f).graylineHalfWidthMin, 10);
  EXPECT_FALSE(InGraylineWindow(2026, december, At(64.0f, 0.0f), 0));  // 64 N: a long window, not the whole day
  EXPECT_FALSE(AllDayGraylineBand(2026, DayOfYear(21, 6)).has_value());
}

TEST(GreatCirclePointsTest, PathsEndAtTheirPlacesAndAreCutAtTheEdgeOfTheFlatMap) {
  const GeoPoint tokyo = At(35.7f, 139.7f);
  const GeoPoint boston = At(42.4f, -71.1f);
  for (const auto direction : {api::PathDirection::kShort, api::PathDirection::kLong}) {
    const std::vector<GeoPoint> points = GreatCirclePoints(tokyo, boston, direction, 0.5f);
    ASSERT_GT(points.size(), 100u);
    EXPECT_EQ(points.front().latitudeDeg, tokyo.latitudeDeg);
    EXPECT_EQ(points.back().longitudeDeg, boston.longitudeDeg);
    for (std::size_t i = 1; i < points.size(); ++i) {
      ASSERT_LT(ArcAndBearingBetween(points[i - 1], points[i]).arcDeg, 0.51) << i;
    }
    // The short path goes over the North Pacific and crosses the 180th meridian once; the long one goes west
    // through Asia and the Atlantic and does not.
    const auto pieces = SplitAtAntimeridian(points);
    ASSERT_EQ(pieces.size(), direction == api::PathDirection::kShort ? 2u : 1u);
    if (pieces.size() == 2) {
      EXPECT_EQ(pieces[0].back().longitudeEastDeg, 180.0);
      EXPECT_EQ(pieces[1].front().longitudeEastDeg, -180.0);
      EXPECT_EQ(pieces[0].back().latitudeDeg, pieces[1].front().latitudeDeg);
      EXPECT_GT(pieces[0].back().latitudeDeg, 45.0);
    }
    for (const auto& piece : pieces) {
      for (std::size_t i = 1; i < piece.size(); ++i) {
        ASSERT_LT(std::fabs(piece[i].longitudeEastDeg - piece[i - 1].longitudeEastDeg), 5.0) << i;
      }
    }
  }
  // A path along the edge itself, and one of no length.
  EXPECT_EQ(
      SplitAtAntimeridian(GreatCirclePoints(At(10.0f, 180.0f), At(-10.0f, 180.0f), api::PathDirection::kShort, 1.0f))
          .size(),
      1u);
  EXPECT_EQ(GreatCirclePoints(tokyo, tokyo, api::PathDirection::kShort, 1.0f).size(), 2u);
}

}  // namespace
}  // namespace hopwise
