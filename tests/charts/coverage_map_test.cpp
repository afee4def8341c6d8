// The coverage map's cells: each the prediction of its receiver and hour, the same on any number of threads, the
// skip zone told from closed cells, the shading levels and the hour file names.
#include "charts/coverage_map.h"

#include "api/skip_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support/on_terminal.h"

namespace hopwise {
namespace {

// Date and sunspot number are fixed, so tests differ only in frequency, hours and grid step.
// Callers change single fields of the returned request to build special or bad cases.
api::CoverageRequest London(float frequencyMhz, std::vector<int> hours, double step) {
  api::CoverageRequest request;
  request.transmitter = api::Place{"LONDON", 51.5f, 0.1f};
  request.date = api::Date{2025, 6, 21};
  request.solar = api::SolarActivity::FromSunspotNumber(105.0f);
  request.station = api::DefaultStation(frequencyMhz);
  request.hoursUtc = std::move(hours);
  request.gridStepDeg = step;
  return request;
}

// The best mode's figures of a cell against those of another cell or of a prediction row.
template <typename Other>
void ExpectSameMode(const api::CoverageCell& a, const Other& b, const std::string& where) {
  // Cells and prediction rows share these field names, which is what lets one template serve both.
  // The floats must match exactly, not nearly.
  EXPECT_EQ(a.mode, b.mode) << where;
  EXPECT_EQ(a.elevationDeg, b.elevationDeg) << where;
  EXPECT_EQ(a.days, b.days) << where;
  EXPECT_EQ(a.daysPercent, b.daysPercent) << where;
  EXPECT_EQ(a.signalDb, b.signalDb) << where;
  EXPECT_EQ(a.qualityIndex, b.qualityIndex) << where;
  EXPECT_EQ(a.qualityStars, b.qualityStars) << where;
}

// The reach is compared here and not in ExpectSameMode because a prediction row has no such field.
void ExpectSameCell(const api::CoverageCell& a, const api::CoverageCell& b, const std::string& where) {
  EXPECT_EQ(a.reach, b.reach) << where;
  ExpectSameMode(a, b, where);
}

TEST(CoverageTest, EveryCellIsTheOneHourPredictionOfItsReceiver) {
  const api::CoverageRequest request = London(14.2f, {6, 18}, 10.0);
  const api::CoverageMap map = api::ComputeCoverageMap(request, 3);
  ASSERT_EQ(map.hours.size(), 2u);
  int open = 0;
  // Only every fifth cell is checked, as each one needs its own path and a prediction for each
  // hour.
  for (std::size_t i = 0; i < map.grid.CellCount(); i += 5) {
    const api::GridPoint rx = map.grid.CellCentre(i);
    const api::Path path =
        api::SetUpPath(api::PathRequest{request.transmitter, api::Place{"RX", rx.latitudeDeg, rx.longitudeDeg},
                                        request.date, request.direction, request.solar});
    // The receivers run parallel to the grid's cells, so index i means the same place in both. The
    // bearing is the one at the transmitter's end.
    EXPECT_EQ(map.receivers[i].distanceKm, path.Figures().distanceKm);
    EXPECT_EQ(map.receivers[i].bearingDeg, path.Figures().txBearingDeg);
    for (std::size_t h = 0; h < map.hours.size(); ++h) {
      api::PredictionRequest run = api::DefaultPredictionRequest(14.2f);
      // Equal start and end hours give exactly one row, asserted below before front() is used.
      run.startHourUtc = run.endHourUtc = static_cast<float>(map.hours[h].hourUtc);
      const api::Prediction prediction = api::Predict(path, run);
      ASSERT_EQ(prediction.rows.size(), 1u);
      const api::PredictionRow& row = prediction.rows.front();
      const api::CoverageCell& cell = map.hours[h].cells[i];
      const std::string where = std::to_string(rx.latitudeDeg) + "," + std::to_string(rx.longitudeDeg) + " at " +
                                std::to_string(map.hours[h].hourUtc);
      // A prediction knows nothing of the skip zone: closed cells and those inside the first hop
      // both correspond to a row without values, so only open or not open can be compared.
      EXPECT_EQ(cell.reach == api::CellReach::kOpen, row.showsValues) << where;
      if (!row.showsValues) continue;
      ++open;
      ExpectSameMode(cell, row, where);
    }
  }
  // Without this the test would pass on a map with no open cells, where no mode figures are ever
  // compared.
  EXPECT_GT(open, 20);
}

TEST(CoverageTest, ResultsDoNotDependOnTheThreadCount) {
  const api::CoverageRequest request = London(7.1f, {0, 12}, 6.0);
  const api::CoverageMap one = api::ComputeCoverageMap(request, 1);
  // Seven threads against one: a result that depended on how cells are shared out, or on their
  // order of completion, would show as an inexact match. The reach is compared too, so this covers
  // the skip zone marking.
  const api::CoverageMap many = api::ComputeCoverageMap(request, 7);
  for (std::size_t h = 0; h < one.hours.size(); ++h) {
    for (std::size_t i = 0; i < one.grid.CellCount(); ++i) {
      ExpectSameCell(one.hours[h].cells[i], many.hours[h].cells[i], std::to_string(i));
    }
  }
}

TEST(CoverageTest, SkipZoneIsWhatLiesNearerThanTheFirstHopOfTheOpenModesOnItsBearing) {
  // One bearing open by one hop from 800 km on; one with nothing open; one open from the start; one open only
  // far out by several hops, whose first hops come down at 2250 km (9000 km in four) and beyond.
  std::vector<api::CoverageReceiver> receivers;
  std::vector<api::CoverageCell> cells;
  // Receiver and cell are pushed together to keep the two vectors parallel. A null mode leaves the
  // cell at its default reach, as one that is not open.
  const auto add = [&](float bearing, float km, const char* mode) {
    receivers.push_back(api::CoverageReceiver{0.0f, 0.0f, km, bearing});
    api::CoverageCell cell;
    if (mode != nullptr) {
      cell.reach = api::CellReach::kOpen;
      cell.mode = mode;
    }
    cells.push_back(cell);
  };
  // The cells at 10, 11 and 12 degrees count as one bearing although they differ slightly. The
  // opening at 800 km by one hop puts 200 and 600 km inside the first hop.
  add(10.0f, 200.0f, nullptr);
  add(11.0f, 600.0f, nullptr);
  add(12.0f, 800.0f, "1F");
  add(13.0f, 3000.0f, nullptr);  // beyond the MUF: closed, not skip
  // Nothing is open near 90 degrees, so there is no first hop to measure against and even 300 km
  // stays closed.
  add(90.0f, 300.0f, nullptr);
  add(91.0f, 5000.0f, nullptr);
  add(180.0f, 0.0f, nullptr);  // the transmitter's own cell
  add(181.0f, 100.0f, "1E");
  // The digits of a mode add up to its hops: 2F1R1F has four, 9000 / 4 = 2250 km each, and 1E2F
  // has three, 9500 / 3 = 3167 km. So 2000 km is inside the first hop and 5000 km is not.
  add(270.0f, 2000.0f, nullptr);
  add(271.0f, 5000.0f, nullptr);  // past the first hop but not open: closed
  add(272.0f, 9000.0f, "2F1R1F");
  add(273.0f, 9500.0f, "1E2F");
  // The cells are changed in place. Open cells keep their reach; the others either become
  // kInsideFirstHop or stay closed.
  api::MarkSkipZone(receivers, cells);
  const api::CellReach expected[] = {
      api::CellReach::kInsideFirstHop, api::CellReach::kInsideFirstHop, api::CellReach::kOpen,
      api::CellReach::kClosed,         api::CellReach::kClosed,         api::CellReach::kClosed,
      api::CellReach::kInsideFirstHop, api::CellReach::kOpen,           api::CellReach::kInsideFirstHop,
      api::CellReach::kClosed,         api::CellReach::kOpen,           api::CellReach::kOpen};
  for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i].reach, expected[i]) << i;

  // On 20 m by day the ground near London is skipped, and farther out the band is open.
  const api::CoverageMap map = api::ComputeCoverageMap(London(14.2f, {12}, 2.0), 4);
  // CellAt counts longitude east as positive, the opposite of Place. This cell is some 170 km
  // north of London, and the one below, at 40 N 5 W, is well over 1000 km away.
  const api::CoverageCell& near = map.hours[0].cells[map.grid.CellAt(53.0, 0.0)];
  EXPECT_EQ(near.reach, api::CellReach::kInsideFirstHop);
  const api::CoverageCell& far = map.hours[0].cells[map.grid.CellAt(40.0, -5.0)];
  EXPECT_EQ(far.reach, api::CellReach::kOpen);

  // The long path leaves the other way round: nothing on it is nearer than its first hop.
  api::CoverageRequest longPath = London(14.2f, {6}, 5.0);
  longPath.direction = api::PathDirection::kLong;
  const api::CoverageMap other = api::ComputeCoverageMap(longPath, 4);
  int open = 0;
  for (const api::CoverageCell& cell : other.hours[0].cells) {
    EXPECT_NE(cell.reach, api::CellReach::kInsideFirstHop);
    open += cell.reach == api::CellReach::kOpen ? 1 : 0;
  }
  // A map with no open cell would have no skip zone either and would pass the loop above without
  // proving anything.
  EXPECT_GT(open, 0);
}

TEST(CoverageTest, TransmitterAtACellCentreAtAPoleAndOnTheLongPath) {
  // The transmitter on a cell's centre: that cell has no path and is not open.
  api::CoverageRequest atCentre = London(7.1f, {12}, 10.0);
  // Place counts west as positive, so -5 is 5 E, the same spot that CellAt(5.0, 5.0) finds below.
  // With a step of 10 degrees it is the centre of its cell.
  atCentre.transmitter = api::Place{"CENTRE", 5.0f, -5.0f};
  const api::CoverageMap centre = api::ComputeCoverageMap(atCentre, 2);
  const std::size_t own = centre.grid.CellAt(5.0, 5.0);
  EXPECT_EQ(centre.receivers[own].distanceKm, 0.0f);
  // The test asks only for "not open", because such a cell may be closed or inside the first hop,
  // depending on what is open on its bearing.
  EXPECT_NE(centre.hours[0].cells[own].reach, api::CellReach::kOpen);
  // A longitude beyond 180 degrees is refused as the dialogue and the location file refuse it.
  atCentre.transmitter.longitudeDeg = 355.0f;
  // 355 W is the same meridian as the 5 E used above, so it is the range of the number that is
  // refused, not the place.
  EXPECT_THROW((void)api::ComputeCoverageMap(atCentre, 2), api::InvalidInput);

  // From the north pole, and the long path: every figure finite, long distances the rest of the circumference.
  api::CoverageRequest pole = London(10.12f, {3}, 10.0);
  // At a pole the longitude has no meaning and bearings are degenerate, which is where a division
  // or an arc function could yield NaN.
  pole.transmitter = api::Place{"POLE", 90.0f, 0.0f};
  pole.direction = api::PathDirection::kLong;
  const api::CoverageMap map = api::ComputeCoverageMap(pole, 2);
  for (std::size_t i = 0; i < map.grid.CellCount(); ++i) {
    const api::CoverageReceiver& r = map.receivers[i];
    ASSERT_TRUE(std::isfinite(r.distanceKm) && std::isfinite(r.bearingDeg)) << i;
    // The long path is the circumference less the short one, so never under half of it; the 1 km
    // allows for rounding. A cell 5 degrees from the pole is 557 km away the short way and 39517
    // km the long way.
    EXPECT_GT(r.distanceKm, 40074.0f / 2.0f - 1.0f) << i;
    const api::CoverageCell& cell = map.hours[0].cells[i];
    // Cells that are not open must hold finite figures too, so reach is not looked at first.
    ASSERT_TRUE(std::isfinite(cell.elevationDeg) && std::isfinite(cell.days) && std::isfinite(cell.signalDb));
  }
}

TEST(CoverageTest, BadRequestsAreRefusedNamingTheInput) {
  // Turns the outcome into a string to compare: the refused field, or "accepted" when nothing was
  // thrown. Other exception types are not caught and fail the test.
  const auto fieldOf = [](const api::CoverageRequest& request) -> std::string {
    try {
      (void)api::ComputeCoverageMap(request, 1);
    } catch (const api::InvalidInput& error) {
      return error.Field();
    }
    return "accepted";
  };
  // Seven degrees does not divide 180 evenly, unlike the steps of 2, 5, 6 and 10 used by the other
  // tests.
  api::CoverageRequest step = London(14.2f, {12}, 7.0);
  EXPECT_EQ(fieldOf(step), "step");
  // Map hours run from 0 to 23, so 24 is refused rather than taken as midnight. An empty list of
  // hours is reported under the same field.
  api::CoverageRequest hour = London(14.2f, {24}, 10.0);
  EXPECT_EQ(fieldOf(hour), "hour");
  hour.hoursUtc.clear();
  EXPECT_EQ(fieldOf(hour), "hour");
  api::CoverageRequest power = London(14.2f, {12}, 10.0);
  power.station.powerKw = 0.0f;
  EXPECT_EQ(fieldOf(power), "power");
  api::CoverageRequest place = London(14.2f, {12}, 10.0);
  place.transmitter.latitudeDeg = 91.0f;
  EXPECT_EQ(fieldOf(place), "tx");
}

TEST(CoverageTest, ShadeLevelsOfEachQuantity) {
  struct Case {
    MapQuantity quantity;
    int percent;
    float signal;
    int quality;
    int level;
  };
  // Most cases sit at a boundary between levels. A signal of -0.5 dB belongs to level 1 and 0 dB
  // to level 2, so the level must round down; cutting towards zero would put both in level 2.
  const Case cases[] = {
      {MapQuantity::kDays, 0, 0, 0, 1},     {MapQuantity::kDays, 9, 0, 0, 1},
      {MapQuantity::kDays, 10, 0, 0, 2},    {MapQuantity::kDays, 100, 0, 0, 6},
      {MapQuantity::kSignal, 0, -10, 0, 1}, {MapQuantity::kSignal, 0, -0.5f, 0, 1},
      {MapQuantity::kSignal, 0, 0, 0, 2},   {MapQuantity::kSignal, 0, 39.9f, 0, 5},
      {MapQuantity::kSignal, 0, 40, 0, 6},  {MapQuantity::kQuality, 0, 0, 9, 1},
      {MapQuantity::kQuality, 0, 0, 10, 2}, {MapQuantity::kQuality, 0, 0, 40, 5},
  };
  for (const Case& c : cases) {
    api::CoverageCell cell;
    cell.reach = api::CellReach::kOpen;
    cell.daysPercent = c.percent;
    cell.signalDb = c.signal;
    cell.qualityIndex = c.quality;
    EXPECT_EQ(ShadeLevel(c.quantity, cell), c.level)
        << static_cast<int>(c.quantity) << " " << c.percent << " " << c.signal << " " << c.quality;
    // The figures stay in the cell and only the reach changes, which shows that level 0 is decided
    // by the reach. An open cell has at least level 1, even at 0 percent.
    cell.reach = api::CellReach::kInsideFirstHop;
    EXPECT_EQ(ShadeLevel(c.quantity, cell), 0);
  }
  EXPECT_EQ(ShadeLevelText(MapQuantity::kSignal, 6), "40+");
  EXPECT_EQ(ShadeLevelText(MapQuantity::kQuality, 5), "****");
  // Level and scale index are not interchangeable: level 5 of quality takes index 6 on the shade
  // scale.
  EXPECT_EQ(ShadeScaleIndex(MapQuantity::kQuality, 5), 6);
}

TEST(CoverageTest, HourFileNamesTakeOnePlaceholderAndKeepEverythingElse) {
  struct Case {
    const char* pattern;
    std::size_t placeholders;
    const char* name;  // of hour 7
  };
  // Only %d with an optional short width is a placeholder, and only the first is filled in. Other
  // percent signs stay as text, where printf would act on %s or %n. In "%%02d" the first sign is
  // plain text and the rest becomes 07.
  const Case cases[] = {
      {"map-%02d.svg", 1, "map-07.svg"},
      {"map-%d.svg", 1, "map-7.svg"},
      {"%2d.svg", 1, " 7.svg"},
      {"map.svg", 0, "map.svg"},
      {"100%-%02d", 1, "100%-07"},
      {"a%sb%n%02d", 1, "a%sb%n07"},
      {"%%02d", 1, "%07"},
      {"%123d", 0, "%123d"},
      {"%02d-%02d.svg", 2, "07-%02d.svg"},
      {"../x/%02d.svg", 1, "../x/07.svg"},
  };
  for (const Case& c : cases) {
    // The count includes placeholders that are not filled in: "%02d-%02d.svg" counts two although
    // one is replaced, so a caller can tell such a pattern apart.
    EXPECT_EQ(HourPlaceholderCount(c.pattern), c.placeholders) << c.pattern;
    EXPECT_EQ(HourFileName(c.pattern, 7), c.name) << c.pattern;
  }
}

}  // namespace
}  // namespace hopwise

namespace hopwise {
namespace {

TEST(CoverageTextTest, ColourAndPlainMapsShowTheSameCellsInTheSamePlaces) {
  const api::CoverageMap map = api::ComputeCoverageMap(London(14.2f, {18}, 5.0), 4);
  const std::string plain = CoverageMapText(map, 0, MapQuantity::kSignal, 100, false);
  const std::string colour = CoverageMapText(map, 0, MapQuantity::kSignal, 100, true);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  // The sequence ESC[48;5;n sets a background colour from the 256-colour palette, which is how the
  // shading is drawn.
  EXPECT_NE(colour.find("\x1b[48;5;"), std::string::npos);
  std::istringstream plainLines(plain), colourLines(colour);
  std::string p, c;
  int rows = 0;
  while (std::getline(plainLines, p) && std::getline(colourLines, c)) {
    ++rows;
    // Escape sequences take no room on the screen, so they are removed before the line is measured
    // or searched.
    const std::string visible = testing::WithoutEscapes(c);
    if (rows > 3 && rows <= 3 + 25) {
      // Colour shows land as "+" on the shading; plain shows the level's character, solid on land.
      EXPECT_LE(visible.size(), 100u);
      // X is the transmitter's mark, and it must appear on the same rows in both forms.
      EXPECT_EQ(visible.find('X') != std::string::npos, p.find('X') != std::string::npos) << rows;
    }
  }
  EXPECT_EQ(rows, 3 + 25 + 4);
  EXPECT_NE(plain.find("SIGNAL, DB OVER 0.5 UV:  . -10..-1"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("nan"), std::string::npos);
}

// A station file of many receivers: the legend names as many as 80 columns hold and counts the rest.
TEST(CoverageTextTest, TheLegendOfManyReceiversFitsTheWidth) {
  const api::CoverageMap map = api::ComputeCoverageMap(London(14.2f, {18}, 10.0), 2);
  std::vector<MapReceiver> receivers;
  for (int i = 0; i < 30; ++i) {
    // Only receiver 29 has its last flag set, the one that asks for a path to be drawn. It is not
    // among the names that fit, yet the legend must still explain the path's mark.
    receivers.push_back({"RECEIVER " + std::to_string(i), static_cast<float>(i), static_cast<float>(-3 * i), i == 29});
  }
  for (const bool colour : {false, true}) {
    std::istringstream lines(CoverageMapText(map, 0, MapQuantity::kDays, 80, colour, std::nullopt, receivers));
    std::string line, last;
    while (std::getline(lines, line)) last = line;
    const std::string visible = testing::WithoutEscapes(last);
    // This line is 70 characters long. Naming a third receiver would add 12 and make 82, over the
    // 80 allowed, so two are named and 30 - 2 = 28 are counted.
    EXPECT_EQ(visible, " X LONDON   o GREAT-CIRCLE PATH   R RECEIVER 0, RECEIVER 1 AND 28 MORE");
  }
}

}  // namespace
}  // namespace hopwise

namespace hopwise {
namespace {

TEST(CoverageSvgTest, NamesAreEscapedAndEveryFigureIsFinite) {
  api::CoverageRequest request = London(28.5f, {0}, 10.0);
  // The name holds the characters that XML reserves and a byte, 0xFF, that is never valid in
  // UTF-8. The byte must come out as "?" or the SVG could not be parsed.
  request.transmitter.name = "<G&B> \"QTH\" \xff";
  const api::CoverageMap map = api::ComputeCoverageMap(request, 2);
  for (const MapProjection projection : {MapProjection::kEquirectangular, MapProjection::kAzimuthal}) {
    const std::string svg = CoverageMapSvg(map, 0, MapQuantity::kQuality, projection);
    EXPECT_NE(svg.find("&lt;G&amp;B&gt; &quot;QTH&quot; ?"), std::string::npos);
    EXPECT_EQ(svg.find("<G&B>"), std::string::npos);
    // Non-finite numbers print as "nan" or "inf". The search covers the whole picture, so a label
    // or attribute containing either in lower case would fail here as well.
    for (const char* bad : {"nan", "inf"}) EXPECT_EQ(svg.find(bad), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace hopwise
