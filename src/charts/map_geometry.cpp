/*
 * Converts between places and picture points, and derives the land, daylight and path shapes a
 * world map is drawn from. GeoPoint longitudes are west positive while the formulas here work east
 * positive, so values pass through EastOf on the way in and the free Place on the way out. The
 * coastline rings and the land mask built from them are made on first use and then shared by later
 * calls. On a flat map, a path from GreatCirclePoints can cross the map's side edges, and
 * SplitAtAntimeridian cuts it there.
 */
#include "charts/map_geometry.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <memory>
#include <numbers>

#include "data/land_outline_data.h"
#include "geo/great_circle.h"
#include "geo/sun_position.h"
#include "geo/sun_times.h"

namespace hopwise {
namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kCentidegPerDeg = 100.0;
// Rings are closed along a pole or the 180th meridian within this much of it.
constexpr double kCutEdgeNearDeg = 0.01;
// Four cells per degree give 1440 x 720 = 1,036,800 bits, about 130 kB. IsLand therefore keeps the
// mask on the heap.
constexpr int kMaskCellsPerDeg = 4;
constexpr int kMaskColumns = 360 * kMaskCellsPerDeg;
constexpr int kMaskRows = 180 * kMaskCellsPerDeg;
constexpr int kMinutesPerDay = 1440;

double EastOf(GeoPoint point) { return -static_cast<double>(point.longitudeDeg); }
double LatOf(GeoPoint point) { return static_cast<double>(point.latitudeDeg); }

// Longitude (east positive) brought into -180..180 (180 itself stays: it is the right edge of a flat map).
double WrapLongitude(double longitudeEastDeg) {
  // Both edges pass unchanged, so -180 and 180 stay distinct. Other values are folded: 190 gives
  // -170 and -190 gives 170, while 540 gives -180.
  if (longitudeEastDeg >= -180.0 && longitudeEastDeg <= 180.0) return longitudeEastDeg;
  // std::fmod keeps the sign of its first argument, so a negative remainder needs one more turn
  // added before the shift back.
  double wrapped = std::fmod(longitudeEastDeg + 180.0, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  return wrapped - 180.0;
}

// The inverse of EastOf and LatOf: the sign of the longitude turns back to west positive and the
// values narrow to float.
GeoPoint Place(double latitudeDeg, double longitudeEastDeg) {
  return GeoPoint{static_cast<float>(latitudeDeg), static_cast<float>(-longitudeEastDeg)};
}

// The land mask: a bit per quarter-degree cell, set when the cell's centre is inside an odd number of rings,
// made by crossing every ring with each row's centre line.
class LandMask {
 public:
  LandMask() {
    const auto& rings = LandRings();
    std::vector<double> crossings;
    for (int row = 0; row < kMaskRows; ++row) {
      // Row 0 is the northernmost, with its centre line at 89.875 degrees.
      const double latitude = 90.0 - (row + 0.5) / kMaskCellsPerDeg;
      crossings.clear();
      for (const auto& ring : rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
          const GeoPoint a = ring[i];
          const GeoPoint b = ring[(i + 1) % ring.size()];
          const double latA = LatOf(a);
          const double latB = LatOf(b);
          // One end counts as above only when strictly above, so a vertex lying on the line is not
          // counted twice where the ring passes through it. Level edges are skipped as well, which
          // keeps the division below from dividing by zero.
          if ((latA > latitude) == (latB > latitude)) continue;
          const double t = (latitude - latA) / (latB - latA);
          crossings.push_back(EastOf(a) + t * (EastOf(b) - EastOf(a)));
        }
      }
      std::sort(crossings.begin(), crossings.end());
      // Sorted crossings alternate between entering and leaving land, so each pair bounds one
      // stretch. Crossings at 10 and 11 degrees east give columns 760 to 763, whose centres run
      // from 10.125 to 10.875. A stretch that contains no cell centre gives first > last and sets
      // nothing.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const int first = static_cast<int>(std::ceil((crossings[k] + 180.0) * kMaskCellsPerDeg - 0.5));
        const int last = static_cast<int>(std::floor((crossings[k + 1] + 180.0) * kMaskCellsPerDeg - 0.5));
        for (int column = std::max(first, 0); column <= std::min(last, kMaskColumns - 1); ++column) {
          bits_.set(static_cast<std::size_t>(row) * kMaskColumns + static_cast<std::size_t>(column));
        }
      }
    }
  }
  [[nodiscard]] bool At(int row, int column) const {
    return bits_.test(static_cast<std::size_t>(row) * kMaskColumns + static_cast<std::size_t>(column));
  }

 private:
  std::bitset<static_cast<std::size_t>(kMaskRows) * kMaskColumns> bits_;
};

}  // namespace

// The sine and cosine of the centre's latitude are fixed for the life of the frame, so they are
// computed once here for the inverse projection in Place.
MapFrame::MapFrame(MapProjection projection, GeoPoint centre, double width, double height)
    : projection_(projection),
      centre_(centre),
      width_(width),
      height_(height),
      sinCentreLat_(std::sin(LatOf(centre) * kRadPerDeg)),
      cosCentreLat_(std::cos(LatOf(centre) * kRadPerDeg)) {}

double MapFrame::DiscRadius() const { return std::min(width_, height_) / 2.0; }

// Distance from the centre grows linearly with the arc, and the cosine is subtracted because y
// runs down. In a 400 x 200 picture the radius is 100, so an arc of 90 at bearing 90 lands at
// (250, 100).
PlanePoint MapFrame::AtArc(double arcDeg, double bearingDeg) const {
  const double r = arcDeg / 180.0 * DiscRadius();
  const PlanePoint c = DiscCentre();
  return {c.x + r * std::sin(bearingDeg * kRadPerDeg), c.y - r * std::cos(bearingDeg * kRadPerDeg)};
}

PlanePoint MapFrame::Project(GeoPoint point) const {
  if (projection_ == MapProjection::kEquirectangular) {
    return {(WrapLongitude(EastOf(point)) + 180.0) / 360.0 * width_, (90.0 - LatOf(point)) / 180.0 * height_};
  }
  const ArcAndBearing ab = ArcAndBearingBetween(centre_, point);
  return AtArc(ab.arcDeg, ab.bearingDeg);
}

std::optional<GeoPoint> MapFrame::Place(PlanePoint point) const {
  if (projection_ == MapProjection::kEquirectangular) {
    if (point.x < 0.0 || point.x > width_ || point.y < 0.0 || point.y > height_) return std::nullopt;
    // The qualification is needed: inside this member the plain name Place would find
    // MapFrame::Place.
    return hopwise::Place(90.0 - point.y / height_ * 180.0, point.x / width_ * 360.0 - 180.0);
  }
  const PlanePoint c = DiscCentre();
  const double dx = point.x - c.x;
  // Flipping y makes north positive, so atan2(dx, dy) below is a bearing clockwise from north, in
  // radians.
  const double dy = c.y - point.y;
  const double r = std::hypot(dx, dy);
  if (r > DiscRadius()) return std::nullopt;
  const double arc = r / DiscRadius() * std::numbers::pi;
  const double bearing = std::atan2(dx, dy);
  const double sinLat = sinCentreLat_ * std::cos(arc) + cosCentreLat_ * std::sin(arc) * std::cos(bearing);
  // Rounding can push the sine slightly past 1, for which asin would return NaN.
  const double latitude = std::asin(std::clamp(sinLat, -1.0, 1.0));
  // This form of the longitude stays well conditioned with the centre at a pole.
  const double east = std::atan2(std::sin(bearing) * std::sin(arc),
                                 cosCentreLat_ * std::cos(arc) - sinCentreLat_ * std::sin(arc) * std::cos(bearing));
  return hopwise::Place(latitude * kDegPerRad, WrapLongitude(EastOf(centre_) + east * kDegPerRad));
}

ArcAndBearing ArcAndBearingBetween(GeoPoint from, GeoPoint to) {
  const double lat1 = LatOf(from) * kRadPerDeg;
  const double lat2 = LatOf(to) * kRadPerDeg;
  // The difference needs no wrapping, since it is used just through its sine and cosine.
  const double dLon = (EastOf(to) - EastOf(from)) * kRadPerDeg;
  const double cosArc = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dLon);
  const double y = std::sin(dLon) * std::cos(lat2);
  const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
  // atan2 of the two forms keeps the arc exact near 0 and 180 degrees.
  const double sinArc = std::hypot(y, x);
  ArcAndBearing result;
  result.arcDeg = std::atan2(sinArc, cosArc) * kDegPerRad;
  // x and y are the north and east parts of the direction. When both are zero there is no
  // direction and 0 is returned. Negative angles then get a full turn, so -90 becomes 270.
  result.bearingDeg = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x) * kDegPerRad;
  if (result.bearingDeg < 0.0) result.bearingDeg += 360.0;
  return result;
}

const std::vector<std::vector<GeoPoint>>& LandRings() {
  static const auto rings = [] {
    std::vector<std::vector<GeoPoint>> all;
    const auto points = LandOutlinePoints();
    std::size_t start = 0;
    // Each entry is the index just past a ring's last point, counted over all rings. Ends of 4 and
    // 9 would give points 0 to 3 and 4 to 8.
    for (const std::uint16_t end : LandRingEnds()) {
      std::vector<GeoPoint> ring;
      for (std::size_t i = start; i < end; ++i) {
        ring.push_back(
            Place(points[i].latitudeCentideg / kCentidegPerDeg, points[i].longitudeEastCentideg / kCentidegPerDeg));
      }
      all.push_back(std::move(ring));
      start = end;
    }
    return all;
  }();
  return rings;
}

bool IsCutEdge(GeoPoint a, GeoPoint b) {
  // The absolute value lets one end be at 180 east and the other at 180 west. Both ends must be
  // near the edge, so a coast that merely touches it is still a coast.
  const auto near = [](double value, double edge) { return std::fabs(value) >= edge - kCutEdgeNearDeg; };
  const bool meridian = near(EastOf(a), 180.0) && near(EastOf(b), 180.0);
  const bool pole = near(LatOf(a), 90.0) && near(LatOf(b), 90.0);
  return meridian || pole;
}

bool IsLand(GeoPoint point) {
  static const auto mask = std::make_unique<LandMask>();
  // The clamps take in the far edges: latitude -90 computes row 720 and longitude 180 column 1440,
  // each one past the last.
  const int row = std::clamp(static_cast<int>(std::floor((90.0 - LatOf(point)) * kMaskCellsPerDeg)), 0, kMaskRows - 1);
  const int column = std::clamp(static_cast<int>(std::floor((WrapLongitude(EastOf(point)) + 180.0) * kMaskCellsPerDeg)),
                                0, kMaskColumns - 1);
  return mask->At(row, column);
}

SunAtHour SunAt(float fractionalMonth, double hourUtc) {
  return SunAtHour{static_cast<double>(SolarDeclination(fractionalMonth)), hourUtc};
}

double ZenithDeg(const SunAtHour& sun, GeoPoint point) {
  return static_cast<double>(SolarZenithAngleKeepingHour(static_cast<float>(sun.hourUtc), point.latitudeDeg,
                                                         point.longitudeDeg, static_cast<float>(sun.declinationDeg)));
}

std::vector<GeoPoint> Terminator(const SunAtHour& sun) {
  // cos Z = sin(lat) sin(dec) + cos(lat) cos(dec) cos(H) = 0 gives tan(lat) = -cos(H) / tan(dec); at an equinox
  // the declination is kept just off 0 so the line stays a line.
  double declination = sun.declinationDeg;
  // A declination of exactly 0 would divide by zero below. The sign is kept because it decides
  // which pole is dark.
  if (std::fabs(declination) < 0.01) declination = declination < 0.0 ? -0.01 : 0.01;
  std::vector<GeoPoint> line;
  // The index runs to 360 inclusive, so the line reaches both side edges of a flat map.
  for (int index = 0; index <= 360; ++index) {
    const double east = -180.0 + index;
    // The hour angle of the sun model: west longitude minus (15 UT - 180).
    const double hourAngle = (-east - (sun.hourUtc * 15.0 - 180.0)) * kRadPerDeg;
    // Under the sun the hour angle is 0, so a declination of 20 puts the line at latitude -70
    // there.
    const double latitude = std::atan(-std::cos(hourAngle) / std::tan(declination * kRadPerDeg)) * kDegPerRad;
    line.push_back(Place(latitude, east));
  }
  return line;
}

std::vector<GeoPoint> GreatCirclePoints(GeoPoint from, GeoPoint to, api::PathDirection direction, float stepDeg) {
  const GreatCircleResult path = GreatCirclePath(from, to, direction);
  // The long path keeps the short path's angle and turns the bearing: it is the rest of the circle.
  const float arcDeg = direction == api::PathDirection::kLong ? 360.0f - path.centralAngleDeg : path.centralAngleDeg;
  // The lower limit on stepDeg prevents division by zero or a negative count. An arc of 10.2 in
  // steps of 0.5 becomes 21 equal steps of about 0.49.
  const int steps = std::max(1, static_cast<int>(std::ceil(arcDeg / std::max(stepDeg, 0.01f))));
  const GreatCircleWalk walk(from, path.bearingDeg);
  std::vector<GeoPoint> points{from};
  for (int k = 1; k < steps; ++k) {
    points.push_back(walk.PointAt(arcDeg * static_cast<float>(k) / static_cast<float>(steps)));
  }
  // The end is added as given instead of walked to, so it carries no rounding error. Equal ends
  // give two equal points.
  points.push_back(to);
  return points;
}

std::vector<std::vector<EastPoint>> SplitAtAntimeridian(const std::vector<GeoPoint>& points) {
  std::vector<std::vector<EastPoint>> pieces;
  if (points.empty()) return pieces;
  pieces.emplace_back();
  const auto east = [](GeoPoint p) { return WrapLongitude(EastOf(p)); };
  pieces.back().push_back({LatOf(points[0]), east(points[0])});
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double latA = LatOf(points[i - 1]);
    const double latB = LatOf(points[i]);
    const double eastA = east(points[i - 1]);
    const double eastB = east(points[i]);
    // A step of more than half the world east or west is the short way round over the 180th meridian.
    if (std::fabs(eastB - eastA) > 180.0) {
      // The line leaves by the edge on A's side and re-enters at the opposite one. From 170 east
      // to 170 west both distances are 10, so t is 0.5 and latitudes 10 and 20 meet the edge at
      // 15. If both points lie on the edges the distances sum to zero, and the middle is taken.
      const double edgeA = eastA > 0.0 ? 180.0 : -180.0;
      const double toEdge = std::fabs(edgeA - eastA);
      const double fromEdge = std::fabs(eastB + edgeA);
      const double t = toEdge + fromEdge > 0.0 ? toEdge / (toEdge + fromEdge) : 0.5;
      const double latitude = latA + t * (latB - latA);
      pieces.back().push_back({latitude, edgeA});
      pieces.emplace_back();
      pieces.back().push_back({latitude, -edgeA});
    }
    pieces.back().push_back({latB, eastB});
  }
  return pieces;
}

bool InGraylineWindow(std::int16_t year, std::int16_t dayOfYear, GeoPoint point, int minuteUtc) {
  const SunTimes times = SunriseSunset(year, dayOfYear, point.latitudeDeg, point.longitudeDeg);
  if (!times.minutesValid) return false;
  const auto near = [&](int eventMinute) {
    // Distance is measured round the clock: minutes 10 and 1430 are 1420 apart one way but 20 the
    // other.
    int apart = std::abs(minuteUtc - eventMinute) % kMinutesPerDay;
    apart = std::min(apart, kMinutesPerDay - apart);
    return apart <= times.graylineHalfWidthMin;
  };
  return near(times.sunriseMinute) || near(times.sunsetMinute);
}

std::optional<LatitudeBand> AllDayGraylineBand(std::int16_t year, std::int16_t dayOfYear) {
  constexpr int kTenthsOfPole = 899;
  std::optional<LatitudeBand> band;
  // Counting in whole tenths avoids accumulating float error, and stopping at 89.9 leaves out the
  // poles themselves.
  for (int tenths = -kTenthsOfPole; tenths <= kTenthsOfPole; ++tenths) {
    const float latitude = static_cast<float>(tenths) / 10.0f;
    const SunTimes times = SunriseSunset(year, dayOfYear, latitude, 0.0f);
    if (!times.minutesValid) continue;
    // The two windows cover the day when each of the two stretches between sunrise and sunset is at most
    // a window's whole width.
    int apart = (times.sunsetMinute - times.sunriseMinute) % kMinutesPerDay;
    if (apart < 0) apart += kMinutesPerDay;
    const int width = 2 * times.graylineHalfWidthMin;
    // The longer stretch is at least 720 minutes, so no latitude passes with a half-width under
    // 360.
    if (width < std::max(apart, kMinutesPerDay - apart)) continue;
    // The scan runs northwards, so the first latitude that passes sets both ends and later ones
    // move the northern end.
    if (!band) band = LatitudeBand{latitude, latitude};
    band->northDeg = latitude;
  }
  return band;
}

}  // namespace hopwise
