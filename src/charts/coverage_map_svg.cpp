/*
 * Builds one hour of a coverage map as a single SVG string, appended in painting order because
 * later elements cover earlier ones. CoverageMapSvg settles the layout first and makes a MapFrame
 * from it. The shading layers walk a raster and ask the frame which place lies under each sample,
 * while coastlines, the day/night line and the marks go the other way, from place to picture
 * point. Everything in the group "map" is measured from the map's top left corner, but titles and
 * legend are measured from the document's. The legend takes its fills and opacities from the same
 * constants and functions as the map, so the two agree.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "charts/chart_levels.h"
#include "charts/svg_chart.h"
#include "charts/svg_elements.h"
#include "geo/calendar.h"
#include "geo/sun_times.h"
#include "charts/coverage_map.h"

namespace hopwise {
namespace {

// Layout, in SVG user units (pixels).
constexpr double kMargin = 20.0;
// Holds three lines of text with baselines 16, 36 and 52 units below the margin, which leaves 4
// units above the map.
constexpr double kTitleHeight = 56.0;
constexpr double kEquirectangularWidth = 1080.0;  // 3 units a degree
// Half the width, so that a degree is 3 units in both directions.
constexpr double kEquirectangularHeight = 540.0;
constexpr double kAzimuthalSide = 760.0;
// Covers the three fixed legend rows, whose baselines lie 24, 46 and 68 units below the map, and
// the space under them.
constexpr double kLegendHeight = 96.0;
// This and the next height have to match the 22 units by which the legend moves down for an
// optional row, or the last row would run out of the picture.
constexpr double kDotLegendHeight = 22.0;
constexpr double kLegendRowHeight = 22.0;
constexpr double kDotRadius = 4.0;
constexpr double kReceiverHalfSide = 5.5;      // of the receiver's diamond
constexpr float kPathStepDeg = 0.5f;           // of great-circle arc between the points of a drawn path
// On a side of 760 units this gives 380 columns and 380 rows, up to 144,400 lookups; halving the
// size makes that four times as many.
constexpr double kAzimuthalRasterUnits = 2.0;  // cell size of the shading of the azimuthal map
// One degree on the flat map, so 360 by 180 samples for each of the two layers.
constexpr double kSunRasterUnits = 3.0;        // cell size of the night and grayline shading
constexpr double kMostDegPerSegment = 1.0;     // coast segments longer than this are drawn as a curve
// The part is taken of the shorter side: 135 units on the flat map (45 degrees), 190 on the
// azimuthal one.
constexpr double kBreakFraction = 0.25;        // a projected step longer than this part of the picture breaks the line
constexpr double kRingSpacingKm = 5000.0;
constexpr double kRingKmPerDegree = 111.1;  // as the path distances count them
constexpr int kTickEveryDeg = 10;
constexpr int kLabelledTickEveryDeg = 30;
constexpr int kMinutesPerHour = 60;

constexpr const char* kFont = "sans-serif";
constexpr const char* kSeaFill = "#e4eef7";
constexpr const char* kLandFill = "#f1ead8";
constexpr const char* kCoastStroke = "#4d4d4d";
constexpr const char* kSkipFill = "#c9c3e6";
constexpr const char* kNightFill = "#0b1533";
// Opacities are kept as text because they are pasted into attributes as they stand.
constexpr const char* kNightOpacity = "0.4";
constexpr const char* kTerminatorStroke = "#0b1533";
constexpr const char* kGraylineFill = "#e3a21a";
constexpr const char* kGraylineOpacity = "0.35";
constexpr const char* kCellOpacity = "0.82";
constexpr const char* kTransmitterFill = "#d7191c";
constexpr const char* kReceiverFill = "#b0178a";  // magenta: no shade, night or grayline is near it
// Cells without a usable mode: dark hatching over the land and sea, which no shade resembles.
constexpr const char* kNoModeFill = "url(#map-no-mode)";
// The id has to match the one in kNoModeFill. With userSpaceOnUse the stripes are laid out over
// the whole map rather than from each rectangle's corner, so the hatching runs on unbroken from
// one raster row to the next. The 5 units between the stripes stay transparent.
constexpr const char* kNoModePattern =
    "<defs><pattern id=\"map-no-mode\" width=\"7\" height=\"7\" patternUnits=\"userSpaceOnUse\" "
    "patternTransform=\"rotate(45)\"><rect x=\"0\" y=\"0\" width=\"2\" height=\"7\" fill=\"#5c5c5c\"/>"
    "</pattern></defs>\n";

using charts::svg::Num;
using charts::svg::Rect;

// `y` is the baseline of the text, not its top. `extra` goes into the tag as written, so it has to
// be complete, well-formed attributes.
std::string Text(double x, double y, std::string_view text, int size, std::string_view anchor = "start",
                 std::string_view extra = "") {
  std::string attributes = std::string(" font-family=\"") + kFont + "\" font-size=\"" + std::to_string(size) +
                           "\" text-anchor=\"" + std::string(anchor) + "\"";
  if (!extra.empty()) attributes += " " + std::string(extra);
  return charts::svg::TextElement(x, y, attributes, text);
}

// Runs of equal classes along raster rows of `cell` units over the map: each run of a class above 0 becomes one
// rectangle of that class's fill. `classify` gets the place under a cell's centre. The runs are drawn in a group
// with its own opacity and crisp edges, so that neighbouring rectangles neither overlap nor leave seams.
std::string RasterRuns(const MapFrame& frame, double cellX, double cellY, const std::function<int(GeoPoint)>& classify,
                       const std::function<std::string_view(int)>& fill) {
  std::string out;
  // Rounded up so that a part cell at the edge is still drawn: 760 units in cells of 3 make 254
  // columns, the last starting at 759 and trimmed to 760 below.
  const auto columns = static_cast<int>(std::ceil(frame.Width() / cellX));
  const auto rows = static_cast<int>(std::ceil(frame.Height() / cellY));
  for (int row = 0; row < rows; ++row) {
    const double y = row * cellY;
    int runClass = 0;
    int runStart = 0;
    // The loop goes one step past the last column, where the class is 0; that closes a run which
    // reaches the right edge and would otherwise never be written.
    for (int column = 0; column <= columns; ++column) {
      int cls = 0;
      if (column < columns) {
        // The sample is the cell's centre. Where the frame has no place for it the class is 0, so
        // nothing is drawn there.
        const auto place = frame.Place(PlanePoint{(column + 0.5) * cellX, y + cellY / 2.0});
        cls = place ? classify(*place) : 0;
      }
      // A rectangle is written only when the class changes. With cells of 2 units and classes 0 0
      // 3 3 5, the run of 3 starts at column 2 and is written at column 4, from x = 4 to x = 8.
      if (cls == runClass) continue;
      if (runClass > 0) {
        const double x0 = runStart * cellX;
        const double x1 = std::min(column * cellX, frame.Width());
        out += Rect(x0, y, x1 - x0, std::min(cellY, frame.Height() - y), fill(runClass));
      }
      runClass = cls;
      runStart = column;
    }
  }
  return out;
}

// A line through places, projected, cut where it jumps across the picture (the azimuthal rim, the edges of the
// equirectangular map) and, with `breakAtCuts`, along the edges that close a ring at the 180th meridian or a
// pole; long steps are walked in short ones so that they bend with the projection.
std::vector<std::vector<PlanePoint>> ProjectedPieces(const MapFrame& frame, const std::vector<GeoPoint>& points,
                                                     bool closed, bool breakAtCuts) {
  // There is one piece from the start, so back() is valid throughout. Without any points the
  // result is that one empty piece, not an empty list.
  std::vector<std::vector<PlanePoint>> pieces(1);
  const double breakLength = kBreakFraction * std::min(frame.Width(), frame.Height());
  const std::size_t count = points.size();
  // A closed ring has one more edge, from its last point back to the first: four points give four
  // edges closed and three open. The test for zero keeps the unsigned count - 1 from wrapping
  // round.
  const std::size_t steps = closed ? count : (count == 0 ? 0 : count - 1);
  if (count > 0) pieces.back().push_back(frame.Project(points[0]));
  for (std::size_t i = 0; i < steps; ++i) {
    const GeoPoint a = points[i];
    const GeoPoint b = points[(i + 1) % count];
    // The cut edge itself is left out: the new piece begins at its far end.
    if (breakAtCuts && IsCutEdge(a, b)) {
      pieces.emplace_back();
      pieces.back().push_back(frame.Project(b));
      continue;
    }
    // The larger of the two differences sets the number of steps, so 2.5 degrees are walked in 3
    // parts; two equal points still make one. Longitudes are interpolated as plain numbers, so an
    // edge from 179 to -179 would be walked the long way round, through 0.
    const double span = std::max(std::fabs(static_cast<double>(b.latitudeDeg - a.latitudeDeg)),
                                 std::fabs(static_cast<double>(b.longitudeDeg - a.longitudeDeg)));
    const int parts = std::max(1, static_cast<int>(std::ceil(span / kMostDegPerSegment)));
    for (int k = 1; k <= parts; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(parts);
      const GeoPoint p{a.latitudeDeg + t * (b.latitudeDeg - a.latitudeDeg),
                       a.longitudeDeg + t * (b.longitudeDeg - a.longitudeDeg)};
      const PlanePoint q = frame.Project(p);
      // Every piece has at least one point by now, since each new one gets its first point at
      // once. A step that is too long starts a new piece at its end, and the jump is not drawn.
      const PlanePoint last = pieces.back().back();
      if (std::hypot(q.x - last.x, q.y - last.y) > breakLength) pieces.emplace_back();
      pieces.back().push_back(q);
    }
  }
  return pieces;
}

// Each call gives a subpath with an "M" of its own, so the results for several pieces can be
// strung together in one "d" attribute.
std::string PathData(const std::vector<PlanePoint>& points, bool close) {
  std::string d;
  for (std::size_t i = 0; i < points.size(); ++i) {
    d += (i == 0 ? "M" : "L") + Num(points[i].x) + " " + Num(points[i].y);
  }
  if (close) d += "Z";
  return d;
}

// The defaults are those of the flat map, with its corner at (20, 76). Width and height stay 0
// until CoverageMapSvg works them out, because they depend on the projection and on the optional
// legend rows.
struct Layout {
  double mapLeft = kMargin;
  double mapTop = kMargin + kTitleHeight;
  double mapWidth = kEquirectangularWidth;
  double mapHeight = kEquirectangularHeight;
  double width = 0.0;
  double height = 0.0;
};

// `y` is the baseline of the label beside it: the box reaches from 10 units above to 2 below,
// level with the capitals.
std::string LegendSwatch(double x, double y, std::string_view fill, std::string_view opacity = "1") {
  return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y - 10.0) + "\" width=\"14\" height=\"12\" fill=\"" +
         std::string(fill) + "\" fill-opacity=\"" + std::string(opacity) + "\" stroke=\"#999999\"/>\n";
}

// "65.1N", "0.0N", "12.5S".
std::string LatitudeText(float latitudeDeg) {
  // A latitude takes at most five characters, such as "90.0N", and the closing zero. The sign is
  // dropped from the number and shown by the letter.
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%c", std::fabs(static_cast<double>(latitudeDeg)),
                latitudeDeg < 0.0f ? 'S' : 'N');
  return text;
}

// `x` and `y` are the centre, and `half` is the distance from there to each of the four corners.
std::string Diamond(double x, double y, double half, std::string_view extra) {
  return "<path d=\"M" + Num(x) + " " + Num(y - half) + "L" + Num(x + half) + " " + Num(y) + "L" + Num(x) + " " +
         Num(y + half) + "L" + Num(x - half) + " " + Num(y) + "Z\" fill=\"" + kReceiverFill +
         "\" stroke=\"#ffffff\" stroke-width=\"1.5\"" + (extra.empty() ? "" : " " + std::string(extra)) + "/>\n";
}

// The receivers as diamonds with their names, and the great-circle paths to those that take one: on the flat map
// cut at the 180th meridian, on the azimuthal one where the long path passes the rim.
std::string ReceiversSvg(const MapFrame& frame, GeoPoint transmitter, api::PathDirection direction,
                         const std::vector<MapReceiver>& receivers) {
  // The paths of all receivers are collected in one string, which serves for both the white casing
  // and the coloured line. The two ids therefore occur once in the document however many receivers
  // there are, and no casing covers another path's line.
  std::string paths;
  for (const MapReceiver& receiver : receivers) {
    if (!receiver.withPath) continue;
    const std::vector<GeoPoint> points =
        GreatCirclePoints(transmitter, GeoPoint{receiver.latitudeDeg, receiver.longitudeDeg}, direction, kPathStepDeg);
    std::vector<std::vector<PlanePoint>> pieces;
    // The split points count longitude east positive, unlike GeoPoint, so they are placed here
    // rather than by Project. The formula also lets a piece end at either edge of the map: 180
    // gives x = 1080 and -180 gives x = 0.
    if (frame.Projection() == MapProjection::kEquirectangular) {
      for (const auto& piece : SplitAtAntimeridian(points)) {
        pieces.emplace_back();
        for (const EastPoint& p : piece) {
          pieces.back().push_back(
              {(p.longitudeEastDeg + 180.0) / 360.0 * frame.Width(), (90.0 - p.latitudeDeg) / 180.0 * frame.Height()});
        }
      }
    } else {
      // The walk's points are close enough to be joined straight; only the jump at the rim (where the long path
      // passes the antipode) breaks the line.
      const double breakLength = kBreakFraction * std::min(frame.Width(), frame.Height());
      pieces.emplace_back();
      for (const GeoPoint p : points) {
        const PlanePoint q = frame.Project(p);
        // The first point has no predecessor to measure from, hence the test for an empty piece
        // ahead of the distance.
        if (!pieces.back().empty() &&
            std::hypot(q.x - pieces.back().back().x, q.y - pieces.back().back().y) > breakLength) {
          pieces.emplace_back();
        }
        pieces.back().push_back(q);
      }
    }
    for (const auto& piece : pieces) {
      // A piece of one point would be a bare "M", which draws no line.
      if (piece.size() > 1) paths += PathData(piece, false);
    }
  }
  std::string out;
  if (!paths.empty()) {
    out +=
        "<path id=\"path-casing\" d=\"" + paths +
        "\" fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.8\" stroke-width=\"4\" stroke-linejoin=\"round\"/>\n";
    out += "<path id=\"receiver-path\" d=\"" + paths + "\" fill=\"none\" stroke=\"" + kReceiverFill +
           "\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
  }
  // The diamonds come after the paths, so that a line to one receiver does not run over the mark
  // of another.
  out += "<g id=\"receivers\">\n";
  for (const MapReceiver& receiver : receivers) {
    const PlanePoint at = frame.Project(GeoPoint{receiver.latitudeDeg, receiver.longitudeDeg});
    out += Diamond(at.x, at.y, kReceiverHalfSide, "class=\"receiver\"");
    // Within 160 units of the right edge the name goes to the left of the mark and ends there, so
    // that it is not cut off by the picture's edge.
    const bool labelLeft = at.x > frame.Width() - 160.0;
    // With paint-order "stroke" the white outline is painted before the letters, which keep their
    // full weight on top of it.
    out +=
        Text(at.x + (labelLeft ? -9.0 : 9.0), at.y + 4.0, receiver.name, 11, labelLeft ? "end" : "start",
             "fill=\"#000000\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\" class=\"receiver-name\"");
  }
  out += "</g>\n";
  return out;
}

}  // namespace

std::string CoverageMapSvg(const api::CoverageMap& map, std::size_t hourIndex, MapQuantity quantity,
                           MapProjection projection, std::optional<int> nowHourUtc, const std::vector<MapDot>& dots,
                           const MapDotLegend& dotLegend, const std::vector<MapReceiver>& receivers) {
  // `hourIndex` is a position in map.hours, not an hour of the day; that is hour.hourUtc. An index
  // past the end throws std::out_of_range before anything is built.
  const api::CoverageHour& hour = map.hours.at(hourIndex);
  const api::CoverageRequest& request = map.request;
  const GeoPoint transmitter{request.transmitter.latitudeDeg, request.transmitter.longitudeDeg};
  Layout layout;
  if (projection == MapProjection::kAzimuthal) layout.mapWidth = layout.mapHeight = kAzimuthalSide;
  layout.width = layout.mapWidth + 2.0 * kMargin;
  // The year is brought into range before it is narrowed to 16 bits. Only the two grayline calls
  // use it: the night shading takes no year, and the title gets the request as it is.
  const auto year = static_cast<std::int16_t>(std::clamp(request.date.year, api::kEarliestYear, api::kLatestYear));
  const std::int16_t dayOfYear =
      DayOfYear(static_cast<std::int16_t>(request.date.day), static_cast<std::int16_t>(request.date.month));
  // Worked out before the drawing because a band adds a row to the legend, and the height is
  // written in the opening tag.
  const std::optional<LatitudeBand> graylineAllDay = AllDayGraylineBand(year, dayOfYear);
  // This sum has to follow the legend code at the end. The flat map is 76 + 540 + 96 = 712 units
  // high, or 756 with both optional rows, the last of which has its baseline at 728.
  layout.height = layout.mapTop + layout.mapHeight + kLegendHeight + (graylineAllDay ? kLegendRowHeight : 0.0) +
                  (dotLegend.fills.empty() ? 0.0 : kDotLegendHeight);
  const MapFrame frame(projection, transmitter, layout.mapWidth, layout.mapHeight);
  const bool azimuthal = projection == MapProjection::kAzimuthal;

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(layout.width) + "\" height=\"" +
         Num(layout.height) + "\" viewBox=\"0 0 " + Num(layout.width) + " " + Num(layout.height) + "\">\n";
  // Without a current hour the comparison is false, so the title then makes no mention of now. The
  // lines below need at least two title lines.
  const std::vector<std::string> title = CoverageTitle(request, hour.hourUtc, nowHourUtc == hour.hourUtc);
  // The document's title, for viewers and screen readers.
  out += "<title>" + charts::XmlText(title[0] + ", " + title[1]) + "</title>\n";
  out += kNoModePattern;
  out += Rect(0, 0, layout.width, layout.height, "#ffffff");
  out += Text(kMargin, kMargin + 16.0, title[0], 15, "start", "font-weight=\"bold\" id=\"title\"");
  out += Text(kMargin, kMargin + 36.0, title[1], 12, "start", "fill=\"#444444\"");
  out += Text(kMargin, kMargin + 52.0,
              "BEST MODE " + QuantityName(quantity) + " BY RECEIVER, " +
                  (azimuthal ? "AZIMUTHAL EQUIDISTANT MAP CENTRED ON THE TRANSMITTER" : "EQUIRECTANGULAR MAP"),
              11, "start", "fill=\"#444444\"");

  out += "<g id=\"map\" transform=\"translate(" + Num(layout.mapLeft) + "," + Num(layout.mapTop) + ")\">\n";
  const PlanePoint centre = frame.DiscCentre();
  const double radius = frame.DiscRadius();
  if (azimuthal) {
    // The square raster cells stick out over the round edge, so the layers up to the day/night
    // line are clipped to the disc. The group opened here is closed ahead of the range rings,
    // which lets the bearing marks and names be drawn unclipped.
    out += "<clipPath id=\"disc\"><circle cx=\"" + Num(centre.x) + "\" cy=\"" + Num(centre.y) + "\" r=\"" +
           Num(radius) + "\"/></clipPath>\n";
    out += "<circle id=\"sea\" cx=\"" + Num(centre.x) + "\" cy=\"" + Num(centre.y) + "\" r=\"" + Num(radius) +
           "\" fill=\"" + kSeaFill + "\"/>\n";
    out += "<g clip-path=\"url(#disc)\">\n";
  } else {
    out += "<rect id=\"sea\" x=\"0\" y=\"0\" width=\"" + Num(layout.mapWidth) + "\" height=\"" + Num(layout.mapHeight) +
           "\" fill=\"" + kSeaFill + "\"/>\n";
  }

  // Land: every ring that projects without a break.
  const auto& rings = LandRings();
  // A ring that breaks into pieces is not filled, as closing each piece would draw straight chords
  // across the picture. It still gets its coastline.
  std::string land;
  std::vector<std::vector<std::vector<PlanePoint>>> coast;
  for (const auto& ring : rings) {
    const auto whole = ProjectedPieces(frame, ring, true, false);
    if (whole.size() == 1) land += PathData(whole.front(), true);
    // Projected a second time with the cut edges left out. The fill needs those edges to stay one
    // closed ring, but as a line they would show as a coast where there is none.
    coast.push_back(ProjectedPieces(frame, ring, true, true));
  }
  // With "evenodd" a ring inside another one leaves a hole in it, whichever way round its points
  // run.
  out += "<path id=\"land\" d=\"" + land + "\" fill=\"" + kLandFill + "\" fill-rule=\"evenodd\"/>\n";

  // The cells: open ones shaded by the quantity, those in the skip zone marked, those without a usable mode
  // hatched.
  constexpr int kSkipClass = charts::kDaysLevels;  // classes past the shades
  // These two numbers must differ from every index that ShadeScaleIndex gives for a shaded cell,
  // since cellFill tells the marks from the shades by the number alone.
  constexpr int kNoModeClass = kSkipClass + 1;
  // GeoPoint counts longitude west positive and the grid east positive, hence the minus: 30W is 30
  // here and -30 for CellAt.
  const auto cellClass = [&](GeoPoint place) {
    const api::CoverageCell& cell =
        hour.cells[map.grid.CellAt(static_cast<double>(place.latitudeDeg), -static_cast<double>(place.longitudeDeg))];
    // Tested first, so that a cell in the skip zone is marked as such even when it would also
    // count as having no usable mode.
    if (cell.reach == api::CellReach::kInsideFirstHop) return kSkipClass;
    if (ShowsNoUsableMode(quantity, cell)) return kNoModeClass;
    // The level is turned into an index of the colour scale in a second step. The legend uses the
    // same step, which keeps its swatches equal to the map's shades.
    return ShadeScaleIndex(quantity, ShadeLevel(quantity, cell));
  };
  const auto cellFill = [&](int cls) {
    if (cls == kNoModeClass) return std::string_view(kNoModeFill);
    return cls == kSkipClass ? std::string_view(kSkipFill) : charts::DaysLevelFill(cls);
  };
  // On the flat map a raster cell is exactly a grid cell: a step of 5 degrees gives 15 by 15
  // units, so each is looked up once. On the azimuthal map the grid cells are bent, and small
  // squares follow their outline.
  const double cellX = azimuthal ? kAzimuthalRasterUnits : map.grid.stepDeg / 360.0 * layout.mapWidth;
  const double cellY = azimuthal ? kAzimuthalRasterUnits : map.grid.stepDeg / 180.0 * layout.mapHeight;
  out += "<g id=\"cells\" opacity=\"" + std::string(kCellOpacity) + "\" shape-rendering=\"crispEdges\">\n";
  out += RasterRuns(frame, cellX, cellY, cellClass, cellFill);
  out += "</g>\n";

  // Night and the grayline band at the hour, by the program's sun model.
  const SunAtHour sun = SunAt(FractionalMonth(request.date.month, request.date.day), static_cast<double>(hour.hourUtc));
  // A zenith angle above 90 degrees means that the sun is below the horizon.
  out += "<g id=\"night\" opacity=\"" + std::string(kNightOpacity) + "\" shape-rendering=\"crispEdges\">\n";
  out += RasterRuns(
      frame, kSunRasterUnits, kSunRasterUnits, [&](GeoPoint place) { return ZenithDeg(sun, place) > 90.0 ? 1 : 0; },
      [](int) { return std::string_view(kNightFill); });
  out += "</g>\n";
  out += "<g id=\"grayline\" opacity=\"" + std::string(kGraylineOpacity) + "\" shape-rendering=\"crispEdges\">\n";
  // The window is asked for by the minute of the day, so 18 UTC is minute 1080.
  out += RasterRuns(
      frame, kSunRasterUnits, kSunRasterUnits,
      [&](GeoPoint place) { return InGraylineWindow(year, dayOfYear, place, hour.hourUtc * kMinutesPerHour) ? 1 : 0; },
      [](int) { return std::string_view(kGraylineFill); });
  out += "</g>\n";

  // Coastlines over the shading, then the day/night line.
  std::string coastData;
  for (const auto& pieces : coast) {
    for (const auto& piece : pieces) {
      // Only a ring that stayed in one piece is closed. A "Z" on a part of a ring would join its
      // two ends straight across the gap.
      if (piece.size() > 1) coastData += PathData(piece, pieces.size() == 1);
    }
  }
  out += "<path id=\"coast\" d=\"" + coastData + "\" fill=\"none\" stroke=\"" + kCoastStroke +
         "\" stroke-width=\"0.7\" stroke-linejoin=\"round\"/>\n";
  std::string terminatorData;
  // The line is handled as open, so its last point is not joined to its first.
  for (const auto& piece : ProjectedPieces(frame, Terminator(sun), false, false)) {
    if (piece.size() > 1) terminatorData += PathData(piece, false);
  }
  // A light casing under the line keeps it visible over the darkest shades as over the palest.
  out += "<path id=\"terminator-casing\" d=\"" + terminatorData +
         "\" fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.75\" stroke-width=\"3.4\"/>\n";
  out += "<path id=\"terminator\" d=\"" + terminatorData + "\" fill=\"none\" stroke=\"" + kTerminatorStroke +
         "\" stroke-width=\"1.6\"/>\n";

  // Ends the group clipped to the disc.
  if (azimuthal) {
    out += "</g>\n";
    // Range rings every 5000 km, and the rim (the antipode).
    out += "<g id=\"range-rings\" fill=\"none\" stroke=\"#555555\" stroke-width=\"0.6\" stroke-dasharray=\"2 3\">\n";
    // 5000 km are about 45 degrees of arc, a quarter of the radius. Rings come out at 5000, 10000
    // and 15000 km; 20000 km would be just over 180 degrees, past the rim, and ends the loop.
    for (double km = kRingSpacingKm; km / kRingKmPerDegree < 180.0; km += kRingSpacingKm) {
      out += "<circle cx=\"" + Num(centre.x) + "\" cy=\"" + Num(centre.y) + "\" r=\"" +
             Num(km / kRingKmPerDegree / 180.0 * radius) + "\"/>\n";
    }
    out += "</g>\n";
    // The labels have a loop of their own, outside the group of rings, because they would inherit
    // its dashed stroke there.
    for (double km = kRingSpacingKm; km / kRingKmPerDegree < 180.0; km += kRingSpacingKm) {
      const PlanePoint at = frame.AtArc(km / kRingKmPerDegree, 0.0);
      out += Text(at.x + 3.0, at.y - 3.0, std::to_string(static_cast<int>(km)) + " KM", 9, "start",
                  "fill=\"#333333\" class=\"range-label\"");
    }
    out += "<circle cx=\"" + Num(centre.x) + "\" cy=\"" + Num(centre.y) + "\" r=\"" + Num(radius) +
           "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"/>\n";
    // Bearing ticks around the rim, labelled every 30 degrees.
    out += "<g id=\"bearing-ticks\" stroke=\"#333333\" stroke-width=\"1\">\n";
    // Bearings run clockwise from the top, so x takes the sine and y the cosine, subtracted
    // because y grows downwards in SVG. Bearing 90 has sine 1 and cosine 0 and lies at the right.
    for (int bearing = 0; bearing < 360; bearing += kTickEveryDeg) {
      const bool labelled = bearing % kLabelledTickEveryDeg == 0;
      const double inner = radius - (labelled ? 10.0 : 5.0);
      const double s = std::sin(bearing * std::numbers::pi / 180.0);
      const double c = std::cos(bearing * std::numbers::pi / 180.0);
      out += "<line x1=\"" + Num(centre.x + inner * s) + "\" y1=\"" + Num(centre.y - inner * c) + "\" x2=\"" +
             Num(centre.x + radius * s) + "\" y2=\"" + Num(centre.y - radius * c) + "\"/>\n";
    }
    out += "</g>\n";
    for (int bearing = 0; bearing < 360; bearing += kLabelledTickEveryDeg) {
      const double s = std::sin(bearing * std::numbers::pi / 180.0);
      const double c = std::cos(bearing * std::numbers::pi / 180.0);
      // 20 units inside the rim, clear of the labelled ticks, which are 10 long. The 4 units added
      // to the baseline below centre the figures vertically on that point.
      const double r = radius - 20.0;
      out += Text(centre.x + r * s, centre.y - r * c + 4.0, std::to_string(bearing), 10, "middle",
                  "fill=\"#222222\" class=\"bearing-label\"");
    }
  } else {
    // A graticule every 30 degrees.
    std::string grid;
    // The lines at 180 degrees and at the poles are left out because the map's frame runs there.
    // That makes 11 meridians and 5 parallels.
    for (int east = -150; east < 180; east += 30) {
      const double x = (east + 180.0) / 360.0 * layout.mapWidth;
      grid += "M" + Num(x) + " 0V" + Num(layout.mapHeight);
    }
    for (int latitude = -60; latitude <= 60; latitude += 30) {
      const double y = (90.0 - latitude) / 180.0 * layout.mapHeight;
      grid += "M0 " + Num(y) + "H" + Num(layout.mapWidth);
    }
    out += "<path id=\"graticule\" d=\"" + grid + "\" fill=\"none\" stroke=\"#888888\" stroke-width=\"0.4\"/>\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + Num(layout.mapWidth) + "\" height=\"" + Num(layout.mapHeight) +
           "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"/>\n";
  }

  // The transmitter's name goes beneath the dots: a receiver heard close to the transmitter stays in sight.
  const PlanePoint tx = frame.Project(transmitter);
  // On the flat map this switches the side at x = 920, which is about 127 degrees east.
  const bool labelLeft = tx.x > layout.mapWidth - 160.0;
  out += Text(tx.x + (labelLeft ? -9.0 : 9.0), tx.y + 4.0, request.transmitter.name, 12, labelLeft ? "end" : "start",
              "font-weight=\"bold\" fill=\"#000000\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\" "
              "id=\"transmitter-name\"");

  if (!dots.empty()) {
    out += "<g id=\"dots\" stroke=\"#000000\" stroke-width=\"0.8\">\n";
    for (const MapDot& dot : dots) {
      const PlanePoint at = frame.Project(GeoPoint{dot.latitudeDeg, dot.longitudeDeg});
      // The fill is free text from the caller, so it is escaped before it goes into the attribute.
      // The circle is left open for the title inside it, which viewers show as a tooltip.
      out += "<circle class=\"dot\" cx=\"" + Num(at.x) + "\" cy=\"" + Num(at.y) + "\" r=\"" + Num(kDotRadius) +
             "\" fill=\"" + charts::XmlText(dot.fill) + "\">";
      if (!dot.tooltip.empty()) out += "<title>" + charts::XmlText(dot.tooltip) + "</title>";
      out += "</circle>\n";
    }
    out += "</g>\n";
  }

  // Drawn after the dots, so a receiver stays visible where a dot lies on the same place. Without
  // receivers the group is left out altogether.
  if (!receivers.empty()) out += ReceiversSvg(frame, transmitter, request.direction, receivers);

  // The transmitter's mark, over the dots and the receivers.
  out += "<circle id=\"transmitter\" cx=\"" + Num(tx.x) + "\" cy=\"" + Num(tx.y) + "\" r=\"5\" fill=\"" +
         kTransmitterFill + "\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>\n";
  // Ends the shifted group "map"; from here on positions count from the document's corner again.
  out += "</g>\n";

  // The legend.
  double x = kMargin;
  double y = layout.mapTop + layout.mapHeight + 24.0;
  out += "<g id=\"legend\">\n";
  out += Text(x, y, QuantityName(quantity) + ":", 11, "start", "font-weight=\"bold\"");
  // The width of the text is not known here, so it is estimated at 8 units a character in bold and
  // 7 in plain type: "QUALITY" moves x on by 56 + 14 = 70.
  x += 8.0 * static_cast<double>(QuantityName(quantity).size()) + 14.0;
  // Level 0 has no swatch, as it stands for a cell that is not open.
  for (int level = 1; level <= ShadeLevelCount(quantity); ++level) {
    out += LegendSwatch(x, y, charts::DaysLevelFill(ShadeScaleIndex(quantity, level)), kCellOpacity);
    const std::string label = ShadeLevelText(quantity, level);
    out += Text(x + 18.0, y, label, 11);
    x += 30.0 + 7.0 * static_cast<double>(label.size());
  }
  x = kMargin;
  y += 22.0;
  out += LegendSwatch(x, y, kSkipFill, kCellOpacity);
  out += Text(x + 18.0, y, "INSIDE THE FIRST HOP", 11);
  // The texts of this row are fixed or nearly so, and the steps are set to suit: 20 characters at
  // 7 units and the 18 before them make 158, within 165. A longer text needs a wider step.
  x += 165.0;
  out += LegendSwatch(x, y, kNoModeFill, kCellOpacity);
  out += Text(x + 18.0, y, NoUsableModeText(quantity), 11, "start", "id=\"legend-no-mode\"");
  x += 130.0;
  out += LegendSwatch(x, y, kNightFill, kNightOpacity);
  out += Text(x + 18.0, y, "NIGHT", 11);
  x += 62.0;
  out += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(y - 4.0) + "\" x2=\"" + Num(x + 16.0) + "\" y2=\"" + Num(y - 4.0) +
         "\" stroke=\"" + kTerminatorStroke + "\" stroke-width=\"1.6\"/>\n";
  out += Text(x + 20.0, y, "DAY/NIGHT LINE", 11);
  x += 115.0;
  out += LegendSwatch(x, y, kGraylineFill, kGraylineOpacity);
  out += Text(x + 18.0, y, "GRAYLINE", 11);
  x = kMargin;
  y += 22.0;
  out +=
      "<circle cx=\"" + Num(x + 7.0) + "\" cy=\"" + Num(y - 4.0) + "\" r=\"5\" fill=\"" + kTransmitterFill + "\"/>\n";
  out += Text(x + 18.0, y, "TRANSMITTER", 11);
  x += 120.0;
  if (!receivers.empty()) {
    out += Diamond(x + 7.0, y - 4.0, kReceiverHalfSide - 1.0, "");
    out += Text(x + 18.0, y, "RECEIVER", 11);
    x += 95.0;
    // The line is explained only when at least one receiver has a path drawn. One entry is enough,
    // since all paths go in the direction of the request.
    if (std::any_of(receivers.begin(), receivers.end(), [](const MapReceiver& r) { return r.withPath; })) {
      out += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(y - 4.0) + "\" x2=\"" + Num(x + 16.0) + "\" y2=\"" +
             Num(y - 4.0) + "\" stroke=\"" + kReceiverFill + "\" stroke-width=\"2\"/>\n";
      out += Text(x + 20.0, y,
                  request.direction == api::PathDirection::kLong ? "LONG PATH TO IT" : "GREAT-CIRCLE PATH TO IT", 11);
      x += 185.0;
    }
  }
  // Near the edge of the polar night the grayline windows of the sun report last all day: say so where the band
  // drawn right round the world comes from.
  if (graylineAllDay) {
    // The southern edge comes first, each with its own letter, so edges at 65.1 and 67.4 north
    // read "65.1N-67.4N".
    const auto& band = graylineAllDay;
    x = kMargin;
    y += 22.0;
    out += Text(x, y,
                "GRAYLINE ALL DAY AT " + LatitudeText(band->southDeg) + "-" + LatitudeText(band->northDeg) +
                    ": THE SUN STAYS SO LOW THAT THE WINDOWS OF SUNRISE AND SUNSET COVER THE DAY",
                11, "start", "id=\"legend-all-day-grayline\"");
  }
  // This row follows whichever row came last: its baseline is 90 units below the map, or 112 when
  // the grayline row is there. A heading without any fills is not shown, which agrees with the
  // test used for the height.
  if (!dotLegend.fills.empty()) {
    x = kMargin;
    y += 22.0;
    out += Text(x, y, dotLegend.heading, 11, "start", "font-weight=\"bold\"");
    x += 8.0 * static_cast<double>(dotLegend.heading.size()) + 6.0;
    for (const auto& [fill, label] : dotLegend.fills) {
      out += "<circle cx=\"" + Num(x + 7.0) + "\" cy=\"" + Num(y - 4.0) + "\" r=\"" + Num(kDotRadius) + "\" fill=\"" +
             charts::XmlText(fill) + "\" stroke=\"#000000\" stroke-width=\"0.8\"/>\n";
      out += Text(x + 16.0, y, label, 11);
      // The step grows with the label, so a label of two characters takes 44 units. Entries stay
      // on one line however many there are.
      x += 30.0 + 7.0 * static_cast<double>(label.size());
    }
  }
  out += "</g>\n";
  out += "</svg>\n";
  return out;
}

}  // namespace hopwise
