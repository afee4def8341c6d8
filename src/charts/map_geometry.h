#pragma once
// The geometry of a world map (its grid of receivers is the library's CoverageGrid): the two projections
// (equirectangular, and azimuthal equidistant centred on the transmitter), the land of the built-in coastlines and the
// sun's day and night. Positions are GeoPoints (north and WEST positive, degrees) like everywhere else in the program;
// the pictures put east on the right.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "geo/coordinates.h"
#include "hopwise/values.h"

namespace hopwise {

enum class MapProjection { kEquirectangular, kAzimuthal };

struct PlanePoint {
  double x = 0.0;
  double y = 0.0;
};

// A projection onto a picture of width x height units (y down). The equirectangular map fills the picture with
// 180 W at the left and 90 N at the top. The azimuthal map is a disc of the picture's smaller side, centred on
// `centre`: the distance from the centre is the great-circle distance, the direction the bearing (north up), and
// the rim is the antipode.
class MapFrame {
 public:
  MapFrame(MapProjection projection, GeoPoint centre, double width, double height);

  [[nodiscard]] MapProjection Projection() const { return projection_; }
  [[nodiscard]] double Width() const { return width_; }
  [[nodiscard]] double Height() const { return height_; }
  [[nodiscard]] PlanePoint Project(GeoPoint point) const;
  // The place under a picture point; nothing outside the azimuthal disc.
  [[nodiscard]] std::optional<GeoPoint> Place(PlanePoint point) const;
  // The azimuthal disc: its centre and radius (the whole picture's centre and half its smaller side).
  [[nodiscard]] PlanePoint DiscCentre() const { return {width_ / 2.0, height_ / 2.0}; }
  [[nodiscard]] double DiscRadius() const;
  // The picture point at `arcDeg` of great-circle arc from the centre along `bearingDeg` (azimuthal).
  [[nodiscard]] PlanePoint AtArc(double arcDeg, double bearingDeg) const;

 private:
  MapProjection projection_;
  GeoPoint centre_;
  double width_;
  double height_;
  double sinCentreLat_;
  double cosCentreLat_;
};

// Great-circle arc (degrees, 0..180) and initial bearing (degrees, 0..360, 0 at a pole end) between two points.
struct ArcAndBearing {
  double arcDeg = 0.0;
  double bearingDeg = 0.0;
};
[[nodiscard]] ArcAndBearing ArcAndBearingBetween(GeoPoint from, GeoPoint to);

// Whether a point is on land by the built-in coastlines (looked up in a mask of quarter-degree cells made once).
[[nodiscard]] bool IsLand(GeoPoint point);

// The land rings of the built-in coastlines as GeoPoints, made once.
[[nodiscard]] const std::vector<std::vector<GeoPoint>>& LandRings();

// Segments of a ring that close it along the 180th meridian or along a pole: lines that are no coast and are not
// drawn as one.
[[nodiscard]] bool IsCutEdge(GeoPoint a, GeoPoint b);

// The sun at a UTC hour of a date (fractional month as the models take it: month + day / 31).
struct SunAtHour {
  double declinationDeg = 0.0;
  double hourUtc = 0.0;
};
[[nodiscard]] SunAtHour SunAt(float fractionalMonth, double hourUtc);
// The solar zenith angle (degrees) of the program's sun model at a place.
[[nodiscard]] double ZenithDeg(const SunAtHour& sun, GeoPoint point);
// The day/night line (zenith 90 degrees) as latitudes for longitudes from 180 W eastwards in whole degrees
// (361 points, longitude east positive = -180 + index).
[[nodiscard]] std::vector<GeoPoint> Terminator(const SunAtHour& sun);

// The great-circle path from `from` to `to` the way `direction` goes (the long path round the far side), walked in
// steps of at most `stepDeg` of arc; both ends included. Longitudes as the walk gives them (-180..180, west
// positive), so that consecutive points may lie on either side of the 180th meridian.
[[nodiscard]] std::vector<GeoPoint> GreatCirclePoints(GeoPoint from, GeoPoint to, api::PathDirection direction,
                                                      float stepDeg);

// The pieces of a line through places on a flat (equirectangular) map: cut where a step crosses the 180th
// meridian, each side ending at the map's edge on the latitude where the step crosses it. Longitudes of the
// pieces are east positive, -180..180.
struct EastPoint {
  double latitudeDeg = 0.0;
  double longitudeEastDeg = 0.0;
};
[[nodiscard]] std::vector<std::vector<EastPoint>> SplitAtAntimeridian(const std::vector<GeoPoint>& points);

}  // namespace hopwise

namespace hopwise {

// Whether a place is inside its grayline window at a minute of the UTC day: within the grayline half-width of
// its sunrise or its sunset by the sunrise model of the sun report (the windows of the possible grayline
// openings). A place where the sun neither rises nor sets is in none.
[[nodiscard]] bool InGraylineWindow(std::int16_t year, std::int16_t dayOfYear, GeoPoint point, int minuteUtc);

// The latitudes (degrees, north positive, to a tenth) between which the grayline windows of a date cover the whole
// day: near the edge of the polar night the sun stays so close to the horizon that the half-width of the window
// reaches its cap, and the grayline lies right round the world at every hour. Nothing when no latitude does.
struct LatitudeBand {
  float southDeg = 0.0f;
  float northDeg = 0.0f;
};
[[nodiscard]] std::optional<LatitudeBand> AllDayGraylineBand(std::int16_t year, std::int16_t dayOfYear);

}  // namespace hopwise
