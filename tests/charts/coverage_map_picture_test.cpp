// The coverage map's picture as a person sees it: rendered by rsvg-convert and read back pixel by pixel, over a
// small hand-made map whose cells are known (pale in the north, the darkest shade in the south, a block without a
// usable mode in the South Atlantic).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "charts/coverage_map.h"
#include "geo/calendar.h"
#include "support/png_rows.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;

// For each "x,y,r" argument, the pixels of the square of half-side r around x,y: the smallest and the largest sum
// of red, green and blue, and how many are magenta (the receivers and their paths).
const std::string kBoxes = std::string(testing::kPythonPngRows) +
                           "w, h, bpp, rows = png_rows(sys.argv[1])\n"
                           "for arg in sys.argv[2:]:\n"
                           "    x, y, r = map(int, arg.split(','))\n"
                           "    px = [tuple(rows[j][i * bpp:i * bpp + 3]) for j in range(y - r, y + r + 1)\n"
                           "          for i in range(x - r, x + r + 1)]\n"
                           "    sums = [sum(p) for p in px]\n"
                           "    magenta = sum(1 for p in px if p[0] > 120 and p[2] > 80 and p[0] - p[1] > 70)\n"
                           "    print(min(sums), max(sums), magenta)\n";

struct Box {
  int darkest = 0;    // smallest r + g + b
  int brightest = 0;  // largest r + g + b
  int magenta = 0;    // pixels of the receivers' colour
};

// Where a place is in the equirectangular picture (the map starts at 20, 76 and takes 3 units a degree).
struct Spot {
  double latitudeDeg;
  double longitudeEastDeg;
  int halfSide = 0;
};

api::CoverageMap HandMadeMap() {
  api::CoverageMap map;
  map.request.transmitter = api::Place{"TOKYO", 35.7f, -139.7f};
  map.request.date = api::Date{2026, 12, 21};
  map.request.hoursUtc = {12};
  map.grid = *api::CoverageGridOfStep(10.0);
  api::CoverageHour hour;
  hour.hourUtc = 12;
  for (std::size_t i = 0; i < map.grid.CellCount(); ++i) {
    const api::GridPoint centre = map.grid.CellCentre(i);
    api::CoverageCell cell;
    const bool southAtlantic = centre.latitudeDeg < -10.0f && centre.latitudeDeg > -40.0f &&
                               centre.longitudeDeg > 20.0f && centre.longitudeDeg < 40.0f;
    if (!southAtlantic) {
      cell.reach = api::CellReach::kOpen;
      cell.mode = "1F2";
      cell.daysPercent = centre.latitudeDeg < 0.0f ? 95 : 20;
      cell.signalDb = 10.0f;
    }
    hour.cells.push_back(cell);
  }
  map.hours.push_back(std::move(hour));
  return map;
}

class CoverageMapPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { work_ = testing::FreshTestFolder("hopwise_map_picture_"); }
  void TearDown() override { fs::remove_all(work_); }

  // The boxes of the SVG rendered; empty when rsvg-convert or python3 is missing.
  std::vector<Box> Boxes(const std::string& svg, const std::vector<Spot>& spots) {
    const std::string rsvg = testing::FindProgram("rsvg-convert");
    const std::string python = testing::FindProgram("python3");
    if (rsvg.empty() || python.empty()) return {};
    testing::WriteFile(work_ / "map.svg", svg);
    const auto render = testing::RunProcess(rsvg, {"map.svg", "-o", "map.png"}, work_, "", {});
    EXPECT_EQ(render.exitStatus, 0) << render.err;
    std::vector<std::string> args{"-c", kBoxes, "map.png"};
    for (const Spot& s : spots) {
      const double x = 20.0 + (s.longitudeEastDeg + 180.0) * 3.0;
      const double y = 76.0 + (90.0 - s.latitudeDeg) * 3.0;
      args.push_back(std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + "," +
                     std::to_string(s.halfSide));
    }
    const auto run = testing::RunProcess(python, args, work_, "", {});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::vector<Box> boxes;
    std::istringstream lines(run.out);
    Box b;
    while (lines >> b.darkest >> b.brightest >> b.magenta) boxes.push_back(b);
    EXPECT_EQ(boxes.size(), spots.size()) << run.out;
    return boxes;
  }

  fs::path work_;
};

TEST_F(CoverageMapPictureTest, NightNoModeReceiversAndPathsShowWhereTheyAre) {
  const api::CoverageMap map = HandMadeMap();
  const std::vector<MapReceiver> receivers{{"SYDNEY", -33.9f, -151.2f, false}, {"BOSTON", 42.4f, 71.1f, true}};
  const std::string svg =
      CoverageMapSvg(map, 0, MapQuantity::kDays, MapProjection::kEquirectangular, std::nullopt, {}, {}, receivers);
  EXPECT_NE(svg.find("NO USABLE MODE"), std::string::npos);
  EXPECT_NE(svg.find("GRAYLINE ALL DAY AT 65.1N-66.5N"), std::string::npos);

  // The day/night line where it crosses 90 W, by the sun model; the short path to Boston crosses the 180th
  // meridian at the latitude where its walk does.
  const SunAtHour sun = SunAt(FractionalMonth(12, 21), 12.0);
  const double terminatorLatitude = static_cast<double>(Terminator(sun)[90].latitudeDeg);
  const auto pieces = SplitAtAntimeridian(
      GreatCirclePoints(GeoPoint{35.7f, -139.7f}, GeoPoint{42.4f, 71.1f}, api::PathDirection::kShort, 0.5f));
  ASSERT_EQ(pieces.size(), 2u);
  const double crossing = pieces[0].back().latitudeDeg;
  const EastPoint onPath = pieces[1][pieces[1].size() / 2];
  const std::vector<Box> boxes =
      Boxes(svg, {
                     {5.0, -25.0, 0},                                   // 0: pale shade by day (mid-Atlantic)
                     {5.0, -140.0, 0},                                  // 1: the same shade at night (mid-Pacific)
                     {-5.0, -25.0, 0},                                  // 2: the darkest shade by day
                     {-5.0, -140.0, 0},                                 // 3: the same at night
                     {-25.0, -30.0, 4},                                 // 4: no usable mode, hatched over the sea
                     {terminatorLatitude, -90.0, 3},                    // 5: the day/night line
                     {42.4, -71.1, 0},                                  // 6: Boston's mark
                     {-33.9, 151.2, 0},                                 // 7: Sydney's mark
                     {onPath.latitudeDeg, onPath.longitudeEastDeg, 2},  // 8: the path over North America
                     {crossing, 179.6, 2},                              // 9: the path at the right edge
                     {crossing, -179.6, 2},                             // 10: and at the left edge
                     {crossing, 0.0, 4},                                // 11: and nothing across the map between them
                     {0.0, 145.0, 4},                                   // 12: no path from Tokyo towards Sydney
                 });
  if (boxes.empty()) GTEST_SKIP() << "rsvg-convert or python3 is not installed";
  ASSERT_EQ(boxes.size(), 13u);
  // The veil darkens the night even over the darkest shade.
  EXPECT_LT(boxes[1].brightest, boxes[0].brightest - 60);
  EXPECT_LT(boxes[3].brightest, boxes[2].brightest - 30);
  // The hatching: dark lines with the pale sea between them, unlike the even sea and every even shade.
  EXPECT_LT(boxes[4].darkest, 450);
  EXPECT_GT(boxes[4].brightest, 600);
  EXPECT_GT(boxes[4].brightest - boxes[4].darkest, 200);
  // The line is dark with a light casing, over whatever shade it crosses.
  EXPECT_LT(boxes[5].darkest, 200);
  EXPECT_GT(boxes[5].brightest, 400);
  for (const std::size_t i : {6u, 7u, 8u, 9u, 10u}) EXPECT_GT(boxes[i].magenta, 0) << i;
  for (const std::size_t i : {11u, 12u}) EXPECT_EQ(boxes[i].magenta, 0) << i;
}

// A receiver heard a few hundred km from the transmitter was hidden under the transmitter's name (found
// 2026-12-25 on a spots map): the dots are drawn over the name, the mark over the dots.
TEST_F(CoverageMapPictureTest, DotsNearTheTransmitterShowOverItsName) {
  const api::CoverageMap map = HandMadeMap();
  // Tokyo is near the right edge, so its name is written to the left of the mark, over 131.7 E.
  const std::vector<MapDot> dots{{35.7f, -131.7f, "#00c000", ""}, {35.7f, -139.7f, "#00c000", ""}};
  const std::string svg = CoverageMapSvg(map, 0, MapQuantity::kDays, MapProjection::kEquirectangular, std::nullopt,
                                         dots, MapDotLegend{"HEARD, SNR DB:", {{"#00c000", "0"}}});
  const std::vector<Box> boxes = Boxes(svg, {{35.7, 131.7, 1}, {35.7, 139.7, 1}});
  if (boxes.empty()) GTEST_SKIP() << "rsvg-convert or python3 is not installed";
  ASSERT_EQ(boxes.size(), 2u);
  // The dot's green (r + g + b = 192) whole at its centre, with neither the name's black nor its white casing.
  EXPECT_GT(boxes[0].darkest, 150);
  EXPECT_LT(boxes[0].brightest, 250);
  // The transmitter's mark (r + g + b = 268) stays over a dot on it.
  EXPECT_GT(boxes[1].darkest, 250);
  EXPECT_LT(boxes[1].brightest, 300);
}

TEST(CoverageMapLegendTest, NoUsableModeIsNamedForWhatTheShadingShows) {
  const api::CoverageMap map = HandMadeMap();
  EXPECT_NE(CoverageMapSvg(map, 0, MapQuantity::kReadable, MapProjection::kAzimuthal).find("NOT READABLE"),
            std::string::npos);
  // An open cell readable on no day is drawn as one without a usable mode; one inside the first hop is not.
  api::CoverageCell open;
  open.reach = api::CellReach::kOpen;
  open.daysPercent = 50;
  open.readability = api::Readability{};
  EXPECT_FALSE(ShowsNoUsableMode(MapQuantity::kDays, open));
  EXPECT_TRUE(ShowsNoUsableMode(MapQuantity::kReadable, open));
  api::CoverageCell skip;
  skip.reach = api::CellReach::kInsideFirstHop;
  EXPECT_FALSE(ShowsNoUsableMode(MapQuantity::kDays, skip));
  EXPECT_TRUE(ShowsNoUsableMode(MapQuantity::kSignal, api::CoverageCell{}));
}

}  // namespace
}  // namespace hopwise
