/*
 * Checks the path from a position to its ground reflection loss, and separately the antenna gain
 * over ground. A latitude and longitude become a 1-based cell, with lines of 10 degrees of
 * longitude counted westward and bands of 10 degrees of latitude counted from the north pole. The
 * cell's code then selects the loss law that is applied to the ray's elevation.
 */
#include <gtest/gtest.h>

#include "data/ground_map_data.h"
#include "iono/antenna_gain.h"
#include "iono/ground_map.h"

namespace hopwise {
namespace {

TEST(GroundMap, BuiltInTableIsLoadedLineByLine) {
  const GroundMap map = BuiltInGroundMap();
  struct Case {
    int lineI, bandJ, code;
  };
  // Corners, the first and last line, and cells of lines that differ from their neighbours.
  const Case cases[] = {{1, 1, 0},  {1, 4, 2},   {1, 9, 2},  {1, 10, 1}, {1, 17, 0}, {5, 10, 2},  {5, 12, 1}, {8, 2, 2},
                        {18, 3, 1}, {22, 10, 2}, {25, 9, 2}, {34, 6, 1}, {36, 5, 2}, {36, 10, 1}, {36, 18, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.lineI << ", " << c.bandJ << ")");
    EXPECT_EQ(map.Code(c.lineI, c.bandJ), c.code);
  }
  // Polar ice everywhere from 80 to 90 north and from 70 to 90 south.
  for (int i = 1; i <= kGroundMapLongitudeBands; ++i) {
    EXPECT_EQ(map.Code(i, 1), 0);
    EXPECT_EQ(map.Code(i, 17), 0);
    EXPECT_EQ(map.Code(i, 18), 0);
  }
  // An emptied map answers 0, which is also the code of polar ice, so the code alone cannot tell
  // them apart.
  EXPECT_EQ(GroundMap{}.Code(1, 4), 0);  // an emptied map
}

TEST(GroundCellOf, BandEdges) {
  struct Case {
    const char* name;
    float latitudeDeg, longitudeDeg;
    int lineI, bandJ;
  };
  const Case cases[] = {
      {"London", 51.5f, 0.5f, 1, 4},    {"80 N", 80.0f, 5.0f, 1, 2},
      {"90 N", 90.0f, 5.0f, 1, 1},      {"90 S", -90.0f, 5.0f, 1, 18},
      {"10 E", 20.0f, -10.0f, 36, 8},   {"just east of 0", 20.0f, -1e-6f, 36, 8},
      {"0", 20.0f, 0.0f, 1, 8},         {"180 W", 20.0f, 180.0f, 19, 8},
      {"180 E", 20.0f, -180.0f, 19, 8}, {"beyond the table", 95.0f, 400.0f, 36, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroundCell cell = GroundCellOf(c.latitudeDeg, c.longitudeDeg);
    EXPECT_EQ(cell.lineI, c.lineI);
    EXPECT_EQ(cell.bandJ, c.bandJ);
  }
}

TEST(GroundReflectionLoss, ByGroundTypeAndAngle) {
  const GroundMap map = BuiltInGroundMap();
  struct Case {
    const char* name;
    float latitudeDeg, longitudeDeg, elevationDeg, expectedDb;
  };
  // The land figures follow 1.6 + 0.163 dB per degree up to and including 17 degrees: 3.23 at 10
  // and 4.371 at 17. The last row reads cell (36, 5), code 2, and at 0 degrees leaves just the
  // 1.6.
  const Case cases[] = {
      {"land, London at 10", 51.5f, 0.5f, 10.0f, 3.23f},
      {"land at 17", 51.5f, 0.5f, 17.0f, 4.371f},
      {"land above 17", 51.5f, 0.5f, 17.01f, 4.4f},
      {"sea", 45.0f, 30.0f, 10.0f, 0.7f},
      {"ice below 30", 85.0f, 0.5f, 10.0f, 3.675f},
      {"ice at 30", -80.0f, 100.0f, 30.0f, 9.0f},
      {"10 E is line 36 (land at 45 N)", 45.0f, -10.0f, 0.0f, 1.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(GroundReflectionLoss(map, c.latitudeDeg, c.longitudeDeg, c.elevationDeg), c.expectedDb, 1e-5f);
  }
}

TEST(AntennaGain, OverGround) {
  struct Case {
    const char* name;
    Polarisation polarisation;
    float elevationDeg, heightM, frequencyMhz, expectedDb;
  };
  // At 10 MHz the wavelength is 30 m, so 7.5 m is a quarter wave; straight up, the direct and
  // reflected waves add to twice the amplitude, 20 log10(2) = 6.0207 dB. Where the pattern
  // vanishes, as at 0 degrees or 0 MHz, the gain is held at -10 dB.
  const Case cases[] = {
      {"horizontal quarter wave, zenith", Polarisation::kHorizontal, 90.0f, 7.5f, 10.0f, 6.0207f},
      {"horizontal at 0 is the floor", Polarisation::kHorizontal, 0.0f, 7.5f, 10.0f, -10.0f},
      {"vertical at 10", Polarisation::kVertical, 10.0f, 0.0f, 14.0f, 5.8877f},
      {"vertical at 5", Polarisation::kVertical, 5.0f, 0.0f, 14.0f, 2.9772f},
      {"vertical at 0", Polarisation::kVertical, 0.0f, 0.0f, 14.0f, -10.0f},
      {"isotropic", Polarisation::kIsotropic, 5.0f, 10.0f, 14.0f, 0.0f},
      {"unrecognised", Polarisation::kUnrecognised, 90.0f, 7.5f, 10.0f, 0.0f},
      {"horizontal at 0 MHz", Polarisation::kHorizontal, 30.0f, 7.5f, 0.0f, -10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(AntennaGain(c.polarisation, c.elevationDeg, c.heightM, c.frequencyMhz), c.expectedDb, 0.001f);
  }
}

}  // namespace
}  // namespace hopwise
